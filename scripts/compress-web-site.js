#!/usr/bin/env node
// Writes NAME.br (brotli, quality 11) and NAME.gz (gzip -9) beside every file of a built site,
// with the file's own modification time, so that a server can send the compressed copy as it
// is, without compressing on every request. Node's own zlib does both.
// Usage: compress-web-site.js SITE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');

const root = process.argv[2];
if (!root || !fs.statSync(root, { throwIfNoEntry: false })?.isDirectory()) {
  console.error('compress-web-site: usage: compress-web-site.js SITE_DIR');
  process.exit(2);
}
const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).flatMap((e) => {
  const p = path.join(dir, e.name);
  return e.isDirectory() ? walk(p) : e.isFile() && !/\.(br|gz)$/.test(e.name) ? [p] : [];
});
for (const file of walk(root)) {
  const bytes = fs.readFileSync(file);
  const st = fs.statSync(file);
  const copies = {
    '.br': zlib.brotliCompressSync(bytes, {
      params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    }),
    '.gz': zlib.gzipSync(bytes, { level: 9 }),
  };
  for (const [ext, data] of Object.entries(copies)) {
    fs.writeFileSync(file + ext, data);
    fs.utimesSync(file + ext, st.atime, st.mtime);
  }
}
