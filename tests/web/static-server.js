// A static server for the page (from its build folder) and the key scripts
// (under /scripts/), on a free port of 127.0.0.1, for the tests and the
// benchmarks.
'use strict';

const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.keys': 'text/plain', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
};

async function startServer(pageDir, scriptsDir) {
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://localhost');
    const inScripts = url.pathname.startsWith('/scripts/');
    const base = inScripts ? scriptsDir : pageDir;
    const name = decodeURIComponent(url.pathname.slice(inScripts ? '/scripts/'.length : 1));
    const file = path.join(base, name || 'index.html');
    if (!file.startsWith(base + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    const type = TYPES[path.extname(file)] || 'application/octet-stream';
    response.writeHead(200, { 'Content-Type': type, 'Cache-Control': 'no-store' });
    response.end(fs.readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  // Stopped for good, open connections too (a page's kept-alive ones).
  server.stop = () => new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
  return { server, origin: `http://127.0.0.1:${server.address().port}` };
}

// Headless Chromium from the system, never one of puppeteer's own.
const CHROMIUM_ARGS = ['--no-sandbox', '--disable-gpu',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  '--no-first-run', '--disable-dev-shm-usage', '--disable-quic'];

function chromiumPath() {
  return process.env.CHROMIUM || '/usr/bin/chromium';
}

// The project's folder, and a path from the command line ("--page DIR")
// made absolute, or the fallback: what every browser test is told.
const ROOT = path.resolve(__dirname, '../..');
function option(name, fallback) {
  const at = process.argv.indexOf(name);
  return at >= 0 ? path.resolve(process.argv[at + 1]) : fallback;
}

module.exports = { startServer, CHROMIUM_ARGS, chromiumPath, ROOT, option };
