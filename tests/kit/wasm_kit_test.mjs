// The kit in WebAssembly (introkit.js through web/kit.js, as the page loads
// them from the assembled page folder) against introkit make: the same EXE
// byte for byte for the built-in inputs, the example and a module file, and
// the same findings at the same places for bad inputs, and the release
// archive as introkit make --zip writes it. Prints the .wasm's size and the
// time of a check and of a make (medians) as a benchmark line.
// Exits 77 (skipped) where the build made no introkit.js (no emscripten).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";

const webDir = process.env.QVN_WEB_DIR;
const releases = process.env.QVN_KIT_RELEASES_DIR;
const introkit = process.env.QVN_INTROKIT;
const source = process.env.QVN_SOURCE_DIR;
const introExe = process.env.QVN_INTRO_EXE;
const kitScript = path.join(webDir, "introkit.js");
if (!fs.existsSync(kitScript)) {
  console.log(`# skipped: ${kitScript} is not built (the dos build makes it where emscripten is installed)`);
  process.exit(77);
}

const kit = await createRequire(import.meta.url)(path.join(webDir, "kit.js")).loadIntroKit();
const examplePath = (name) => path.join(source, "examples", name);
const text = (file) => fs.readFileSync(file, "utf8");
const bytes = (file) => new Uint8Array(fs.readFileSync(file));
const exampleInputs = () => ({
  picture: text(examplePath("title_picture.txt")),
  credit: text(examplePath("credit_line.txt")),
  music: { name: "music.score", bytes: bytes(examplePath("music.score")) },
});

function assertSameBytes(made, file) {
  assert.ok(made, "no EXE made");
  assert.ok(Buffer.from(made).equals(fs.readFileSync(file)), `the EXE differs from ${file}`);
}

test("the built-in inputs give the build's INTRO.EXE", () => {
  const made = kit.make({});
  assert.deepEqual(made.findings, []);
  assertSameBytes(made.exe, introExe);
  assert.ok(made.memoryBytes > made.exe.length);
  // Given as text, the built-in inputs make the same EXE.
  const { picture, credit } = kit.builtIn;
  assertSameBytes(kit.make({ picture, credit }).exe, introExe);
});

test("the example and a module file give what introkit make wrote for them", () => {
  assertSameBytes(kit.make(exampleInputs()).exe, path.join(releases, "example/INTRO.EXE"));
  // The 50-pattern module of the kit's tests, a .hsc file (its name in capitals).
  const fifty = path.join(releases, "fifty");
  assertSameBytes(kit.make({ music: { name: "FIFTY.HSC", bytes: bytes(path.join(fifty, "fifty.hsc")) } }).exe,
    path.join(fifty, "INTRO.EXE"));
});

// A finding as introkit prints it for the file it came from.
const printed = (file, f) => (f.line > 0 ? `${file}:${f.line}:${f.column}: ${f.message}` : `${file}: ${f.message}`);

test("bad inputs give introkit make's findings, at the same lines and columns", (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "wasm_kit_"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const picture = text(examplePath("title_picture.txt")).split("\n");
  const faulty = [...picture];
  faulty[2] = `${picture[2].slice(0, 4)}€${picture[2].slice(5)}`;  // line 3, column 5
  const unseen = [...picture];
  unseen[23] = "▄".repeat(3);  // row 24: the bars never light it
  const module = bytes(path.join(releases, "fifty/fifty.hsc")).slice(0, 2000);  // patterns cut short
  const cases = [
    { input: "picture", option: "--picture", file: "picture.txt", content: faulty.join("\n") },
    { input: "picture", option: "--picture", file: "unseen.txt", content: unseen.join("\n") },
    { input: "credit", option: "--credit-file", file: "credit.txt", content: `${"x".repeat(78)}\u0007é€\n` },
    { input: "music", option: "--music", file: "music.score", content: "instrument 1\n  bogus 3\n" },
    { input: "music", option: "--music", file: "cut.hsc", content: module },
  ];
  for (const c of cases) {
    const file = path.join(dir, c.file);
    fs.writeFileSync(file, c.content);
    const inputs = c.input === "music"
      ? { music: { name: c.file, bytes: bytes(file) } }
      : { [c.input]: c.content };
    const made = kit.make(inputs);
    assert.equal(made.exe, null, c.file);
    assert.ok(made.findings.length > 0, c.file);
    assert.ok(made.findings.every((f) => f.input === c.input), c.file);
    const check = c.input === "picture" ? kit.checkPicture(c.content)
      : c.input === "credit" ? kit.checkCredit(c.content) : kit.checkMusic(c.file, bytes(file));
    assert.deepEqual(check, made.findings, `${c.file}: the check and the make find the same`);

    let err = "";
    try {
      execFileSync(introkit, ["make", c.option, file, "-o", path.join(dir, "out")], { stdio: "pipe" });
    } catch (e) {
      err = e.stderr.toString();
    }
    const lines = err.split("\n").filter((line) => line.startsWith(file));
    assert.deepEqual(made.findings.map((f) => printed(file, f)), lines, c.file);
  }
});

