import path from 'node:path';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const MOUNT = 'src/mount.tsx';

// The page runs two module scripts in order, both before DOMContentLoaded: the
// small entry (index.html's own), which sends the start-up reads over the
// bridge as soon as it has been read, then the interface, which renders the
// start-up card. As one script, the reads would wait until the web view had
// read and run all of the interface.
function interfaceScript(): Plugin {
  return {
    name: 'velmorada-interface-script',
    transformIndexHtml: {
      order: 'post',
      handler(_html, ctx) {
        let src = `/${MOUNT}`;
        if (ctx.bundle) {
          const chunk = Object.values(ctx.bundle).find(
            (c) => c.type === 'chunk' && c.isEntry && c.facadeModuleId === path.resolve(import.meta.dirname, MOUNT),
          );
          if (!chunk) throw new Error(`${MOUNT} is not in the bundle`);
          src = `/${chunk.fileName}`;
        }
        return [{ tag: 'script', attrs: { type: 'module', crossorigin: true, src }, injectTo: 'head' }];
      },
    },
  };
}

// The native shell serves dist/ from its own URI scheme at the origin root and
// falls back unknown paths to index.html, so assets are root-absolute and the
// router uses plain browser history.
export default defineConfig({
  base: '/',
  plugins: [react(), tailwindcss(), interfaceScript()],
  resolve: { alias: { '@': path.resolve(import.meta.dirname, 'src') } },
  server: { port: 1420, strictPort: true, host: '127.0.0.1' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // Fonts stay separate files so the web view fetches a subset only when a
    // character in its range is shown.
    assetsInlineLimit: 0,
    chunkSizeWarningLimit: 4000,
    rollupOptions: {
      input: {
        index: path.resolve(import.meta.dirname, 'index.html'),
        mount: path.resolve(import.meta.dirname, MOUNT),
      },
      output: {
        assetFileNames: (info) =>
          info.names?.some((n) => n.endsWith('.css'))
            ? 'assets/index-[hash][extname]'
            : 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts'],
    environment: 'node',
  },
});
