// Browser tests of the make page (make.html): headless Chromium, as a
// visitor at a desktop, pastes the example's picture, types its credit line
// and chooses its score, downloads INTRO.EXE and INTRO.ZIP, runs the intro
// beside, and puts faults into the inputs. The downloaded INTRO.EXE must be
// `introkit make`'s for the same inputs (QVN_KIT_RELEASES_DIR/example, made
// by the kit's tests). Prints the benchmark: an input to its findings shown,
// and kit.make. Exits 77 (skipped) without Chromium or without the kit in
// the page's folder.
// Writes the page's screenshot (make_page.png) and figures to QVN_WEB_OUT.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath, pathToFileURL } from "node:url";
import {
  startBrowser, newTestPage, describeCanvas, waitFor, pageTestSetup, requestsElsewhere,
  statusText, waitForExitCode, waitForBars, allowDownloads, downloadedFile,
} from "./harness.mjs";

const { chromium, webDir, outDir } = pageTestSetup();
if (!["introkit.js", "kit.js"].every((name) => fs.existsSync(path.join(webDir, name)))) {
  console.log(`skipped: the kit is not in ${webDir} (introkit.js, kit.js: the dos build with emscripten)`);
  process.exit(77);
}

const kSourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../..");
const kExample = path.join(kSourceDir, "examples");
const kExampleExe = path.join(process.env.QVN_KIT_RELEASES_DIR ?? "", "example", "INTRO.EXE");
const kStartMs = 20000;
const kEndMs = 25000;
const kViewport = { width: 1560, height: 1000 };
const kCell = { width: 9, height: 16 };

let session, site, proxy, browser, page;
const requests = [];
const pageErrors = [];  // what the pages' scripts threw
const figures = {};
const downloadDir = path.join(outDir, "make_downloads");

before(async () => {
  session = await startBrowser(chromium, webDir);
  ({ site, proxy, browser } = session);
  page = await newTestPage(browser, kViewport, requests, pageErrors);
  fs.rmSync(downloadDir, { recursive: true, force: true });
  await allowDownloads(browser, downloadDir);
});

after(async () => {
  fs.writeFileSync(path.join(outDir, "make_figures.json"), JSON.stringify(figures, null, 2) + "\n");
  console.log("benchmark:", JSON.stringify(figures));
  await session?.close();
});

const text = (selector) => page.$eval(selector, (element) => element.textContent);
// The caret's place under the editor once it names the cell: the editor
// writes it with its next frame, after the click that moved the caret.
async function placeShown(line, column) {
  const prefix = `line ${line}, column ${column}`;
  await page.waitForFunction((wanted) => document.getElementById("picture-place").textContent.startsWith(wanted),
      { timeout: 5000 }, prefix).catch(() => {});
  return text("#picture-place");
}
const disabled = (selector) => page.$eval(selector, (element) => element.disabled);
// The findings shown: where (the input, and its line and column) and what.
const shownFindings = () => page.$$eval("#findings li", (items) => items.map((item) => {
  const where = item.querySelector(".where").textContent;
  return { where, message: item.textContent.slice(where.length).trim() };
}));
const waitForFindings = (what) => waitFor(what, 5000, async () => {
  const found = await shownFindings();
  return found.length > 0 && found;
});
const noFaults = () => waitFor("no faults", 5000, async () => /^No faults/.test(await text("#findings-summary")));

// Replaces the whole text of a field as a paste does (one insertion).
async function pasteInto(selector, value) {
  await page.focus(selector);
  await page.keyboard.down("ControlLeft");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("ControlLeft");
  await page.keyboard.sendCharacter(value);
}

// A click on the middle of a cell of the picture editor (scrolled to).
async function clickCell(line, column) {
  const box = await page.$eval("#picture-view", (element) => {
    element.scrollIntoView({ block: "nearest" });
    const { left, top } = element.getBoundingClientRect();
    return { left, top };
  });
  await page.mouse.click(box.left + (column - 0.5) * kCell.width, box.top + (line - 0.5) * kCell.height);
}

// How many pixels of a cell of the picture editor are mostly red.
const redDots = (line, column) => page.$eval("#picture-view", (canvas, x, y, width, height) => {
  const { data } = canvas.getContext("2d").getImageData(x, y, width, height);
  let red = 0;
  for (let i = 0; i < data.length; i += 4) if (data[i] > 2 * data[i + 1] && data[i] > 2 * data[i + 2]) red++;
  return red;
}, (column - 1) * kCell.width, (line - 1) * kCell.height, kCell.width, kCell.height);

