// Frames of the emulator held against frames of the simulated PC, scan line
// by scan line. Both are reduced to the VGA DAC's 6 bits a channel first:
// emulators widen them to 8 bits in different ways, and the top 6 bits of
// each way are the DAC value. A frame is then the hashes of its lines.
import { execFile } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { cellsWithLineColours, kBarCells } from "./harness.mjs";

// Two hashes for each scan line of a frame of `channels` bytes a pixel (3:
// RGB, 4: RGBA): of its pixels, and of the colours it holds whatever their
// places (the bars' colours, apart from the shapes of the characters).
// Self-contained: the page gets the same function as its source.
export function frameLines(data, width, height, channels) {
  const pixels = new Array(height);
  const colours = new Array(height);
  for (let y = 0; y < height; y++) {
    let hash = 2166136261;
    const seen = new Set();
    for (let i = y * width * channels, end = i + width * channels; i < end; i += channels) {
      const pixel = (data[i] >> 2) << 12 | (data[i + 1] >> 2) << 6 | data[i + 2] >> 2;
      hash = Math.imul(hash ^ pixel, 16777619) >>> 0;
      seen.add(pixel);
    }
    pixels[y] = hash;
    colours[y] = [...seen].sort((p, q) => p - q).join(" ");
  }
  return { pixels, colours };
}

// The lines that differ between two frames of line hashes, for a report.
export function differingLines(expected, actual) {
  const lines = [];
  for (let y = 0; y < Math.max(expected.length, actual.length); y++) {
    if (expected[y] !== actual[y]) lines.push(y);
  }
  return lines;
}

// An 8-bit RGB, non-interlaced PNG (what the simulated PC writes) as
// { width, height, rgb }.
export function readPng(file) {
  const bytes = fs.readFileSync(file);
  let width = 0, height = 0;
  const compressed = [];
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || body[9] !== 2 || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB without interlace`);
    } else if (type === "IDAT") {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const filtered = zlib.inflateSync(Buffer.concat(compressed));
  const stride = width * 3;
  const rgb = new Uint8Array(stride * height);
  for (let y = 0; y < height; y++) {
    const filter = filtered[y * (stride + 1)];
    const row = filtered.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const left = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const up = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const upLeft = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      let predictor = 0;
      if (filter === 1) predictor = left;
      else if (filter === 2) predictor = up;
      else if (filter === 3) predictor = (left + up) >> 1;
      else if (filter === 4) {
        const estimate = left + up - upLeft;
        const [a, b, c] = [Math.abs(estimate - left), Math.abs(estimate - up), Math.abs(estimate - upLeft)];
        predictor = a <= b && a <= c ? left : b <= c ? up : upLeft;
      } else if (filter !== 0) throw new Error(`${file}: filter ${filter} on row ${y}`);
      rgb[y * stride + x] = (row[x] + predictor) & 0xff;
    }
  }
  return { width, height, rgb };
}

// Mode 3 on the VGA: 449 lines of 900 dots at 28.322 MHz a frame (70.086
// frames a second); on the simulated PC asking at line 200 of frame n gets
// frame n.
const kLinesPerFrame = 449, kDotsPerLine = 900, kDotsPerMs = 28322;
export const kFrameMs = (kLinesPerFrame * kDotsPerLine) / kDotsPerMs;
const frameSeconds = (frame) => ((kLinesPerFrame * frame + 200) * kDotsPerLine) / (kDotsPerMs * 1000);
export const kBarCycleFrames = 255;  // the bars' motion repeats after 255 frames
const kFirstCycleFrame = 100;        // 1.4 s: the bars run from frame 65 to the key

// One whole cycle of the simulated bars (intro is the simulated PC's
// program): { width, height, frames: [{ number, pixels, colours }] } with
// the frames also by their lines' hashes joined (byPixels, byColours).
export async function simulatedBarCycle(intro, folder) {
  fs.mkdirSync(folder, { recursive: true });
  const args = ["--headless", "--key", "5.5"];
  for (let k = 0; k < kBarCycleFrames; k++) {
    const frame = kFirstCycleFrame + k;
    args.push("--snapshot", `${frameSeconds(frame).toFixed(6)}=bars_${frame}.png`);
  }
  await new Promise((resolve, reject) => {
    execFile(intro, args, { cwd: folder, timeout: 60000 }, (error, stdout, stderr) => {
      if (error) reject(new Error(`${intro}: ${error.message}\n${stderr}`));
      else resolve();
    });
  });
  const cycle = { width: 0, height: 0, frames: [], byPixels: new Map(), byColours: new Map() };
  for (let k = 0; k < kBarCycleFrames; k++) {
    const number = kFirstCycleFrame + k;
    const { width, height, rgb } = readPng(path.join(folder, `bars_${number}.png`));
    const pixel = (x, y) => {
      const i = (y * width + x) * 3;
      return rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2];
    };
    if (cellsWithLineColours(pixel, width, height) <= kBarCells) {
      throw new Error(`simulated frame ${number} shows no bars`);
    }
    const lines = frameLines(rgb, width, height, 3);
    Object.assign(cycle, { width, height });
    cycle.frames.push({ number, ...lines });
    cycle.byPixels.set(lines.pixels.join(","), number);
    cycle.byColours.set(lines.colours.join(","), number);
  }
  return cycle;
}
