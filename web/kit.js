// The kit in the browser: a wrapper over introkit.js, the kit's own C++
// compiled to WebAssembly (tools/kit/wasm). It only moves text and bytes in
// and out; every check, the packer and the EXE writer are the kit's.
// Loaded after introkit.js (a <script> tag, or require under Node):
//   const kit = await loadIntroKit();
(function () {
  "use strict";

  async function loadIntroKit() {
    // A <script> tag defines it; under Node it is the module beside this one.
    let createIntroKit = globalThis.createIntroKit;
    if (typeof createIntroKit !== "function" && typeof require === "function") createIntroKit = require("./introkit.js");
    if (typeof createIntroKit !== "function") throw new Error("introkit.js is not loaded");
    const wasm = await createIntroKit();
    const encoder = new TextEncoder();
    const decoder = new TextDecoder();

    // Bytes copied into the kit's memory for one call, then freed.
    function withBytes(list, call) {
      const pointers = list.map((bytes) => {
        if (bytes === null) return 0;
        const at = wasm._malloc(Math.max(bytes.length, 1));
        wasm.HEAPU8.set(bytes, at);
        return at;
      });
      try {
        return call(...pointers);
      } finally {
        for (const at of pointers) if (at) wasm._free(at);
      }
    }
    const utf8 = (text) => encoder.encode(String(text));
    // The call's answer: JSON text at the pointer it returns.
    const answer = (at) => JSON.parse(decoder.decode(wasm.HEAPU8.subarray(at, at + wasm._kit_answer_size())));
    const bytesAt = (at, size) => wasm.HEAPU8.slice(at, at + size);
    const made = () => bytesAt(wasm._kit_made(), wasm._kit_made_size());
    const fileBytes = (bytes) => (bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes));
    // An input left out (null) is passed with a size of -1.
    const size = (bytes) => (bytes === null ? -1 : bytes.length);

    const builtIn = Object.freeze(answer(wasm._kit_built_in()));
    // The glyphs as the VGA draws them: 16 rows a character, each row's nine
    // dots in the low bits of a word, the leftmost in bit 8.
    const glyphs = new Uint16Array(bytesAt(wasm._kit_glyphs(), 2 * wasm._kit_glyphs_count()).buffer);

    function checkPicture(text) {
      const bytes = utf8(text);
      return withBytes([bytes], (at) => answer(wasm._kit_check_picture(at, bytes.length)));
    }
    function checkCredit(text) {
      const bytes = utf8(text);
      return withBytes([bytes], (at) => answer(wasm._kit_check_credit(at, bytes.length)));
    }
    function checkMusic(name, bytes) {
      const nameBytes = utf8(name);
      const file = fileBytes(bytes);
      return withBytes([nameBytes, file], (nameAt, fileAt) =>
        answer(wasm._kit_check_music(nameAt, nameBytes.length, fileAt, file.length)));
    }
    // Each input left out (undefined) is the built-in one.
    function make({ picture, credit, music } = {}) {
      const pictureBytes = picture === undefined ? null : utf8(picture);
      const creditBytes = credit === undefined ? null : utf8(credit);
      const nameBytes = music === undefined ? null : utf8(music.name);
      const file = music === undefined ? null : fileBytes(music.bytes);
      return withBytes([pictureBytes, creditBytes, nameBytes, file], (pictureAt, creditAt, nameAt, fileAt) => {
        const result = answer(wasm._kit_make(pictureAt, size(pictureBytes), creditAt, size(creditBytes), nameAt,
          nameBytes === null ? 0 : nameBytes.length, fileAt, size(file)));
        return { exe: result.findings.length === 0 ? made() : null, memoryBytes: result.memoryBytes,
          findings: result.findings };
      });
    }
    // The release archive of an EXE; its entries dated `when` (a Date; by
    // default now), local time as DOS keeps it. Faults are thrown: an Error
    // whose message names each, with `findings` beside it.
    function archive({ exe, credit, diz, nfo, when = new Date() } = {}) {
      const exeBytes = fileBytes(exe);
      const creditBytes = credit === undefined ? null : utf8(credit);
      const dizBytes = diz === undefined ? null : utf8(diz);
      const nameBytes = nfo === undefined ? null : utf8(nfo.name);
      const file = nfo === undefined ? null : fileBytes(nfo.bytes);
      return withBytes([exeBytes, creditBytes, dizBytes, nameBytes, file], (exeAt, creditAt, dizAt, nameAt, fileAt) => {
        const { findings } = answer(wasm._kit_archive(exeAt, exeBytes.length, creditAt, size(creditBytes), dizAt,
          size(dizBytes), nameAt, nameBytes === null ? 0 : nameBytes.length, fileAt, size(file), when.getFullYear(),
          when.getMonth() + 1, when.getDate(), when.getHours(), when.getMinutes(), when.getSeconds()));
        if (findings.length === 0) return made();
        const error = new Error(findings.map((f) => (f.line > 0 ? `${f.input}:${f.line}:${f.column}: ` : `${f.input}: `) +
          f.message).join("\n"));
        error.findings = findings;
        throw error;
      });
    }
    function toCp437(text) {
      const bytes = utf8(text);
      return withBytes([bytes], (at) => (wasm._kit_to_cp437(at, bytes.length) ? made() : null));
    }

    return Object.freeze({ builtIn, checkPicture, checkCredit, checkMusic, make, archive, glyphs, toCp437 });
  }

  globalThis.loadIntroKit = loadIntroKit;
  if (typeof module === "object" && module.exports) module.exports.loadIntroKit = loadIntroKit;
})();
