#!/usr/bin/env node
// Serves the browser build's static site (out/web/) on 127.0.0.1 only: `make web-serve`, and
// the browser test's server. Usage: serve-web.js [DIR] [PORT] (PORT 0 picks a free one).
// Every response says not to cache, so a rebuilt site is seen at once; the service worker
// keeps its own copy for offline play. The isolation headers let the page measure its memory.
// A file's compressed copy beside it (NAME.br, NAME.gz, written by the build) is sent instead
// when the browser accepts that encoding, with Content-Encoding and Vary: Accept-Encoding.
'use strict';
const http = require('http');
const fs = require('fs');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
  '.json': 'application/json',
};

// The encodings a request's Accept-Encoding allows, best first: "br", "gzip" (q=0 refuses one).
function acceptedEncodings(header) {
  const allowed = new Map();
  for (const part of String(header || '').split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    if (!name) continue;
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    allowed.set(name, q ? Number(q.slice(2)) : 1);
  }
  const ok = (name) => (allowed.has(name) ? allowed.get(name) > 0 : allowed.has('*') && allowed.get('*') > 0);
  return ['br', 'gzip'].filter(ok);
}

const SUFFIX = { br: '.br', gzip: '.gz' };

function start(root, port, host = '127.0.0.1') {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const headers = {
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
      'Cross-Origin-Opener-Policy': 'same-origin',
      'Cross-Origin-Embedder-Policy': 'require-corp',
    };
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    } catch (e) {
      res.writeHead(400, headers).end();
      return;
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if ((req.method !== 'GET' && req.method !== 'HEAD') || !file.startsWith(root + path.sep)) {
      res.writeHead(req.method === 'GET' || req.method === 'HEAD' ? 403 : 405, headers).end();
      return;
    }
    fs.stat(file, (err, st) => {
      if (err || !st.isFile()) {
        res.writeHead(404, headers).end();
        return;
      }
      headers['Content-Type'] = TYPES[path.extname(file)] || 'application/octet-stream';
      headers['Vary'] = 'Accept-Encoding';
      let sent = file, size = st.size;
      for (const encoding of acceptedEncodings(req.headers['accept-encoding'])) {
        const copy = file + SUFFIX[encoding];
        const cst = fs.statSync(copy, { throwIfNoEntry: false });
        if (cst && cst.isFile()) {
          headers['Content-Encoding'] = encoding;
          sent = copy;
          size = cst.size;
          break;
        }
      }
      headers['Content-Length'] = size;
      res.writeHead(200, headers);
      if (req.method === 'HEAD') res.end();
      else fs.createReadStream(sent).pipe(res);
    });
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = { start, acceptedEncodings };

if (require.main === module) {
  const root = process.argv[2] || path.join(__dirname, '..', 'out', 'web');
  const port = Number(process.argv[3] || 8080);
  if (!fs.existsSync(path.join(root, 'index.html'))) {
    console.error(`serve-web: no site in ${root} (make web builds it)`);
    process.exit(1);
  }
  start(root, port).then(
    (server) => console.log(`serve-web: Tidy Truck at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`),
    (err) => {
      console.error(`serve-web: ${err.message}`);
      process.exit(1);
    });
}