// The local time a ZIP's first entry is dated with (DOS form, even seconds).
function zipTime(zip) {
  const time = zip.readUInt16LE(10);
  const date = zip.readUInt16LE(12);
  return new Date((date >> 9) + 1980, ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
}

test("the release archive is introkit make --zip's, byte for byte", (t) => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "wasm_kit_zip_"));
  t.after(() => fs.rmSync(dir, { recursive: true, force: true }));
  const nfo = path.join(dir, "QVN96.NFO");
  fs.writeFileSync(nfo, "A release of the example.\r\n");
  const diz = path.join(dir, "file_id.txt");
  fs.writeFileSync(diz, "QVN96 example intro\nfor DOS, with music\n");
  const example = exampleInputs();
  const exe = kit.make(example).exe;
  for (const withDiz of [false, true]) {
    const out = path.join(dir, `out${withDiz}`);
    execFileSync(introkit, ["make", "--picture", examplePath("title_picture.txt"), "--credit-file",
      examplePath("credit_line.txt"), "--music", examplePath("music.score"), "--zip", "--nfo", nfo,
      ...(withDiz ? ["--diz", diz] : []), "-o", out], { stdio: "pipe" });
    const zip = fs.readFileSync(path.join(out, "INTRO.ZIP"));
    const made = kit.archive({ exe, credit: example.credit, diz: withDiz ? text(diz) : undefined,
      nfo: { name: "QVN96.NFO", bytes: bytes(nfo) }, when: zipTime(zip) });
    assert.ok(Buffer.from(made).equals(zip), `with${withDiz ? "" : "out"} --diz`);
  }
  // A fault is thrown, with the findings.
  assert.throws(() => kit.archive({ exe, diz: "line\n".repeat(11) }),
    (e) => e.findings.length > 0 && e.findings.every((f) => f.input === "diz") && /^diz:\d+:\d+: /.test(e.message));
});

test("the glyphs as the VGA draws them and the code page 437 text", () => {
  assert.equal(kit.glyphs.length, 256 * 16);
  const rows = (code) => [...kit.glyphs.subarray(code * 16, code * 16 + 16)];
  // The full block, a line-drawing character: every row lit, the ninth dot too.
  assert.deepEqual(rows(0xdb), Array(16).fill(0x1ff));
  // The dark shade lies outside them: its ninth dot is blank where its eighth is lit.
  assert.ok(rows(0xb2).some((dots) => dots & 2) && rows(0xb2).every((dots) => (dots & 1) === 0), rows(0xb2).join(","));
  assert.deepEqual([...kit.toCp437("Aé█")], [0x41, 0x82, 0xdb]);
  assert.equal(kit.toCp437("€"), null);
  assert.equal(kit.builtIn.musicName, "music.score");
});

function median(runs, work) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const start = process.hrtime.bigint();
    work();
    times.push(Number(process.hrtime.bigint() - start) / 1e6);
  }
  return times.sort((a, b) => a - b)[Math.floor(runs / 2)];
}

test("benchmark: the .wasm's size, a check's and a make's time", () => {
  const script = fs.readFileSync(kitScript, "latin1");
  const embedded = /data:application\/octet-stream;base64,([A-Za-z0-9+/=]+)/.exec(script);
  assert.ok(embedded, "no WebAssembly inside introkit.js");
  const wasmBytes = Buffer.from(embedded[1], "base64").length;
  const inputs = exampleInputs();
  const check = median(9, () => kit.checkPicture(inputs.picture));
  const make = median(5, () => kit.make(inputs));
  const fifty = { music: { name: "fifty.hsc", bytes: bytes(path.join(releases, "fifty/fifty.hsc")) } };
  const makeFifty = median(3, () => kit.make(fifty));
  console.log(`# kit in WebAssembly: .wasm ${wasmBytes} bytes (introkit.js ${script.length}); ` +
    `check of the example's picture ${check.toFixed(1)} ms, make of its EXE ${make.toFixed(1)} ms, ` +
    `of the 50-pattern module's ${makeFifty.toFixed(0)} ms (medians)`);
  assert.ok(wasmBytes < 300 * 1024, `${wasmBytes} bytes`);
});
