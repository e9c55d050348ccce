// What the browser tests of the web page run on: the page's server on
// 127.0.0.1, a catch-all proxy that records any request for another address,
// headless Chromium through puppeteer-core, and probes put into the page
// before its own scripts run.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

const kSourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const requireFromWeb = createRequire(path.join(kSourceDir, "web/package.json"));

import { serve } from "../../web/serve.mjs";

export { serve };

export function loadPuppeteer() {
  return requireFromWeb("puppeteer-core");
}

// Chromium sends requests for loopback addresses straight to the server and
// everything else to this proxy, which refuses them and keeps their targets.
export function startCatchAllProxy() {
  const seen = [];
  const server = http.createServer((request, response) => {
    seen.push(request.url);
    response.writeHead(403).end();
  });
  server.on("connect", (request, socket) => {
    seen.push("CONNECT " + request.url);
    socket.end("HTTP/1.1 403 Forbidden\r\n\r\n");
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => resolve({ server, seen, port: server.address().port }));
  });
}

export async function launchChromium(executablePath, proxyPort) {
  const puppeteer = loadPuppeteer();
  // The browser's own services (network time, component updates, Google
  // accounts: Debian's Chromium has API keys; the autofill server, asked
  // about pages with text fields) are switched off or pointed at a closed
  // loopback port, so that what reaches the proxy is the page's.
  const args = [
    `--proxy-server=http://127.0.0.1:${proxyPort}`,
    "--disable-component-update",
    "--component-updater=url-source=http://127.0.0.1:9/",
    "--gaia-url=http://127.0.0.1:9/",
    "--disable-features=NetworkTimeServiceQuerying,AutofillServerCommunication",
  ];
  // Chromium's sandbox refuses to run as root.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({ executablePath, headless: true, args });
}

// The page's folder served on 127.0.0.1 and Chromium behind the catch-all
// proxy; close() ends all three.
export async function startBrowser(chromium, webDir) {
  const site = await serve(webDir);
  const proxy = await startCatchAllProxy();
  const browser = await launchChromium(chromium, proxy.port);
  return {
    site, proxy, browser,
    async close() {
      await browser.close();
      site.server.close();
      proxy.server.close();
    },
  };
}

// A new tab as a visitor's: `viewport`, the probes in place, every request
// it and its workers make pushed onto `requests`, and every error its
// scripts throw printed and pushed onto `errors`.
export async function newTestPage(browser, viewport, requests, errors = []) {
  const page = await browser.newPage();
  await page.setViewport(viewport);
  await page.evaluateOnNewDocument(installProbes);
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => {
    console.log("page error:", error.message);
    errors.push(error.message);
  });
  return page;
}

