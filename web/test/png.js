// A PNG decoder for the browser test's comparisons: 8-bit RGB or RGBA, not interlaced (what
// the game's screenshot writer and chromium write). Returns { width, height, rgb } with three
// bytes a pixel; throws on anything else, so a picture that does not decode fails the test.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);

function decodePng(file) {
  const b = fs.readFileSync(file);
  if (b.length < 8 || !b.subarray(0, 8).equals(SIGNATURE)) throw new Error(`${file}: not a PNG`);
  let off = 8, width = 0, height = 0, bpp = 0, ended = false;
  const idat = [];
  while (off + 12 <= b.length && !ended) {
    const len = b.readUInt32BE(off), type = b.toString('ascii', off + 4, off + 8);
    if (off + 12 + len > b.length) throw new Error(`${file}: cut short in ${type}`);
    const data = b.subarray(off + 8, off + 8 + len);
    if (zlib.crc32 && zlib.crc32(data, zlib.crc32(b.subarray(off + 4, off + 8))) !== b.readUInt32BE(off + 8 + len))
      throw new Error(`${file}: bad checksum in ${type}`);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      const depth = data[8], colour = data[9], interlace = data[12];
      bpp = colour === 2 ? 3 : colour === 6 ? 4 : 0;
      if (depth !== 8 || !bpp || interlace !== 0) throw new Error(`${file}: depth ${depth}, colour ${colour}, interlace ${interlace}`);
    } else if (type === 'IDAT') {
      idat.push(data);
    } else if (type === 'IEND') {
      ended = true;
    }
    off += 12 + len;
  }
  if (!ended || !bpp) throw new Error(`${file}: no IHDR or IEND`);
  const stride = width * bpp;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  if (raw.length !== height * (stride + 1)) throw new Error(`${file}: ${raw.length} bytes of pixels for ${width}x${height}`);
  const rgb = Buffer.alloc(width * height * 3);
  let prev = Buffer.alloc(stride), cur = Buffer.alloc(stride);
  for (let y = 0; y < height; y++) {
    const row = y * (stride + 1), filter = raw[row];
    if (filter > 4) throw new Error(`${file}: filter ${filter} in row ${y}`);
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, up = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = raw[row + 1 + i];
      if (filter === 1) v += a;
      else if (filter === 2) v += up;
      else if (filter === 3) v += (a + up) >> 1;
      else if (filter === 4) {
        const p = a + up - c, pa = Math.abs(p - a), pb = Math.abs(p - up), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0, o = y * width * 3; x < width; x++, o += 3) {
      rgb[o] = cur[x * bpp];
      rgb[o + 1] = cur[x * bpp + 1];
      rgb[o + 2] = cur[x * bpp + 2];
    }
    [prev, cur] = [cur, prev];
  }
  return { width, height, rgb };
}

// The share of pixels (0..1) where two pictures of one size differ by more than `tolerance`
// in any channel; null when their sizes differ.
function differingShare(p, q, tolerance) {
  if (p.width !== q.width || p.height !== q.height) return null;
  let differing = 0;
  for (let i = 0; i < p.rgb.length; i += 3) {
    if (Math.abs(p.rgb[i] - q.rgb[i]) > tolerance || Math.abs(p.rgb[i + 1] - q.rgb[i + 1]) > tolerance ||
        Math.abs(p.rgb[i + 2] - q.rgb[i + 2]) > tolerance)
      differing++;
  }
  return differing / (p.width * p.height);
}

module.exports = { decodePng, differingShare };
