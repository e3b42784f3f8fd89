// The program version, from the page's build manifest (which carries the program's own version).
export const VERSION: string = __APP_VERSION__;
export const VERSION_LABEL = `v${VERSION}`;
