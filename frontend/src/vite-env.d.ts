/// <reference types="vite/client" />

// Set by the build from the manifest's version.
declare const __APP_VERSION__: string;
