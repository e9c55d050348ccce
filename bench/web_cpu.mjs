// The processor time the raster bars take, in one run: the web page in
// headless Chromium (summed over all of Chromium's processes), INTRO.EXE in
// native DOSBox and the simulated PC's `intro` window, both on an Xvfb
// display of their own with SDL's dummy sound device. Each share is the
// user and system time read from /proc over the same stretch of the bars,
// as a percentage of one core; for the page also how many frames it drew a
// second meanwhile, and then, over a few seconds more with the test probes'
// hashing on (which costs time of its own, in the emulator's worker), how
// many of the frames drawn repeat the frame before (a frame the intro dropped
// shows the bars' previous phase again) and how many are dark. Beside them
// what Chromium itself takes to show a new frame at each display refresh
// with no emulator: a page whose worker draws a new picture on a canvas
// handed to it at each of its animation frames, as the page's worker does,
// once at the emulator's frame size in the page's box and once 8 x 8 (what
// a frame costs whatever its pixels).
//
//   node bench/web_cpu.mjs [--build-dos DIR] [--seconds S] [--cycles N,...]
//                          [--also PAGE_DIR]... [--runs R]
//
// DIR (default build-dos) holds the assembled page (web/) and the
// simulated PC's intro (app/intro). --cycles runs the page and native
// DOSBox once for each fixed cycle count given (default: the page's own,
// from its dosbox.conf), each from a copy of the page whose configuration
// says so. --also, which may be given more than once, measures another
// assembled page as it is first (another build's, to compare them in one
// run). Each page is measured R times
// (default 3), the pages in turn, and the run with the median share shown:
// the share varies by a fifth from one run to the next with the host's load.
import { spawn } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import {
  startBrowser, newTestPage, describeCanvas, waitFor, chromiumOrSkip, kBarCells,
} from "../tests/web/harness.mjs";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
};
const buildDir = path.resolve(option("--build-dos", path.join(root, "build-dos")));
const seconds = Number(option("--seconds", "10"));
const webDir = path.join(buildDir, "web");
const intro = path.join(buildDir, "app", "intro");
const kSettleMs = 3000;   // from the first frame of the bars to the stretch measured
const kFrameCheckMs = 3000;  // after the stretch measured: the frames drawn
const kViewport = { width: 1200, height: 760 };  // a laptop's browser window
const kClockTicks = 100;  // USER_HZ: /proc's times are in hundredths of a second on Linux

if (!fs.existsSync(path.join(webDir, "index.html"))) {
  console.error(`no page in ${webDir}: cmake --build --preset dos --target web_page`);
  process.exit(1);
}
const pageConf = fs.readFileSync(path.join(webDir, "dosbox.conf"), "utf8");
const pageCycles = /\ncycles=fixed (\d+)/.exec(pageConf)?.[1];
const cycleCounts = option("--cycles", pageCycles ?? "").split(",").filter(Boolean);
const otherPages = args.flatMap((arg, at) => (arg === "--also" && at + 1 < args.length ? [args[at + 1]] : []));
const runs = Number(option("--runs", "3"));

// User and system time of a process and all its descendants, in seconds:
// in all, and by part (a process's type as Chromium names it in its
// command line, and the emulator's worker thread, "DedicatedWorker").
function treeCpuSeconds(rootPid) {
  const parents = new Map();
  const times = new Map();
  const read = (file) => {
    try {
      return fs.readFileSync(file, "utf8");
    } catch {
      return null;  // ended meanwhile
    }
  };
  // The command name (field 2) may hold blanks: the fields after it count from its closing parenthesis.
  const fieldsOf = (stat) => stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const secondsOf = (fields) => (Number(fields[11]) + Number(fields[12])) / kClockTicks;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = read(`/proc/${entry}/stat`);
    if (stat === null) continue;
    const fields = fieldsOf(stat);
    parents.set(Number(entry), Number(fields[1]));
    times.set(Number(entry), secondsOf(fields));
  }
  const parts = {};
  let total = 0;
  for (const [pid, time] of times) {
    let inTree = false;
    for (let p = pid; p > 1 && !inTree; p = parents.get(p) ?? 0) inTree = p === rootPid;
    if (!inTree) continue;
    total += time;
    const type = /--type=([a-z-]+)/.exec(read(`/proc/${pid}/cmdline`) ?? "")?.[1] ?? "browser";
    parts[type] = (parts[type] ?? 0) + time;
    for (const thread of fs.readdirSync(`/proc/${pid}/task`, { throwIfNoEntry: false }) ?? []) {
      const stat = read(`/proc/${pid}/task/${thread}/stat`);
      if (stat !== null && stat.includes("(DedicatedWorker")) {
        parts.worker = (parts.worker ?? 0) + secondsOf(fieldsOf(stat));
      }
    }
  }
  return { total, parts };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The share of one core the process tree took over the next `seconds`, in
