// Draws the toolbar icons: a folder on a rounded square. The coloured set
// marks a page that names a Drive item; the grey set is the default. Writes PNG files into ../icons with no dependency
// beyond node itself. Run it again only when the drawing changes.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const SIZES = [16, 32, 48, 128];
const SETS = {
  on: { back: [26, 115, 232], fore: [255, 255, 255] },
  off: { back: [154, 160, 166], fore: [241, 243, 244] },
};

// Shapes in a unit square; `pixel` samples them 4×4 per pixel.
function inRoundedSquare(x, y) {
  const r = 0.2;
  const cx = Math.min(Math.max(x, r), 1 - r);
  const cy = Math.min(Math.max(y, r), 1 - r);
  return (x - cx) ** 2 + (y - cy) ** 2 <= r * r;
}

function inFolder(x, y) {
  const body = x >= 0.18 && x <= 0.82 && y >= 0.34 && y <= 0.78;
  const tab = x >= 0.18 && x <= 0.45 && y >= 0.26 && y <= 0.36;
  return body || tab;
}

function pixel(size, px, py, colours) {
  let back = 0;
  let fore = 0;
  const n = 4;
  for (let i = 0; i < n; i++) {
    for (let j = 0; j < n; j++) {
      const x = (px + (i + 0.5) / n) / size;
      const y = (py + (j + 0.5) / n) / size;
      if (!inRoundedSquare(x, y)) continue;
      if (inFolder(x, y)) fore++;
      else back++;
    }
  }
  const total = n * n;
  const alpha = (back + fore) / total;
  if (alpha === 0) return [0, 0, 0, 0];
  const f = fore / (back + fore);
  const rgb = colours.back.map((b, k) => Math.round(b * (1 - f) + colours.fore[k] * f));
  return [...rgb, Math.round(alpha * 255)];
}

function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; k++) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'ascii');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}

function png(size, colours) {
  const rows = [];
  for (let y = 0; y < size; y++) {
    const row = [0]; // filter: none
    for (let x = 0; x < size; x++) row.push(...pixel(size, x, y, colours));
    rows.push(Buffer.from(row));
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(size, 0);
  ihdr.writeUInt32BE(size, 4);
  ihdr[8] = 8; // bit depth
  ihdr[9] = 6; // RGBA
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', ihdr),
    chunk('IDAT', deflateSync(Buffer.concat(rows))),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

for (const [name, colours] of Object.entries(SETS)) {
  for (const size of SIZES) {
    const file = new URL(`../icons/${name}-${size}.png`, import.meta.url);
    writeFileSync(file, png(size, colours));
  }
}
