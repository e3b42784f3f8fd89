import { fileURLToPath, URL } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import manifest from './package.json' with { type: 'json' };

// The build output is embedded into the program, which serves it from its own scheme, so every
// reference stays relative and the bundle is one script and one stylesheet.
export default defineConfig({
  base: './',
  plugins: [react(), tailwindcss()],
  define: { __APP_VERSION__: JSON.stringify(manifest.version) },
  resolve: {
    alias: {
      '@': fileURLToPath(new URL('./src', import.meta.url)),
      // Case tables that the program's tests read too.
      '@cases': fileURLToPath(new URL('../tests/cases', import.meta.url)),
    },
  },
  build: { outDir: 'dist', emptyOutDir: true, modulePreload: false },
  test: {
    environment: 'node',
    include: ['src/**/__tests__/*.test.{ts,tsx}'],
    env: { TZ: 'UTC' },
    // The views' tests render the whole page; on a busy machine one takes seconds. The bound
    // only stops a hang.
    testTimeout: 30_000,
  },
});