// all and by part.
async function measure(pid) {
  const before = treeCpuSeconds(pid);
  const start = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const wall = Number(process.hrtime.bigint() - start) / 1e9;
  const after = treeCpuSeconds(pid);
  const parts = {};
  for (const part in after.parts) parts[part] = (100 * (after.parts[part] - (before.parts[part] ?? 0))) / wall;
  return { share: (100 * (after.total - before.total)) / wall, parts };
}

// A copy of the page whose configuration runs the emulator at `cycles`.
function pageWithCycles(work, cycles) {
  const dir = path.join(work, `page_${cycles}`);
  fs.cpSync(webDir, dir, { recursive: true });
  fs.writeFileSync(path.join(dir, "dosbox.conf"), pageConf.replace(/\ncycles=[^\n]*/, `\ncycles=fixed ${cycles}`));
  return dir;
}

// A page that shows a new picture of `width` x `height` pixels at each
// display refresh and does nothing else: the worker draws it on a canvas
// handed to it, at each of its animation frames, in the page's own box for
// its picture (its stylesheet and the elements it sizes the box by).
// window.drawnFrames() tells the frames drawn so far.
function refreshOnlyPage(work, width, height) {
  const dir = path.join(work, `refresh_only_${width}x${height}`);
  fs.mkdirSync(dir, { recursive: true });
  // Four pictures made beforehand, drawn in turn: drawing costs, making them does not.
  const worker = `
let drawn = 0;
onmessage = (event) => {
  if (event.data?.name === "refresh-only-drawn?") return postMessage({ name: "refresh-only-drawn", drawn });
  const canvas = event.data?.refreshOnlyCanvas;
  if (canvas === undefined) return;
  const context = canvas.getContext("2d", { alpha: false });
  const images = [0, 1, 2, 3].map((turn) => {
    const image = new ImageData(canvas.width, canvas.height);
    const words = new Uint32Array(image.data.buffer);
    for (let row = 0; row < canvas.height; row++) {
      words.fill(0xff000000 | Math.imul(row + 17 * turn, 0x9e3779b1) >>> 8, row * canvas.width, (row + 1) * canvas.width);
    }
    return image;
  });
  const draw = () => {
    context.putImageData(images[drawn++ % images.length], 0, 0);
    requestAnimationFrame(draw);
  };
  requestAnimationFrame(draw);
};`;
  fs.writeFileSync(path.join(dir, "worker.js"), worker);
  fs.copyFileSync(path.join(webDir, "intro.css"), path.join(dir, "intro.css"));
  fs.writeFileSync(path.join(dir, "index.html"), `<!doctype html>
<html><head><link rel="stylesheet" href="intro.css"></head><body>
<main class="player"><header></header>
  <div class="stage"><div class="screen"><canvas id="picture" width="${width}" height="${height}"></canvas></div></div>
</main>
<script>
  const canvas = document.getElementById("picture").transferControlToOffscreen();
  const worker = new Worker(new URL("worker.js", location.href));
  worker.postMessage({ refreshOnlyCanvas: canvas }, [canvas]);
  window.drawnFrames = () => new Promise((resolve) => {
    const answer = (event) => {
      if (event.data?.name !== "refresh-only-drawn") return;
      worker.removeEventListener("message", answer);
      resolve(event.data.drawn);
    };
    worker.addEventListener("message", answer);
    worker.postMessage({ name: "refresh-only-drawn?" });
  });
</script></body></html>
`);
  return dir;
}

