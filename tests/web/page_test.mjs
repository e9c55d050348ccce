// Browser tests of the web page: headless Chromium loads the assembled page
// (QVN_WEB_DIR) from a server on 127.0.0.1 and runs INTRO.EXE in it, as a
// visitor at a desktop would: start, watch the bars, mute, take a
// screenshot, download INTRO.EXE, full screen, press a key, wait for the
// end, run it again with a key. Exits 77 (skipped) when Chromium is not
// installed (QVN_CHROMIUM).
// Writes a screenshot of the bars and the page's figures to QVN_WEB_OUT.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import {
  startBrowser, newTestPage, describeCanvas, waitFor,
  pageTestSetup, requestsElsewhere, cellsWithLineColours, kBarCells, statusText as pageStatus, waitForExitCode as pageExitCode,
  waitForBars as pageBars, allowDownloads, downloadedFile,
} from "./harness.mjs";
import { kBarCycleFrames, kFrameMs } from "./frames.mjs";

const { chromium, webDir, outDir } = pageTestSetup();

const kStartMs = 20000;   // start gesture to the bars' first frame, at most
const kEndMs = 25000;     // key to the exit code line, at most (about 7 s)
const kViewport = { width: 1200, height: 760 };
// The bars' motion comes round every 255 of the VGA's frames: 3638 ms.
const kBarsRoundMs = kBarCycleFrames * kFrameMs;
// The least share of the picture's pixels that the bars light in a frame:
// the built-in logo fills rows 2-21; another release's picture (the kit's
// example) may set its own.
const kMinLitShare = Number(process.env.QVN_WEB_MIN_LIT_SHARE ?? 0.05);
// The release's name and credit line the page shows (the kit writes a
// release's own in).
const kReleaseName = process.env.QVN_WEB_RELEASE_NAME ?? "QVN96";
const kCreditLine = process.env.QVN_WEB_CREDIT_LINE ?? "Coded by Quorvane (c) QVN96";

let session, site, proxy, browser, page, cdp;
const requests = [];      // every request the page and its workers made
const pageErrors = [];  // what the pages' scripts threw
const transfer = new Map();  // request id -> { url, bytes }
const figures = {};

before(async () => {
  session = await startBrowser(chromium, webDir);
  ({ site, proxy, browser } = session);
  page = await newTestPage(browser, kViewport, requests, pageErrors);
  fs.rmSync(downloadDir, { recursive: true, force: true });
  await allowDownloads(browser, downloadDir);
  cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  cdp.on("Network.requestWillBeSent", (event) => {
    transfer.set(event.requestId, { url: event.request.url, bytes: 0 });
  });
  cdp.on("Network.loadingFinished", (event) => {
    const entry = transfer.get(event.requestId);
    if (entry) entry.bytes = event.encodedDataLength;
  });
});

after(async () => {
  fs.writeFileSync(path.join(outDir, "figures.json"), JSON.stringify(figures, null, 2) + "\n");
  console.log("figures:", JSON.stringify(figures));
  await session?.close();
});

const statusText = () => pageStatus(page);
const probeFrames = () => page.evaluate(() => window.__qvnProbes.frames.map(
    ({ time, hash, lit, pixels }) => ({ time, hash, lit, pixels })));
const frameCount = () => page.evaluate(() => window.__qvnProbes.frames.length);
const waitForExitCode = () => pageExitCode(page, kEndMs);
const waitForBars = () => pageBars(page, kStartMs);
const focused = () => page.evaluate(() => document.activeElement.id);
const soundPeak = () => page.evaluate(() => window.__qvnProbes.soundPeak());
const downloadDir = path.join(outDir, "downloads");

// The bars over a second: the logo lit and coloured line by line in every
// sample, and each of the three colours in some (the bars overlap at times).
async function sampleBars() {
  const samples = [];
  for (let i = 0; i < 8; i++) {
    samples.push(await describeCanvas(page));
    await new Promise((resolve) => setTimeout(resolve, 125));
  }
  const colours = { red: 0, green: 0, blue: 0 };
  for (const sample of samples) {
    assert.equal(sample.width, 720);
    assert.equal(sample.height, 400);
    assert.ok(sample.litShare > kMinLitShare, "the logo lit: " + JSON.stringify(sample));
    assert.ok(sample.cellsWithLineColours > kBarCells, "per-scan-line colours: " + JSON.stringify(sample));
    for (const colour in colours) colours[colour] = Math.max(colours[colour], sample.dominant[colour]);
  }
  for (const colour in colours) {
    assert.ok(colours[colour] > 500, `the ${colour} bar: ` + JSON.stringify(colours));
  }
}

