// The program version, from the page's build manifest (which carries the program's own version).
export const appVersion: string = __APP_VERSION__;
export const versionLabel = `v${appVersion}`;