// A visitor's tab on the folder `dir` served, handed to `use` with the
// browser's process id; all of it closed after.
async function inTab(dir, use) {
  const session = await startBrowser(chromiumOrSkip(), dir);
  try {
    const page = await newTestPage(session.browser, kViewport, []);
    await page.goto(session.site.url, { waitUntil: "load" });
    return await use(page, session.browser.process().pid);
  } finally {
    await session.close();
  }
}

// The share over the stretch measured, and the frames drawn a second
// meanwhile as the page's `drawnFrames()` counts them.
async function measureDrawing(page, pid, drawnFrames) {
  const now = () => page.evaluate(() => performance.now());
  const drawnBefore = await page.evaluate(drawnFrames);
  const from = await now();
  const { share, parts } = await measure(pid);
  const until = await now();
  const drawn = await page.evaluate(drawnFrames) - drawnBefore;
  return { share, parts, drawnPerSecond: (1000 * drawn) / (until - from) };
}

function measureRefreshOnly(dir) {
  return inTab(dir, async (page, pid) => {
    await page.evaluate(() => { window.__qvnProbes.hashing = false; });
    await sleep(kSettleMs);
    return measureDrawing(page, pid, () => window.drawnFrames());
  });
}

function measurePage(dir) {
  return inTab(dir, async (page, pid) => {
    await waitFor("the ready line", 10000, () => page.$eval("#status", (e) => /^Ready/.test(e.textContent)));
    await page.click("#start");
    await waitFor("the bars", 20000, async () => (await describeCanvas(page)).cellsWithLineColours > kBarCells);
    await sleep(kSettleMs);
    // The page alone first, without the test probe's hashing of each frame.
    await page.evaluate(() => { window.__qvnProbes.hashing = false; });
    const measured = await measureDrawing(page, pid, () => window.__qvnProbes.drawnFrames());
    await page.evaluate(() => { window.__qvnProbes.hashing = true; });
    const from = await page.evaluate(() => performance.now());
    await sleep(kFrameCheckMs);
    const to = await page.evaluate(() => performance.now());
    const frames = await page.evaluate((from, to) => window.__qvnProbes.frames
        .filter((frame) => frame.time >= from && frame.time < to), from, to);
    const repeats = frames.filter((frame, i) => i > 0 && frame.hash === frames[i - 1].hash).length;
    const dark = frames.filter((frame) => frame.lit < frame.pixels * 0.01).length;
    return { ...measured, frames: frames.length, repeats, dark, windowSeconds: (to - from) / 1000 };
  });
}