// The files of a .zip: name -> bytes (stored or deflated), from its central
// directory.
function unzip(bytes) {
  const end = bytes.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, "the end of the zip's central directory");
  const count = bytes.readUInt16LE(end + 10);
  let at = bytes.readUInt32LE(end + 16);
  const files = new Map();
  for (let i = 0; i < count; i++) {
    assert.equal(bytes.readUInt32LE(at), 0x02014b50, "a central directory entry");
    const method = bytes.readUInt16LE(at + 10);
    const size = bytes.readUInt32LE(at + 20);
    const nameLength = bytes.readUInt16LE(at + 28);
    const skip = bytes.readUInt16LE(at + 30) + bytes.readUInt16LE(at + 32);
    const local = bytes.readUInt32LE(at + 42);
    const name = bytes.toString("latin1", at + 46, at + 46 + nameLength);
    const data = local + 30 + bytes.readUInt16LE(local + 26) + bytes.readUInt16LE(local + 28);
    const stored = bytes.subarray(data, data + size);
    files.set(name, method === 8 ? zlib.inflateRawSync(stored) : Buffer.from(stored));
    at += 46 + nameLength + skip;
  }
  return files;
}

test("the page loads the kit and shows the built-in inputs at their real size, without a fault", async () => {
  await page.goto(site.url + "make.html", { waitUntil: "load" });
  await noFaults();
  assert.equal(await disabled("#download-exe"), false);
  assert.equal(await disabled("#run"), false);
  const editor = await page.$eval("#picture-view", (canvas) => {
    const { width, height } = canvas.getBoundingClientRect();
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let lit = 0;
    for (let i = 0; i < data.length; i += 4) if (data[i] + data[i + 1] + data[i + 2] > 0) lit++;
    return { width, height, lit };
  });
  assert.equal(editor.width, 720);
  assert.equal(editor.height, 400);
  assert.ok(editor.lit > 20000, "the built-in logo drawn: " + editor.lit);
  assert.equal((await page.$eval("#picture-text", (element) => element.value)).split("\n").filter(Boolean).length, 25);
  assert.match(await page.$eval("#credit", (element) => element.value), /\S/);
  assert.match(await text("#music-name"), /built-in/);
  assert.equal(await page.$eval("a[href='index.html']", (element) => element.textContent), "Back to the intro");
  assert.match(await statusText(page), /^Ready/);
});

test("the example's picture pasted, credit line typed and score chosen give introkit make's INTRO.EXE", async () => {
  const picture = fs.readFileSync(path.join(kExample, "title_picture.txt"), "utf8").replaceAll("\r\n", "\n");
  const credit = fs.readFileSync(path.join(kExample, "credit_line.txt"), "utf8").split(/\r?\n/)[0];
  await pasteInto("#picture-text", picture);
  assert.equal(await page.$eval("#picture-text", (element) => element.value), picture);
  await page.focus("#credit");
  await page.keyboard.down("ControlLeft");
  await page.keyboard.press("KeyA");
  await page.keyboard.up("ControlLeft");
  await page.keyboard.type(credit);
  const chooser = await page.$("#music-file");
  await chooser.uploadFile(path.join(kExample, "music.score"));
  await waitFor("the score chosen", 5000, async () => (await text("#music-name")) === "music.score");
  await noFaults();

  await page.click("#download-exe");
  const exe = await downloadedFile(downloadDir, /^INTRO\.EXE$/);
  assert.ok(exe.equals(fs.readFileSync(kExampleExe)), `INTRO.EXE equals ${kExampleExe}`);
  assert.match(await text("#exe-size"), /^INTRO\.EXE: \d+\.\d KB$/);
});

test("Run plays the made intro beside at once: the bars, a key, exit code 0", async () => {
  await page.click("#run");
  await waitForBars(page, kStartMs);
  assert.equal(await page.evaluate(() => document.activeElement.id), "screen", "keys go to DOS");
  // The page's picture for the README: of a few moments of the bars, the
  // one that lights the most of the logo.
  let brightest = { litShare: -1 };
  for (let i = 0; i < 6; i++) {
    await new Promise((resolve) => setTimeout(resolve, 250));
    const shot = await page.screenshot();
    const { litShare } = await describeCanvas(page);
    if (litShare > brightest.litShare) brightest = { litShare, shot };
  }
  fs.writeFileSync(path.join(outDir, "make_page.png"), brightest.shot);
  await page.keyboard.press("Space");
  assert.equal(await waitForExitCode(page, kEndMs), 0);
  assert.equal(await text("#exit-code"), "exit code 0");
});

