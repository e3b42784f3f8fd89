// Where the page writes down a failure it settles itself (a load that keeps what is shown, an
// action whose button simply stops waiting): the web view's console, with the program's text.
export function reportFailure(what: string, error: unknown): void {
  console.error(what, error);
}
