import { availableParallelism } from 'node:os';
import { fileURLToPath, URL } from 'node:url';
import tailwindcss from '@tailwindcss/vite';
import react from '@vitejs/plugin-react';
import { defineConfig } from 'vitest/config';
import manifest from './package.json' with { type: 'json' };

// CTest's factor for a slow or busy machine (see tests/CMakeLists.txt); 1 when run by hand.
const timeoutScale = Number(process.env.QUORLANE_TIMEOUT_SCALE) || 1;
// Test files run in forks, half as many as the cores this run may use: the other suites run beside
// them, and vitest gives each fork a fixed time to start.
const maxWorkers = Math.max(1, Math.floor(availableParallelism() / 2));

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
    // The views' tests render the whole page; on a busy machine one takes seconds. The bounds
    // only stop a hang.
    testTimeout: 30_000 * timeoutScale,
    hookTimeout: 10_000 * timeoutScale,
    teardownTimeout: 10_000 * timeoutScale,
    pool: 'forks',
    maxWorkers,
  },
});
