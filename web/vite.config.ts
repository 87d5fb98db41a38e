import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';
import { readFileSync } from 'node:fs';

// The development server sends the development policy itself; built pages get theirs from the host.
const security = JSON.parse(readFileSync(new URL('../config/security.json', import.meta.url), 'utf8'));
const devCsp = Object.entries(security.devCsp as Record<string, string[]>)
  .map(([directive, sources]) => `${directive} ${sources.join(' ')}`)
  .join('; ');

export default defineConfig({
  plugins: [react(), tailwindcss()],
  define: {
    __API_BASE_URL__: JSON.stringify(process.env.API_BASE_URL ?? 'http://localhost:8080/api/v1'),
    __APP_VERSION__: JSON.stringify('0.2.6'),
    __INTEGRITY_FALLBACK_KEY__: JSON.stringify(process.env.INTEGRITY_FALLBACK_KEY ?? 'quilby-offline-hash-key1'),
    // The payment gateway's addresses are the deployment's; the build passes them in.
    __GATEWAY_DASHBOARD_URL__: JSON.stringify(
      process.env.GATEWAY_DASHBOARD_URL ?? 'https://dashboard.payment-gateway.example',
    ),
    __GATEWAY_PRICING_URL__: JSON.stringify(
      process.env.GATEWAY_PRICING_URL ?? 'https://payment-gateway.example/pricing',
    ),
    __GATEWAY_SENDER__: JSON.stringify(process.env.GATEWAY_SENDER ?? 'no-reply@payment-gateway.example'),
    // The product's address printed at the foot of purchase documents.
    __PRODUCT_WEBSITE__: JSON.stringify(process.env.PRODUCT_WEBSITE ?? 'quilby.id'),
  },
  build: {
    outDir: process.env.QUILBY_WEB_OUT ?? 'dist',
    emptyOutDir: true,
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 2048,
  },
  server: { port: 5173, strictPort: true, headers: { 'Content-Security-Policy': devCsp } },
  test: {
    environment: 'jsdom',
    exclude: ['node_modules/**', 'dist/**'],
    setupFiles: ['test/setup.ts'],
    // Two kinds of test: "page" ones run the code alone; "live" ones (named *.live.test.ts[x])
    // talk to a real quilby-server or the real local store, which only their project starts.
    projects: [
      {
        extends: true,
        test: {
          name: 'page',
          include: ['**/*.test.{ts,tsx}'],
          // Rendering under jsdom on a busy machine can pass 5 s; slow is not broken, and no retry.
          testTimeout: 15_000,
          exclude: ['**/*.live.test.{ts,tsx}', 'node_modules/**', 'dist/**'],
        },
      },
      {
        extends: true,
        test: {
          name: 'live',
          include: ['**/*.live.test.{ts,tsx}'],
          // Real servers under a loaded machine are slow, not broken: a longer wait, and a test
          // that fails once is run again before it counts.
          testTimeout: 15_000,
          retry: 2,
          globalSetup: ['test/global_setup.ts'],
        },
      },
    ],
  },
});