// Frames drawn in a window of time: how many, how many repeat the frame
// before (the bars move every frame), how many dark ones (a frame the intro
// missed shows black), and how long the bars' motion takes to come round
// again in the page's time: the median over the pictures seen more than once
// of the time between sightings, each divided by the whole number of rounds
// it spans. The emulator hands frames over in bunches, so a second's count
// varies by a few even when none is lost.
function frameFigures(frames, from, to) {
  const inWindow = frames.filter((frame) => frame.time >= from && frame.time < to);
  let longestGapMs = 0;
  for (let i = 1; i < inWindow.length; i++) {
    longestGapMs = Math.max(longestGapMs, inWindow[i].time - inWindow[i - 1].time);
  }
  const firstSeen = new Map();
  const rounds = [];
  for (const frame of inWindow) {
    const first = firstSeen.get(frame.hash);
    if (first === undefined) {
      firstSeen.set(frame.hash, frame.time);
      continue;
    }
    const apart = frame.time - first;
    const count = Math.round(apart / kBarsRoundMs);
    if (count > 0) rounds.push(apart / count);
  }
  rounds.sort((a, b) => a - b);
  return {
    windowMs: to - from,
    frames: inWindow.length,
    framesPerSecond: Math.round(inWindow.length * 10000 / (to - from)) / 10,
    repeats: inWindow.filter((frame, i) => i > 0 && frame.hash === inWindow[i - 1].hash).length,
    dark: inWindow.filter((frame) => frame.lit < frame.pixels * 0.01).length,
    longestGapMs: Math.round(longestGapMs),
    pictureSeenAgain: rounds.length,
    barsRoundMs: rounds.length > 0 ? Math.round(rounds[rounds.length >> 1] * 10) / 10 : null,
  };
}

// A PNG file's size, from its header.
function pngSize(bytes) {
  assert.equal(bytes.toString("latin1", 1, 4), "PNG");
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}

test("the page loads, says what it is, waits for a start gesture, keeps the picture's aspect and focus", async () => {
  await page.goto(site.url, { waitUntil: "load" });
  figures.loadEventMs = Math.round(await page.evaluate(
      () => performance.getEntriesByType("navigation")[0].loadEventEnd));
  await waitFor("the ready line", 10000, async () => /^Ready/.test(await statusText()));
  assert.match(await statusText(), /press a key/);
  assert.equal(await page.$eval("#start", (element) => element.hidden), false);
  assert.equal(await focused(), "screen");
  assert.equal(await frameCount(), 0, "no emulator before the gesture");

  const text = await page.$eval("body", (element) => element.innerText);
  assert.equal(await page.title(), `${kReleaseName} intro`);
  assert.equal(await page.$eval("h1", (element) => element.textContent), kReleaseName);
  assert.equal(await page.$eval("#start .title", (element) => element.textContent), kReleaseName);
  assert.match(text, /DOS emulator/);
  assert.ok(text.includes(kCreditLine), `the credit line "${kCreditLine}" is not on the page`);
  assert.match(text, /Ctrl-C/);
  assert.match(text, /GNU General Public License/);
  // The make page's links show where the folder has it: the build's page
  // folder, not a release's.
  const makeLinkShown = () => page.$eval("a.make-link", (element) => element.checkVisibility());
  if (fs.existsSync(path.join(webDir, "make.html"))) await waitFor("the make page's link", 5000, makeLinkShown);
  else assert.equal(await makeLinkShown(), false, "no link to a make page that is not there");
  const licence = await page.$eval(".licence a", (element) => element.href);
  const licenceText = await (await fetch(licence)).text();
  assert.match(licenceText, /GNU GENERAL PUBLIC LICENSE/);

  const box = async () => page.$eval("#picture", (element) => {
    const { width, height, right, bottom } = element.getBoundingClientRect();
    return { width, height, right, bottom };
  });
  const square = await box();
  assert.ok(Math.abs(square.width / square.height - 720 / 400) < 0.01, JSON.stringify(square));
  assert.ok(square.right <= kViewport.width && square.bottom <= kViewport.height);
  // The title above and the controls below keep their lines.
  assert.ok(square.width > 0.8 * kViewport.width || square.height > 0.7 * kViewport.height,
      "scaled to the window: " + JSON.stringify(square));
  await page.click("#aspect");
  const monitor = await box();
  assert.ok(Math.abs(monitor.width / monitor.height - 4 / 3) < 0.01, JSON.stringify(monitor));
  assert.ok(monitor.bottom <= kViewport.height);
  await page.click("#aspect");
  assert.equal(await focused(), "screen");
});