// Put into the page before its scripts run, without changing what it does:
//  - every frame the page draws, on a canvas of its own or on one it has
//    handed to a worker (an OffscreenCanvas): its time, a hash of its pixels
//    and how many are not black (while `hashing`, which a benchmark turns off
//    to measure the page alone); and, hashing or not, how many frames have
//    been drawn (drawnFrames(), a promise);
//  - an analyser beside every audio node connected to the output, for the
//    sound's level.
export function installProbes() {
  const frames = [];
  let hashing = true;
  let drawnHere = 0;  // on the page's own canvases
  // A frame's figures from its pixels as 32-bit words. Self-contained: workers get it as its source.
  function frameFigures(words) {
    let hash = 2166136261;
    let lit = 0;
    for (let i = 0; i < words.length; i++) {
      hash = Math.imul(hash ^ words[i], 16777619) >>> 0;
      if ((words[i] & 0xffffff) !== 0) lit++;
    }
    return { hash, lit, pixels: words.length };
  }

  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, ...rest) {
    drawnHere++;
    if (!hashing) return put.call(this, image, ...rest);
    frames.push({ time: performance.now(),
      ...frameFigures(new Uint32Array(image.data.buffer, image.data.byteOffset, image.data.length / 4)) });
    return put.call(this, image, ...rest);
  };

  // In a worker, before its own scripts: the figures of the whole canvas
  // after each drawing (which may be of a part), posted to the page, which
  // notes the time it gets them.
  function workerProbe(frameFigures) {
    let hashing = true;
    let drawn = 0;
    self.addEventListener("message", (event) => {
      if (event.data?.name === "qvn-probe-hashing") hashing = event.data.hashing;
      if (event.data?.name === "qvn-probe-count") self.postMessage({ name: "qvn-probe-drawn", id: event.data.id, drawn });
    });
    const put = OffscreenCanvasRenderingContext2D.prototype.putImageData;
    OffscreenCanvasRenderingContext2D.prototype.putImageData = function (...args) {
      const result = put.apply(this, args);
      drawn++;
      if (hashing) {
        const { width, height } = this.canvas;
        const words = new Uint32Array(this.getImageData(0, 0, width, height).data.buffer);
        self.postMessage({ name: "qvn-probe-frame", ...frameFigures(words) });
      }
      return result;
    };
  }
  const workers = [];  // the page's workers, with what each has drawn
  let countId = 0;
  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(url, options) {
      const source = `(${workerProbe})(${frameFigures});\nimportScripts(${JSON.stringify(String(url))});\n`;
      super(URL.createObjectURL(new Blob([source], { type: "text/javascript" })), options);
      const worker = { thread: this, drawn: 0, counted: new Map() };
      workers.push(worker);
      this.addEventListener("message", (event) => {
        const data = event.data;
        if (data?.name === "qvn-probe-frame") {
          frames.push({ time: performance.now(), hash: data.hash, lit: data.lit, pixels: data.pixels });
        } else if (data?.name === "qvn-probe-drawn") {
          worker.drawn = data.drawn;
          worker.counted.get(data.id)?.();
          worker.counted.delete(data.id);
        }
      });
      this.postMessage({ name: "qvn-probe-hashing", hashing });
    }
  };

  const analysers = [];
  const connect = AudioNode.prototype.connect;
  AudioNode.prototype.connect = function (target, ...rest) {
    if (target instanceof AudioDestinationNode) {
      const analyser = target.context.createAnalyser();
      analyser.fftSize = 4096;
      connect.call(this, analyser);
      analysers.push(analyser);
    }
    return connect.call(this, target, ...rest);
  };

  const probes = {
    frames,
    get hashing() {
      return hashing;
    },
    set hashing(on) {
      hashing = on;
      for (const worker of workers) worker.thread.postMessage({ name: "qvn-probe-hashing", hashing: on });
    },
    // A worker that has ended does not answer (it is waited for a second)
    // and keeps the count it gave last.
    async drawnFrames() {
      const id = ++countId;
      await Promise.all(workers.map((worker) => new Promise((resolve) => {
        worker.counted.set(id, resolve);
        worker.thread.postMessage({ name: "qvn-probe-count", id });
        setTimeout(resolve, 1000);
      })));
      return workers.reduce((sum, worker) => sum + worker.drawn, drawnHere);
    },
    soundPeak() {
      let peak = 0;
      for (const analyser of analysers) {
        const samples = new Float32Array(analyser.fftSize);
        analyser.getFloatTimeDomainData(samples);
        for (const sample of samples) peak = Math.max(peak, Math.abs(sample));
      }
      return { outputs: analysers.length, peak, states: analysers.map((a) => a.context.state) };
    },
  };
  Object.defineProperty(window, "__qvnProbes", { value: probes });
}

// The character cells (8 x 16) in one of whose pixel columns at least three
// colours follow one another from scan line to scan line: a palette set once
// per frame cannot give that (a cell's column shows only its foreground and
// background), the raster bars do. pixel(x, y) gives a pixel as a number.
// Self-contained: pages get it as its source.
export function cellsWithLineColours(pixel, width, height) {
  let cells = 0;
  for (let top = 0; top + 16 <= height; top += 16) {
    for (let left = 0; left + 8 <= width; left += 8) {
      let found = false;
      for (let x = left; x < left + 8 && !found; x++) {
        const colours = new Set();
        for (let y = top; y < top + 16; y++) colours.add(pixel(x, y));
        found = colours.size >= 3;
      }
      if (found) cells++;
    }
  }
  return cells;
}
// More cells than this with line colours: the bars show.
export const kBarCells = 40;

// The frame the page shows: its size, the share of pixels that are not
// black, pixels by dominant colour, and the cells with line colours.
export function describeCanvas(page) {
  return page.evaluate(`(${describeCanvasInPage})(${cellsWithLineColours})`);
}