test("INTRO.ZIP holds that INTRO.EXE with FILE_ID.DIZ from the credit line, or the visitor's own and an nfo file; a fault of it is shown", async (t) => {
  if (await disabled("#download-zip")) {
    t.skip("the kit of this build makes no release archive");
    return;
  }
  await page.click("#download-zip");
  const files = unzip(await downloadedFile(downloadDir, /^INTRO\.ZIP$/));
  assert.ok(files.get("INTRO.EXE")?.equals(fs.readFileSync(kExampleExe)), "INTRO.EXE in INTRO.ZIP: " + [...files.keys()]);
  assert.match(files.get("FILE_ID.DIZ")?.toString("latin1") ?? "", /Nimbus/);

  // A FILE_ID.DIZ of the visitor's own, and an nfo file chosen.
  fs.rmSync(path.join(downloadDir, "INTRO.ZIP"));
  await page.click(".archive summary");
  await page.type("#diz", "NIMBUS INTRO\nfor the Summer Gathering");
  const nfo = path.join(outDir, "nimbus.nfo");
  fs.writeFileSync(nfo, "Nimbus: the release notes\r\n");
  await (await page.$("#nfo-file")).uploadFile(nfo);
  await waitFor("the nfo file chosen", 5000, async () => (await text("#nfo-name")) === "nimbus.nfo");
  await page.click("#download-zip");
  const own = unzip(await downloadedFile(downloadDir, /^INTRO\.ZIP$/));
  assert.match(own.get("FILE_ID.DIZ")?.toString("latin1") ?? "", /^NIMBUS INTRO\r?\nfor the Summer Gathering/);
  const nfoName = [...own.keys()].find((name) => /\.NFO$/i.test(name));
  assert.equal(own.get(nfoName)?.toString("latin1"), "Nimbus: the release notes\r\n", [...own.keys()].join(" "));
  assert.ok(own.get("INTRO.EXE")?.equals(fs.readFileSync(kExampleExe)));

  // A line longer than FILE_ID.DIZ holds: the kit's words for it, no zip.
  await page.type("#diz", "x".repeat(60));
  await page.click("#download-zip");
  const faults = await waitFor("the archive's fault", 5000, () => page.$eval("#archive-faults",
      (element) => !element.hidden && element.textContent));
  assert.match(faults, /^INTRO\.ZIP not made: .*:2:\d+: .*characters/);
  await page.click("#no-nfo");
  assert.equal(await page.$eval("#archive-faults", (element) => element.hidden), true, "cleared by a change");
});

test("a fault shows at its line and column, marked in the picture, turns Run and Download off; undo mends it", async () => {
  await page.click("#builtin-picture");
  await noFaults();
  await page.focus("#picture-text");
  await page.keyboard.press("Insert");
  assert.equal(await page.$eval("#picture-mode", (element) => element.getAttribute("aria-pressed")), "true");
  const cases = [
    { what: "a character off the code page", line: 3, column: 5, typed: "€", where: "picture 3:5", message: /not in code page 437/ },
    { what: "a lit cell in row 24", line: 24, column: 10, typed: "#", where: "picture 24:10", message: /can never be seen/ },
    { what: "the credit line", credit: true, typed: "€", where: /^credit line 1:\d+$/, message: /code page 437/ },
  ];
  for (const { what, line, column, typed, where, message, credit } of cases) {
    if (credit) {
      await page.focus("#credit");
      await page.keyboard.press("End");
    } else {
      await clickCell(line, column);
      assert.equal(await placeShown(line, column), `line ${line}, column ${column}`, what);
    }
    await page.keyboard.type(typed);
    const found = await waitForFindings(`the finding of ${what}`);
    assert.equal(found.length, 1, what + ": " + JSON.stringify(found));
    assert.ok(where instanceof RegExp ? where.test(found[0].where) : found[0].where === where,
        `${what}: ${JSON.stringify(found[0])}`);
    assert.match(found[0].message, message, what);
    assert.match(await text("#findings-summary"), /^1 fault/);
    assert.deepEqual([await disabled("#download-exe"), await disabled("#run")], [true, true], what);
    if (!credit) {
      assert.ok(await redDots(line, column) > 50, what + ": the cell marked");
      // The finding's place takes the caret there, where the message shows.
      await page.click("#findings .where");
      assert.match(await placeShown(line, column), new RegExp(`^line ${line}, column ${column}: `), what);
      assert.match(await text("#picture-place"), message, what + ": the finding at the caret");
    }
    await page.keyboard.down("ControlLeft");
    await page.keyboard.press("KeyZ");
    await page.keyboard.up("ControlLeft");
    await noFaults();
    assert.equal(await disabled("#download-exe"), false, what + ": mended");
    if (!credit) assert.equal(await redDots(line, column), 0, what + ": unmarked");
  }
});

