// Browser tests of the web page as a phone visitor, an embedding site and a
// visitor who opened the file from disk see it: headless Chromium with a
// touch screen of 390 x 844 (upright and on its side), the page in an
// <iframe> with ?embed=1, and index.html as a file:// address. Exits 77
// (skipped) when Chromium is not installed (QVN_CHROMIUM).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import {
  serve, startBrowser, newTestPage, waitFor, pageTestSetup,
  requestsElsewhere, statusText, waitForExitCode, waitForBars,
} from "./harness.mjs";

const { chromium, webDir, outDir } = pageTestSetup();

const kStartMs = 20000;
const kEndMs = 25000;
const kPhone = { width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 };
const kPhoneOnItsSide = { ...kPhone, width: 844, height: 390 };

let session, site, proxy, browser;
const requests = [];
const pageErrors = [];  // what the pages' scripts threw
const embeddingOrigins = [];  // the sites on 127.0.0.1 that embed the page

before(async () => {
  session = await startBrowser(chromium, webDir);
  ({ site, proxy, browser } = session);
});

after(async () => {
  await session?.close();
});

async function openPage(viewport, address = site.url) {
  const page = await newTestPage(browser, viewport, requests, pageErrors);
  await page.goto(address, { waitUntil: "load" });
  return page;
}

const box = (page, selector) => page.$eval(selector, (element) => {
  const { left, top, width, height } = element.getBoundingClientRect();
  return { left, top, width, height };
});

// Taps the middle of an element.
async function tap(page, selector) {
  const { left, top, width, height } = await box(page, selector);
  await page.touchscreen.tap(left + width / 2, top + height / 2);
}

test("on a phone a tap starts the intro, a tap on the picture ends the bars, and the run reaches exit code 0", async () => {
  const page = await openPage(kPhone);
  await waitFor("the ready line", 10000, async () => /^Ready/.test(await statusText(page)));
  assert.equal(await statusText(page), "Ready: tap the picture to start.");
  const picture = await box(page, "#picture");
  assert.ok(Math.abs(picture.width - kPhone.width) < 1, "the picture takes the width: " + JSON.stringify(picture));
  await page.screenshot({ path: path.join(outDir, "phone_ready.png") });

  await tap(page, "#start");
  await waitForBars(page, kStartMs);
  assert.match(await statusText(page), /^Running: a tap on the picture ends the raster bars/);
  await page.screenshot({ path: path.join(outDir, "phone_bars.png") });
  const tappedAt = Date.now();
  await tap(page, "#picture");
  assert.equal(await waitForExitCode(page, kEndMs), 0);
  assert.ok(Date.now() - tappedAt > 3000, "the closing animations ran");

  // After the end a tap runs it again; the on-screen Ctrl-C ends it early.
  await tap(page, "#start");
  await waitForBars(page, kStartMs);
  await tap(page, "#ctrl-c");
  assert.equal(await waitForExitCode(page, kEndMs), 255);
  await page.close();
});

test("on a phone on its side the picture fills the screen's height", async () => {
  const page = await openPage(kPhoneOnItsSide);
  const picture = await box(page, "#picture");
  assert.ok(Math.abs(picture.height - kPhoneOnItsSide.height) < 1 && picture.top >= 0 &&
      picture.width <= kPhoneOnItsSide.width, JSON.stringify(picture));
  await page.screenshot({ path: path.join(outDir, "phone_on_its_side.png") });
  await page.close();
});

test("?embed=1 in an <iframe> shows the picture and the start card only, and runs the intro", async () => {
  // Another site on 127.0.0.1 embeds the page.
  const hostDir = fs.mkdtempSync(path.join(os.tmpdir(), "qvn-embed-"));
  fs.writeFileSync(path.join(hostDir, "index.html"), `<!doctype html><body style="margin:0;background:#333">
      <iframe src="${site.url}?embed=1" width="720" height="400" style="border:0" allow="fullscreen"></iframe>`);
  const hostSite = await serve(hostDir);
  embeddingOrigins.push(new URL(hostSite.url).origin);
  const host = await openPage({ width: 800, height: 600 }, hostSite.url);
  const page = await waitFor("the frame", 10000, () => host.frames().find((frame) => frame.url().includes("embed=1")));
  await page.waitForSelector("#picture");
  await waitFor("the page in the frame", 10000, () => page.evaluate(() => document.readyState === "complete"));
  const shown = await page.evaluate(() => [...document.querySelectorAll("header, .status-line, .controls, .about")]
      .filter((element) => element.getClientRects().length > 0).map((element) => element.className || element.localName));
  assert.deepEqual(shown, []);
  const picture = await page.$eval("#picture", (element) => {
    const { width, height } = element.getBoundingClientRect();
    return { width, height };
  });
  assert.deepEqual(picture, { width: 720, height: 400 });
  assert.equal(await page.$eval("#start", (element) => element.hidden), false);
  await host.screenshot({ path: path.join(outDir, "embedded.png") });
  await page.click("#start");
  await waitForBars(page, kStartMs);
  await host.keyboard.press("Space");
  assert.equal(await waitForExitCode(page, kEndMs), 0);
  await host.close();
  hostSite.server.close();
  fs.rmSync(hostDir, { recursive: true, force: true });
});

test("opened from disk, the page says that it must be served, and how", async () => {
  const page = await openPage({ width: 1000, height: 700 }, pathToFileURL(path.join(webDir, "index.html")).href);
  assert.equal(await page.$eval("#player", (element) => element.checkVisibility()), false);
  const message = await page.$eval("#served-only", (element) => element.checkVisibility() && element.innerText);
  assert.match(message, /must be served/);
  assert.match(message, /tools\/web\.sh/);
  assert.match(message, /static web server/);
  await page.screenshot({ path: path.join(outDir, "from_disk.png") });
  await page.close();
});

test("nothing was requested from any address but 127.0.0.1", () => {
  assert.deepEqual(proxy.seen, []);
  const own = requests.filter((url) => !url.startsWith("file:") &&
      !embeddingOrigins.some((origin) => url.startsWith(origin + "/")));
  assert.deepEqual(requestsElsewhere(own, site.url), []);
});

test("no script of the page threw an error", () => {
  assert.deepEqual(pageErrors, []);
});