function startXvfb() {
  let display = 90;
  while (fs.existsSync(`/tmp/.X${display}-lock`) || fs.existsSync(`/tmp/.X11-unix/X${display}`)) display++;
  const xvfb = spawn("Xvfb", [`:${display}`, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"],
      { stdio: "ignore" });
  return { xvfb, display: `:${display}` };
}

// Starts a program on the display, waits `settleMs` (into the bars), measures, ends it.
async function measureProgram(display, command, commandArgs, settleMs, extraEnv = {}) {
  const child = spawn(command, commandArgs, {
    stdio: "ignore",
    env: { ...process.env, DISPLAY: display, SDL_AUDIODRIVER: "dummy", ...extraEnv },
  });
  try {
    await sleep(settleMs);
    if (child.exitCode !== null) throw new Error(`${command} ended early with ${child.exitCode}`);
    return (await measure(child.pid)).share;
  } finally {
    child.kill();
  }
}

async function measureDosbox(display, work, cycles) {
  const dir = path.join(work, `dosbox_${cycles}`);
  fs.mkdirSync(dir, { recursive: true });
  fs.copyFileSync(path.join(webDir, "INTRO.EXE"), path.join(dir, "INTRO.EXE"));
  const conf = path.join(dir, "dosbox.conf");
  await new Promise((resolve, reject) => {
    spawn("cmake", [`-DOUTPUT=${conf}`, `-DCYCLES=fixed ${cycles}`, `-DCAPTURES_DIR=${dir}`, `-DMOUNT_DIR=${dir}`,
      "-DAUTOEXEC=INTRO.EXE\nexit", "-P", path.join(root, "tools/dosbox/dosbox.cmake")], { stdio: "inherit" })
        .on("exit", (code) => (code === 0 ? resolve() : reject(new Error("dosbox.cmake failed"))));
  });
  // DOSBox's start-up and the intro's first fade take about 2 s.
  return measureProgram(display, "dosbox", ["-conf", conf], 2000 + kSettleMs, { HOME: dir });
}

const work = fs.mkdtempSync(path.join(os.tmpdir(), "qvn-web-cpu-"));
const { xvfb, display } = startXvfb();
const pct = (share) => `${share.toFixed(1).padStart(6)} %`;
try {
  await sleep(500);
  console.log(`share of one core over ${seconds} s of the raster bars (${os.cpus().length} cores here):`);
  const showPage = (label, page) => {
    const frameCheck = page.frames === undefined ? "" :
      `; then of ${page.frames} in ${page.windowSeconds.toFixed(1)} s ${page.repeats} repeated, ${page.dark} dark`;
    console.log(`  ${label}: ${pct(page.share)}   ${page.drawnPerSecond.toFixed(1)} frames drawn a second${frameCheck}`);
    const parts = Object.entries(page.parts).filter(([, share]) => share >= 0.5)
        .sort(([, a], [, b]) => b - a).map(([part, share]) => `${part} ${share.toFixed(1)}`);
    console.log(`    by part, % of a core (the worker is the emulator's thread, in the renderer): ${parts.join(", ")}`);
  };
  const pages = [];
  for (const other of otherPages) pages.push({ label: `page of ${other}`, dir: path.resolve(other) });
  for (const cycles of cycleCounts) {
    pages.push({ label: `web page, Chromium's processes, cycles ${cycles.padStart(5)}`, cycles,
      dir: cycles === pageCycles ? webDir : pageWithCycles(work, cycles) });
  }
  const [frameWidth, frameHeight] = [720, 400];  // the emulator's frame in the intro's text mode
  for (const [width, height] of [[frameWidth, frameHeight], [8, 8]]) {
    pages.push({ label: `Chromium alone, a new ${width} x ${height} picture each refresh`,
      dir: refreshOnlyPage(work, width, height), refreshOnly: true });
  }
  for (let run = 0; run < runs; run++) {
    for (const page of pages) {
      (page.runs ??= []).push(await (page.refreshOnly ? measureRefreshOnly(page.dir) : measurePage(page.dir)));
    }
  }
  for (const page of pages) {
    const sorted = [...page.runs].sort((a, b) => a.share - b.share);
    showPage(page.label, sorted[Math.floor(sorted.length / 2)]);
    if (runs > 1) console.log(`    the ${runs} runs: ${page.runs.map((r) => r.share.toFixed(1)).join(", ")} %`);
    if (page.cycles === undefined) continue;
    const cycles = page.cycles;
    console.log(`  native DOSBox window,            cycles ${cycles.padStart(5)}: ` +
        pct(await measureDosbox(display, work, cycles)));
  }
  if (fs.existsSync(intro)) {
    // The bars run from second 1.4 to the key at 30.
    console.log(`  intro's window (simulated PC), scale 1:         ` +
        pct(await measureProgram(display, intro, ["--key", "30", "--scale", "1"], 1400 + kSettleMs)));
  } else {
    console.log(`  intro's window: no ${intro}`);
  }
} finally {
  xvfb.kill();
  fs.rmSync(work, { recursive: true, force: true });
}
