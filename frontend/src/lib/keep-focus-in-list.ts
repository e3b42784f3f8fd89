// Focus in a list that a live refresh redraws. A row that stays keeps its focus: React puts the
// focus back on an element it moves. But an element taken away with its row (pushed to the next
// page, dropped from a list) leaves the focus on the page's body, and the next Tab starts from
// wherever the engine remembers. So when that happens the list itself takes the focus: it is
// named, takes focus from script only (tabIndex -1, or a tab stop of its own), and Tab goes on from
// it into its rows. Focus that the user moved out of the list, even onto nothing by a click beside
// it, stays where they put it.
//
// A ref callback: `<table ref={keepFocusInList} tabIndex={-1} aria-label={name}>`. React calls it
// with the element, and the clean-up it returns when the element goes (never with null).
export function keepFocusInList(list: HTMLElement | null): (() => void) | undefined {
  if (!list) return undefined;
  let focused: Element | null = null;
  const onFocusIn = (event: FocusEvent) => {
    focused = event.target as Element;
  };
  const onFocusOut = (event: FocusEvent) => {
    const left = event.target as Element;
    // Decided once the change that moved the focus is over: an element still in the page lost
    // its focus to the user's choice; one taken away did not.
    queueMicrotask(() => {
      if (focused === left && left.isConnected && !list.contains(document.activeElement)) focused = null;
    });
  };
  const observer = new MutationObserver(() => {
    if (!focused || focused.isConnected) return;
    focused = null;
    const active = document.activeElement;
    if (active === null || active === document.body) list.focus({ preventScroll: true });
  });
  list.addEventListener('focusin', onFocusIn);
  list.addEventListener('focusout', onFocusOut);
  observer.observe(list, { childList: true, subtree: true });
  return () => {
    observer.disconnect();
    list.removeEventListener('focusin', onFocusIn);
    list.removeEventListener('focusout', onFocusOut);
  };
}
