// INTRO.EXE under the emulator package's DOSBox-X (its worker build) in
// headless Chromium, on the machines a 1990s PC might be: a VGA card, an S3
// SVGA card, and a 286, which the intro must turn away. The page and its
// files come from QVN_DOSX_DIR on 127.0.0.1; the bars are held against the
// simulated PC (QVN_HOST_INTRO). Exits 77 (skipped) without Chromium.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  startBrowser, chromiumOrSkip, requestsElsewhere, cellsWithLineColours, kBarCells,
} from "./harness.mjs";
import { frameLines, differingLines, simulatedBarCycle, kBarCycleFrames } from "./frames.mjs";

const chromium = chromiumOrSkip();
const dosxDir = process.env.QVN_DOSX_DIR;
const hostIntro = process.env.QVN_HOST_INTRO;
const outDir = process.env.QVN_DOSX_OUT ?? path.join(process.cwd(), "dosx_test_out");
if (!dosxDir || !fs.existsSync(path.join(dosxDir, "emulators", "wdosbox-x.wasm"))) {
  console.error(`the DOSBox-X files are not in ${dosxDir}: tools/setup.sh (npm ci in web/), then build dosx_page`);
  process.exit(1);
}
if (!hostIntro || !fs.existsSync(hostIntro)) {
  console.error(`the simulated PC's intro (${hostIntro}) is not built: the dos build makes it when SDL2 is there`);
  process.exit(1);
}

const kBarFramesBeforeKey = 140;  // 2 s of bars, then space
const kBarColours = 16;           // colours in a frame of the bars, at least
const kFadeFramesSeen = 20;       // of the 41 steps that darken the DOS screen's light grey, at least
const kDosLightGrey = 0xaaaaaa;
const kRunMs = 60000;             // start to the exit code line, at most (about 10 s)

let session, site, proxy, browser, cycle;
const requests = [];
const figures = {};

before(async () => {
  const simulation = simulatedBarCycle(hostIntro, path.join(outDir, "sim"));
  session = await startBrowser(chromium, dosxDir);
  ({ site, proxy, browser } = session);
  cycle = await simulation;
});

after(async () => {
  console.log("figures:", JSON.stringify(figures));
  await session?.close();
});

// Runs in the page: DOSBox-X with the configuration CONF, INTRO.EXE and
// EXITCODE.BAT on drive C:. Keeps the lines of every frame of the bars, the
// numbers of black frames, the first colours of every other frame (lit) and
// the sound's peak while the bars show; presses
// space after KEYAFTER frames of bars; resolves at the exit code line of the
// DOS output, or after TIMEOUTMS with what there is.
async function runInDosboxX(conf, keyAfter, barCells, timeoutMs) {
  const [kCellWidth, kCellHeight] = [9, 16];  // a character cell of mode 3, in pixels
  emulators.pathPrefix = "emulators/";
  const fetchBytes = async (name) => {
    const response = await fetch(name);
    if (!response.ok) throw new Error(name + ": HTTP " + response.status);
    return new Uint8Array(await response.arrayBuffer());
  };
  const startedAt = performance.now();
  const ci = await emulators.dosboxXWorker([
    { path: "INTRO.EXE", contents: await fetchBytes("INTRO.EXE") },
    { path: "EXITCODE.BAT", contents: await fetchBytes("EXITCODE.BAT") },
    { path: ".jsdos/dosbox.conf", contents: await fetchBytes(conf) },
  ]);
  const run = { stdout: "", frames: 0, sizes: {}, bars: [], black: [], lit: [], barSoundPeak: 0, exitCode: null };
  return new Promise((resolve) => {
    const finish = () => {
      run.ms = Math.round(performance.now() - startedAt);
      ci.exit().catch(() => {});
      resolve(run);
    };
    const giveUp = setTimeout(finish, timeoutMs);
    const events = ci.events();
    events.onFrame((rgb, rgba) => {
      const data = rgba ?? rgb;
      const channels = rgba ? 4 : 3;
      const [width, height] = [ci.width(), ci.height()];
      if (data === null || data.length !== width * height * channels) return;
      const index = run.frames++;
      run.sizes[width + "x" + height] = (run.sizes[width + "x" + height] ?? 0) + 1;
      const at = (x, y) => {
        const i = (y * width + x) * channels;
        return data[i] << 16 | data[i + 1] << 8 | data[i + 2];
      };
      // Red and green of every lit pixel 20h and 07h, or none: the text page
      // of blank cells (character 20h, attribute 07h) as raw bytes.
      const rawBlankPage = () => {
        for (let y = 0; y < height; y++) {
          for (let x = 0; x < width; x++) {
            const redGreen = at(x, y) >> 8;
            if (redGreen !== 0 && redGreen !== 0x2007) return false;
          }
        }
        return true;
      };
      const lit = (raw) => {
        const colours = new Set();
        // Whether every lit pixel lies in the top-left character cell, where
        // the mode set puts the cursor.
        let cursorCellOnly = true;
        for (let y = 0; y < height; y++) {
          for (let x = 0; x < width; x++) {
            if (at(x, y) === 0) continue;
            if (colours.size < 8) colours.add(at(x, y));
            if (x >= kCellWidth || y >= kCellHeight) cursorCellOnly = false;
          }
        }
        run.lit.push({ index, colours: [...colours], rawBlankPage: raw, cursorCellOnly });
      };
      if (data.every((value, i) => value === 0 || i % channels === 3)) {
        run.black.push(index);
      } else if (rawBlankPage()) {
        lit(true);
      } else if (window.__qvnCellsWithLineColours(at, width, height) > barCells) {
        run.bars.push({ index, width, height, ...window.__qvnFrameLines(data, width, height, channels) });
        if (run.bars.length === keyAfter) {
          ci.sendKeyEvent(32, true);  // space
          ci.sendKeyEvent(32, false);
        }
      } else {
        lit(false);
      }
    });
    events.onSoundPush((samples) => {
      if (run.bars.length === 0 || run.bars.length >= keyAfter) return;
      for (const sample of samples) run.barSoundPeak = Math.max(run.barSoundPeak, Math.abs(sample));
    });
    events.onStdout((text) => {
      run.stdout += text;
      const match = /(?:^|\n)exit code (\d+)\r?\n/.exec(run.stdout);
      if (match !== null && run.exitCode === null) {
        run.exitCode = Number(match[1]);
        clearTimeout(giveUp);
        finish();
      }
    });
  });
}

