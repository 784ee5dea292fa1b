// Serves the built interface on 127.0.0.1 the way the native shell does:
// unknown paths fall back to ".html", "/index.html" and then the entry page.
import fs from 'node:fs/promises';
import http from 'node:http';
import path from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.woff2': 'font/woff2',
};

async function readFileIn(root, rel) {
  const full = path.resolve(root, rel);
  if (full !== root && !full.startsWith(root + path.sep)) return null;
  try {
    const st = await fs.stat(full);
    if (!st.isFile()) return null;
    return { full, body: await fs.readFile(full) };
  } catch {
    return null;
  }
}

export async function startServer(root) {
  root = path.resolve(root);
  const server = http.createServer(async (req, res) => {
    let p = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    if (p.endsWith('/')) p = p.slice(0, -1);
    p = p === '' ? 'index.html' : p.replace(/^\//, '');
    const found =
      (await readFileIn(root, p)) ??
      (await readFileIn(root, p + '.html')) ??
      (await readFileIn(root, p + '/index.html')) ??
      (await readFileIn(root, 'index.html'));
    if (!found) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'content-type': TYPES[path.extname(found.full)] ?? 'application/octet-stream' });
    res.end(found.body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return { url: `http://127.0.0.1:${port}`, close: () => new Promise((r) => server.close(r)) };
}