test("a faulty module shows the kit's message; the built-in music takes its place again", async () => {
  const module = path.join(outDir, "broken.hsc");
  fs.writeFileSync(module, Buffer.from([1, 2, 3]));
  await (await page.$("#music-file")).uploadFile(module);
  const found = await waitForFindings("the module's finding");
  assert.equal(found[0].where, "music");
  assert.match(found[0].message, /\S/);
  assert.equal(await disabled("#download-exe"), true);
  await page.click("#builtin-music");
  await noFaults();
  assert.match(await text("#music-name"), /built-in/);
});

test("benchmark: an input to its findings shown, and kit.make", async () => {
  // In the page: a character put into the picture and taken out again, by
  // turns, each time from the input event to the findings' change, and to
  // the frame that shows it.
  const input = await page.evaluate(async () => {
    const field = document.getElementById("picture-text");
    const findings = document.getElementById("findings");
    const original = field.value.slice(85, 86);
    const [toFindings, toFrame] = [[], []];
    for (let i = 0; i < 9; i++) {
      const from = performance.now();
      const changed = new Promise((resolve) => new MutationObserver((_, observer) => {
        observer.disconnect();
        toFindings.push(performance.now() - from);
        resolve();
      }).observe(findings, { childList: true }));
      if (i % 2 === 0) field.setRangeText("€", 85, 86);
      else field.setRangeText(original, 85, 86);
      field.dispatchEvent(new InputEvent("input", { inputType: "insertText" }));
      await changed;
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));
      toFrame.push(performance.now() - from);
    }
    const median = (times) => Math.round(times.sort((a, b) => a - b)[times.length >> 1] * 10) / 10;
    return { toFindings: median(toFindings), toFrame: median(toFrame) };
  });
  figures.inputToFindingsMs = input.toFindings;
  figures.inputToFrameMs = input.toFrame;
  // kit.make on the example's inputs, from a kit of the test's own.
  const picture = fs.readFileSync(path.join(kExample, "title_picture.txt"), "utf8");
  const credit = fs.readFileSync(path.join(kExample, "credit_line.txt"), "utf8").split(/\r?\n/)[0];
  const score = [...fs.readFileSync(path.join(kExample, "music.score"))];
  figures.makeMs = await page.evaluate(async (picture, credit, score) => {
    const kit = await loadIntroKit();
    const music = { name: "music.score", bytes: new Uint8Array(score) };
    const times = [];
    for (let i = 0; i < 5; i++) {
      const from = performance.now();
      const made = kit.make({ picture, credit, music });
      times.push(performance.now() - from);
      if (made.exe === null) throw new Error(JSON.stringify(made.findings));
    }
    times.sort((a, b) => a - b);
    return Math.round(times[2] * 10) / 10;
  }, picture, credit, score);
});

test("opened from disk, the make page says that it must be served", async () => {
  const fromDisk = await browser.newPage();
  await fromDisk.goto(pathToFileURL(path.join(webDir, "make.html")).href, { waitUntil: "load" });
  assert.equal(await fromDisk.$eval("#make", (element) => element.checkVisibility()), false);
  assert.match(await fromDisk.$eval("#served-only", (element) => element.checkVisibility() && element.innerText),
      /must be served[^]*make\.html/);
  await fromDisk.close();
});

test("nothing was requested from any address but 127.0.0.1", () => {
  assert.deepEqual(proxy.seen, []);
  assert.deepEqual(requestsElsewhere(requests, site.url), []);
  assert.ok(requests.some((url) => url.endsWith("/introkit.js")));
});

test("no script of the page threw an error", () => {
  assert.deepEqual(pageErrors, []);
});