test("a click starts the intro: the bars light the logo line by line, with sound", async () => {
  const clickedAt = await page.evaluate(() => performance.now());
  await page.click("#start");
  assert.equal(await focused(), "screen");
  const barsAt = await waitForBars();
  const frames = await probeFrames();
  figures.clickToFirstFrameMs = Math.round(frames[0].time - clickedAt);
  figures.clickToBarsMs = Math.round(barsAt - clickedAt);
  assert.match(await statusText(), /^Running: any key ends the raster bars/);
  assert.equal(await page.$eval("#ctrl-c", (element) => element.disabled), false);

  await sampleBars();
  await page.screenshot({ path: path.join(outDir, "web_page.png") });

  const sound = await waitFor("sound", 5000, async () => {
    const level = await soundPeak();
    return level.peak > 0.01 && level;
  });
  assert.deepEqual(sound.states, ["running"]);
});

test("the bars keep up and keep time: every frame drawn a new picture, none dark, the motion round in 255 VGA frames", async () => {
  const from = await page.evaluate(() => performance.now());
  await new Promise((resolve) => setTimeout(resolve, 8000));
  const to = await page.evaluate(() => performance.now());
  const bars = frameFigures(await probeFrames(), from, to);
  figures.bars = bars;
  assert.ok(bars.framesPerSecond >= 20, JSON.stringify(bars));
  assert.equal(bars.repeats, 0, JSON.stringify(bars));
  assert.equal(bars.dark, 0, JSON.stringify(bars));
  // An emulator that sleeps too long loses time: the bars and the music run slow.
  assert.ok(bars.pictureSeenAgain >= 10, JSON.stringify(bars));
  assert.ok(Math.abs(bars.barsRoundMs - kBarsRoundMs) < kBarsRoundMs * 0.05, JSON.stringify(bars));
  assert.match(await statusText(), /^Running/);
});

test("mute silences the sound, the volume sets its level; the focus goes back to the picture", async () => {
  // The level of what reaches the output over half a second, at its peak.
  const level = async () => {
    let peak = 0;
    for (let i = 0; i < 5; i++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      peak = Math.max(peak, (await soundPeak()).peak);
    }
    return peak;
  };
  await page.click("#mute");
  assert.equal(await page.$eval("#mute", (element) => element.getAttribute("aria-pressed")), "true");
  assert.equal(await focused(), "screen");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await level(), 0, "muted");
  await page.click("#mute");
  const full = await level();
  assert.ok(full > 0.01, "unmuted: " + full);

  // The volume slider from the keyboard: down to nothing, then back.
  await page.focus("#volume");
  for (let i = 0; i < 20; i++) await page.keyboard.press("ArrowLeft");
  assert.equal(await page.$eval("#volume", (element) => element.value), "0");
  await new Promise((resolve) => setTimeout(resolve, 200));
  assert.equal(await level(), 0, "volume 0");
  for (let i = 0; i < 8; i++) await page.keyboard.press("ArrowRight");
  const lower = await level();
  assert.ok(lower > 0 && lower < full, `volume 40: ${lower} against ${full}`);
  // Keys on a control stay with it: the bars are still running.
  assert.match(await statusText(), /^Running/);
  // A click on the black beside the picture gives it the focus back.
  await page.mouse.click(5, kViewport.height / 2);
  assert.equal(await focused(), "screen");
});

test("the screenshot is the frame shown, as a PNG file; the download is INTRO.EXE byte for byte", async () => {
  await page.click("#screenshot");
  const shot = await downloadedFile(downloadDir, /^qvn96-\d+\.png$/);
  assert.deepEqual(pngSize(shot), { width: 720, height: 400 });
  // Decoded by the browser: the bars, line by line.
  const cells = await page.evaluate(async (base64, cellsSource) => {
    const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + base64)).blob());
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext("2d");
    context.drawImage(bitmap, 0, 0);
    const words = new Uint32Array(context.getImageData(0, 0, bitmap.width, bitmap.height).data.buffer);
    const cellsWithLineColours = eval("(" + cellsSource + ")");
    return cellsWithLineColours((x, y) => words[y * bitmap.width + x], bitmap.width, bitmap.height);
  }, shot.toString("base64"), cellsWithLineColours.toString());
  assert.ok(cells > kBarCells, "the bars in the screenshot: " + cells);

  assert.match(await page.$eval("#download", (element) => element.textContent), /INTRO\.EXE \(\d+\.\d KB\)/);
  await page.click("#download");
  const program = await downloadedFile(downloadDir, /^INTRO\.EXE$/);
  assert.ok(program.equals(fs.readFileSync(path.join(webDir, "INTRO.EXE"))), "the built INTRO.EXE");
  assert.equal(await focused(), "screen", "a click on the page gives the focus back");
});