// DOSBox-X's WebAssembly now and then traps ("unreachable") in a run that
// another run of the same files completes: such a run is run once more.
async function runMachine(conf) {
  for (let attempt = 1; ; attempt++) {
    const page = await browser.newPage();
    let trapped;
    const trap = new Promise((resolve) => { trapped = resolve; });
    page.on("request", (request) => requests.push(request.url()));
    page.on("pageerror", (error) => {
      console.log(`${conf}: page error:`, error.message);
      if (/unreachable/.test(error.message)) trapped(null);
    });
    await page.evaluateOnNewDocument(
        `window.__qvnFrameLines = ${frameLines}; window.__qvnCellsWithLineColours = ${cellsWithLineColours};`);
    await page.goto(site.url, { waitUntil: "load" });
    const run = await Promise.race([page.evaluate(runInDosboxX, conf, kBarFramesBeforeKey, kBarCells, kRunMs), trap]);
    await page.close();
    if (run !== null) return run;
    if (attempt === 2) assert.fail(`${conf}: the emulator trapped twice`);
    console.log(`${conf}: the emulator trapped; running it again`);
  }
}

// Every frame of the bars a frame of the simulated cycle, line for line:
// in its pixels (MATCH "pixels"), or in the colours of its lines ("colours");
// none black amid them; sound while they show; exit code 0.
async function checkBars(machine, match) {
  const run = await runMachine(machine + ".conf");
  // The bars give many colours, one a line. Other text can have line
  // colours in cells that it straddles, but holds a few colours: DOSBox-X
  // shows a band of its start banner, at some height, in one frame as the
  // intro begins.
  const colours = (frame) => new Set(frame.colours.flatMap((line) => line.split(" "))).size;
  const others = run.bars.filter((frame) => colours(frame) < kBarColours);
  run.bars = run.bars.filter((frame) => colours(frame) >= kBarColours);
  const known = match === "pixels" ? cycle.byPixels : cycle.byColours;
  const unmatched = [];
  let pixelLinesDiffering = 0;
  for (const frame of run.bars) {
    const sameSize = frame.width === cycle.width && frame.height === cycle.height;
    const number = sameSize ? known.get(frame[match].join(",")) : undefined;
    if (number !== undefined) {
      const simulated = cycle.frames.find((candidate) => candidate.number === number);
      pixelLinesDiffering = Math.max(pixelLinesDiffering, differingLines(simulated.pixels, frame.pixels).length);
      continue;
    }
    let nearest = null;
    for (const simulated of cycle.frames) {
      const differing = differingLines(simulated[match], frame[match]);
      if (nearest === null || differing.length < nearest.lines.length) {
        nearest = { number: simulated.number, lines: differing };
      }
    }
    unmatched.push(`frame ${frame.index} (${frame.width}x${frame.height}): nearest simulated frame ` +
        `${nearest.number}, ${nearest.lines.length} lines differ, from ${nearest.lines[0]} to ${nearest.lines.at(-1)}`);
  }
  const first = run.bars[0]?.index ?? -1;
  const last = run.bars.at(-1)?.index ?? -1;
  const blackAmidBars = run.black.filter((index) => index > first && index < last);
  const distinct = new Set(run.bars.map((frame) => frame.pixels.join(","))).size;
  // The intro's first fade darkens the line that the batch file wrote in
  // light grey, one step a frame: frames whose lit pixels are all one darker
  // grey. The mode set follows, then the logo is written, black on black, and
  // the bars bring it out. Before the fade's last step what shows is the
  // emulator's and DOS's, and is left out: DOSBox-X's start screen, the
  // prompt's cursor, the line, and once a band of the start banner that the
  // emulator draws again as the intro begins. From there to the first frame of
  // the bars every frame is black (DOSBox-X hands over a frame whenever the
  // picture changes): no frame shows the logo in any colour. One exception,
  // the emulator's own: on the S3 card DOSBox-X draws the top lines of one
  // frame during the BIOS's mode set from the video memory's raw bytes (the
  // page just cleared to blank cells, and the font), bypassing the palette.
  // It is left out only while it holds nothing else: a character or an
  // attribute of the logo would show in its red or green.
  const isDarkerGrey = (colour) => colour % 0x10101 === 0 && colour > 0 && colour < kDosLightGrey;
  const fade = run.lit.filter((frame) => frame.index < first && frame.colours.length === 1 &&
      isDarkerGrey(frame.colours[0]));
  const fadeEnd = fade.at(-1)?.index ?? Infinity;
  const afterFade = (frame) => frame.index > fadeEnd && frame.index < first;
  const modeSetFrames = run.lit.filter((frame) => afterFade(frame) && frame.rawBlankPage);
  // The cursor that the mode set puts at the top left shows until the bars
  // hide it, as on DOSBox and a VGA: a frame lit only in that cell is
  // counted, not the logo.
  const cursorFrames = run.lit.filter((frame) => afterFade(frame) && frame.cursorCellOnly);
  const litBeforeBars = [...run.lit, ...others]
      .filter((frame) => afterFade(frame) && !frame.rawBlankPage && !frame.cursorCellOnly)
      .map((frame) => frame.index).sort((p, q) => p - q);
  figures[machine] = {
    ms: run.ms, frames: run.frames, sizes: run.sizes, barFrames: run.bars.length, distinctBarFrames: distinct,
    unmatched: unmatched.length, pixelLinesDiffering, otherFramesWithLineColours: others.length,
    blackAmidBars: blackAmidBars.length, barSoundPeak: run.barSoundPeak, fadeFrames: fade.length,
    fadeEndToBars: first - fadeEnd, rawModeSetFrames: modeSetFrames.length, cursorFrames: cursorFrames.length,
    litBeforeBars: litBeforeBars.length,
  };
  const summary = JSON.stringify(figures[machine]);
  assert.equal(run.exitCode, 0, "the exit code line: " + run.stdout.slice(-300));
  assert.ok(run.bars.length >= kBarFramesBeforeKey - others.length, "frames of the bars: " + summary);
  assert.ok(fade.length >= kFadeFramesSeen, "frames of the first fade: " + summary);
  assert.deepEqual(litBeforeBars, [], "lit frames from the end of the first fade to the first frame of the bars");
  assert.deepEqual(unmatched, [], "frames of the bars that equal no simulated frame");
  // The bars move: a key press's worth of them cannot all be one picture.
  assert.ok(distinct > kBarCycleFrames / 4, "different pictures among the bars: " + summary);
  assert.deepEqual(blackAmidBars, [], "black frames amid the bars");
  assert.ok(run.barSoundPeak > 0.01, "sound during the bars: " + summary);
}

