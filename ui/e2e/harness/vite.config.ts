import path from 'node:path';
import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';

const ui = path.resolve(import.meta.dirname, '../..');

export default defineConfig({
  root: import.meta.dirname,
  base: '/',
  logLevel: 'warn',
  plugins: [react()],
  resolve: { alias: { '@': path.join(ui, 'src') } },
  build: { outDir: path.join(ui, 'e2e/.harness-dist'), emptyOutDir: true, target: 'es2022' },
});