test("full screen shows the picture alone, its aspect kept; keys still reach DOS", async () => {
  await page.click("#fullscreen");
  await waitFor("full screen", 5000, () => page.evaluate(() => document.fullscreenElement?.id));
  assert.equal(await page.evaluate(() => document.fullscreenElement.id), "screen");
  const shown = await page.$eval("#picture", (element) => {
    const { width, height } = element.getBoundingClientRect();
    return { width, height, viewWidth: innerWidth, viewHeight: innerHeight };
  });
  assert.ok(Math.abs(shown.width / shown.height - 720 / 400) < 0.01, JSON.stringify(shown));
  assert.ok(Math.abs(shown.width - shown.viewWidth) < 1 || Math.abs(shown.height - shown.viewHeight) < 1,
      "as large as the screen allows: " + JSON.stringify(shown));
  assert.equal(await focused(), "screen");
  const pressedAt = Date.now();
  await page.keyboard.press("Space");
  assert.equal(await waitForExitCode(), 0);
  figures.keyToExitLineMs = Date.now() - pressedAt;
  assert.ok(figures.keyToExitLineMs > 3000, "the closing animations ran: " + figures.keyToExitLineMs);
  await page.evaluate(() => document.exitFullscreen());
  assert.equal(await page.evaluate(() => document.fullscreenElement), null);
});

test("after the end the page says so, and a key runs the intro again to exit code 0", async () => {
  assert.equal(await statusText(), "The intro has ended.");
  assert.equal(await page.$eval("#exit-code", (element) => element.textContent), "exit code 0");
  assert.equal(await page.$eval("#again", (element) => element.hidden), false);
  assert.equal(await page.$eval("#start", (element) => element.hidden), false);
  const before = await frameCount();
  await page.focus("#screen");
  await page.keyboard.press("KeyX");
  assert.match(await statusText(), /^Starting/);
  await waitFor("frames of the second run", kStartMs, async () => (await frameCount()) > before);
  await waitForBars();
  await sampleBars();
  assert.equal(await focused(), "screen");
  await page.keyboard.press("Enter");
  assert.equal(await waitForExitCode(), 0);
});

test("run again: the button starts a third emulator in the same page", async () => {
  const before = await frameCount();
  await page.click("#again");
  assert.equal(await page.$eval("#again", (element) => element.hidden), true);
  await waitFor("frames of the third run", kStartMs, async () => (await frameCount()) > before);
  await waitForBars();
  await page.keyboard.press("Enter");
  assert.equal(await waitForExitCode(), 0);
});

test("a key on the waiting picture starts the intro and does not reach it; Ctrl-C ends it with 255", async () => {
  await page.reload({ waitUntil: "load" });
  await waitFor("the ready line", 10000, async () => /^Ready/.test(await statusText()));
  await page.keyboard.press("KeyA");
  await waitForBars();
  // Had the key reached DOS, the bars would be closing by now.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  await sampleBars();
  assert.match(await statusText(), /^Running/);

  await page.keyboard.down("ControlLeft");
  await page.keyboard.press("KeyC");
  await page.keyboard.up("ControlLeft");
  assert.equal(await waitForExitCode(), 255);
});

test("nothing was requested from any address but 127.0.0.1", () => {
  assert.deepEqual(proxy.seen, []);
  assert.deepEqual(requestsElsewhere(requests, site.url), []);
  const origin = new URL(site.url).origin;
  assert.ok(requests.some((url) => url.endsWith("/emulators/wdosbox.wasm")));

  // One page load and its first run: the files that a visitor downloads.
  const files = [...transfer.values()].filter((entry) => entry.url.startsWith(origin + "/"));
  const byFile = {};
  for (const { url, bytes } of files) byFile[new URL(url).pathname] ??= bytes;
  figures.transferBytes = Object.values(byFile).reduce((sum, bytes) => sum + bytes, 0);
  figures.transferByFile = byFile;
});

test("no script of the page threw an error", () => {
  assert.deepEqual(pageErrors, []);
});