test("machine=vgaonly: nothing lit from the first fade to the bars, which equal the simulated PC's frames " +
    "line for line, with sound; exit code 0", { timeout: kRunMs + 30000 }, () => checkBars("vgaonly", "pixels"));

// The S3 card's own font draws some characters of the credit line otherwise
// than the IBM VGA's (the V): the bars' colours are compared line by line.
test("machine=svga_s3: nothing lit from the first fade to the bars, which give the simulated PC's colours " +
    "line for line, with sound; exit code 0", { timeout: kRunMs + 30000 }, () => checkBars("svga_s3", "colours"));

test("cputype=286: the intro says it needs a 386 and ends with exit code 1", { timeout: kRunMs + 30000 }, async () => {
  const run = await runMachine("cpu286.conf");
  figures.cpu286 = { ms: run.ms, frames: run.frames, barFrames: run.bars.length };
  assert.equal(run.exitCode, 1, "the exit code line: " + run.stdout.slice(-300));
  assert.match(run.stdout, /This program needs a 386 or later\.\r\n/);
  assert.equal(run.bars.length, 0, "no bars on a 286");
});

test("nothing was requested from any address but 127.0.0.1", () => {
  assert.deepEqual(proxy.seen, []);
  assert.deepEqual(requestsElsewhere(requests, site.url), []);
  assert.ok(requests.some((url) => url.endsWith("/emulators/wdosbox-x.wasm")));
});