// The picture is read through a copy, which works as well for a canvas
// handed to a worker.
function describeCanvasInPage(cellsWithLineColours) {
  const picture = document.getElementById("picture");
  const canvas = new OffscreenCanvas(picture.width, picture.height);
  const context = canvas.getContext("2d", { willReadFrequently: true });
  context.drawImage(picture, 0, 0);
  const { width, height, data } = context.getImageData(0, 0, canvas.width, canvas.height);
  const words = new Uint32Array(data.buffer);
  let lit = 0;
  const dominant = { red: 0, green: 0, blue: 0 };
  for (let i = 0; i < data.length; i += 4) {
    const [r, g, b] = [data[i], data[i + 1], data[i + 2]];
    if (r + g + b === 0) continue;
    lit++;
    if (r > 2 * g && r > 2 * b) dominant.red++;
    if (g > 2 * r && g > 2 * b) dominant.green++;
    if (b > 2 * r && b > 2 * g) dominant.blue++;
  }
  const lineColourCells = cellsWithLineColours((x, y) => words[y * width + x], width, height);
  return { width, height, litShare: lit / (width * height), dominant, cellsWithLineColours: lineColourCells };
}

export async function waitFor(what, timeoutMs, check) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out after ${timeoutMs} ms waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

export function findChromium() {
  for (const directory of (process.env.PATH ?? "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(directory, name);
      if (directory && fs.existsSync(candidate)) return candidate;
    }
  }
  return null;
}

// The Chromium found at configuration (QVN_CHROMIUM), else one on the PATH
// now; without one the test exits 77 (skipped).
export function chromiumOrSkip() {
  const chromium = [process.env.QVN_CHROMIUM, findChromium()].find((file) => file && fs.existsSync(file));
  if (!chromium) {
    console.log("skipped: Chromium is not installed (tools/setup.sh installs it)");
    process.exit(77);
  }
  return chromium;
}

// The requests (URLs) that went anywhere but the site's own origin on
// 127.0.0.1, its blobs and data URLs.
export function requestsElsewhere(requests, siteUrl) {
  const origin = new URL(siteUrl).origin;
  return requests.filter((url) => !url.startsWith(origin + "/") &&
      !url.startsWith("blob:" + origin + "/") && !url.startsWith("data:"));
}

export function webDirReady(dir) {
  return dir && fs.existsSync(path.join(dir, "index.html")) &&
      fs.existsSync(path.join(dir, "emulators", "wdosbox.wasm"));
}

// What a test of the assembled page starts from: Chromium (or skipped with
// 77), the page's folder (QVN_WEB_DIR; exit 1 when it is not assembled) and
// a folder for the test's screenshots and files (QVN_WEB_OUT).
export function pageTestSetup() {
  const chromium = chromiumOrSkip();
  const webDir = process.env.QVN_WEB_DIR;
  const outDir = process.env.QVN_WEB_OUT ?? path.join(process.cwd(), "web_test_out");
  if (!webDirReady(webDir)) {
    console.error(`the page is not assembled in ${webDir}: tools/setup.sh (npm ci in web/), then build web_page`);
    process.exit(1);
  }
  fs.mkdirSync(outDir, { recursive: true });
  return { chromium, webDir, outDir };
}

// The page's status line and, once the intro has ended, its exit code.
export const statusText = (page) => page.$eval("#status", (element) => element.textContent);
export const exitCodeText = (page) => page.$eval("#exit-code", (element) => element.textContent);

// Waits for the end of the run; gives the exit code the page shows.
export async function waitForExitCode(page, timeoutMs) {
  const text = await waitFor("the exit code", timeoutMs, async () => {
    const [status, exitCode] = [await statusText(page), await exitCodeText(page)];
    return status === "The intro has ended." && /^exit code \d+$/.test(exitCode) && exitCode;
  });
  return Number(/exit code (\d+)/.exec(text)[1]);
}

// Waits until the picture shows colours that change line by line; gives
// the page's clock at that moment.
export function waitForBars(page, timeoutMs) {
  return waitFor("the bars", timeoutMs, async () => {
    const frame = await describeCanvas(page);
    return frame.cellsWithLineColours > kBarCells && page.evaluate(() => performance.now());
  });
}

// Downloads of the browser's pages go into `dir`.
export async function allowDownloads(browser, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
}

// The bytes of the first file in `dir` whose name `pattern` matches, once
// the browser has finished writing it.
export async function downloadedFile(dir, pattern, timeoutMs = 10000) {
  const name = await waitFor(`a download matching ${pattern}`, timeoutMs, () =>
    fs.readdirSync(dir).find((file) => pattern.test(file) && !file.endsWith(".crdownload")));
  return fs.readFileSync(path.join(dir, name));
}
