// Runs before the page's first paint: the stored theme, palette and language go onto the root
// element at once, so the window never shows another theme first. The page script applies the
// same stored values again when it starts. In the program's window the program has already put
// its stored values on the root (a palette is there): those stand, whatever local storage holds.
(function () {
  var root = document.documentElement;
  if (root.hasAttribute('data-palette')) return;
  function stored(key) {
    try {
      return window.localStorage.getItem(key);
    } catch (error) {
      return null;
    }
  }
  var theme = stored('quorlane_theme');
  var dark =
    theme === 'dark' ||
    (theme !== 'light' && window.matchMedia && window.matchMedia('(prefers-color-scheme: dark)').matches);
  root.classList.toggle('dark', dark);
  root.style.colorScheme = dark ? 'dark' : 'light';
  var palette = stored('quorlane_palette');
  root.setAttribute('data-palette', palette && /^[a-z]+$/.test(palette) ? palette : 'default');
  root.lang = stored('quorlane_language') === 'vi' ? 'vi' : 'en';
})();
