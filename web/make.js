// The make page: the visitor's picture, credit line and music, checked by
// the kit (kit.js over the WebAssembly build of introkit) as they are typed,
// made into INTRO.EXE, run in the player beside (intro.js, through
// window.qvn96Player) and downloaded with its release archive.
//
// The picture is edited in a textarea laid over a canvas: the textarea holds
// the text (typing, pasting, undo and selection are the browser's own) and
// is transparent; the canvas shows the text as the VGA does, 9 x 16 dots a
// cell from the kit's font, with the caret, the selection and the cells of
// the findings. Pointer and vertical keys are placed by cell here, since
// the textarea's own font does not keep to the cells.
(() => {
  "use strict";

  const kColumns = 80;
  const kRows = 25;
  const kCellWidth = 9;
  const kCellHeight = 16;
  // Rows and columns beyond the screen drawn, so that a finding there shows.
  const kMostRows = 40;
  const kMostColumns = 100;
  // Pixel words (little-endian RGBA: red in the low byte).
  const kText = 0xffaaaaaa;
  const kBlack = 0xff000000;
  const kSelected = 0xffaa0000;     // the selection: on blue
  const kFault = 0xff0000aa;        // a finding's cell: on red
  const kOffScreen = 0xff201010;    // beyond the 80 x 25 cells
  const kUnknownCode = 0x3f;        // "?" for a character the font does not have
  const kInputNames = { picture: "picture", credit: "credit line", music: "music" };

  const $ = (id) => document.getElementById(id);
  // Opened from disk, intro.js shows why the page must be served.
  if (location.protocol === "file:") {
    $("make").hidden = true;
    return;
  }

  const view = $("picture-view");
  const viewContext = view.getContext("2d", { alpha: false });
  const pictureText = $("picture-text");
  const editor = $("editor");
  const place = $("picture-place");
  const modeButton = $("picture-mode");
  const creditField = $("credit");
  const musicFile = $("music-file");
  const builtInMusicButton = $("builtin-music");
  const builtInPictureButton = $("builtin-picture");
  const musicName = $("music-name");
  const summary = $("findings-summary");
  const findingsList = $("findings");
  const runButton = $("run");
  const exeButton = $("download-exe");
  const zipButton = $("download-zip");
  const exeSize = $("exe-size");
  const dizText = $("diz");
  const nfoFile = $("nfo-file");
  const noNfoButton = $("no-nfo");
  const nfoName = $("nfo-name");
  const archiveBox = $("archive");
  const archiveFaults = $("archive-faults");
  const cursor = document.createElement("div");
  cursor.className = "cursor";
  editor.append(cursor);

  let kit = null;
  let music = null;        // { name, bytes } of the chosen file, or null: the built-in music
  let nfo = null;          // { name, bytes }, or null
  let overwrite = false;
  let findings = { picture: [], credit: [], music: [] };
  let checkRequested = false;
  let drawRequested = false;
  let inserting = false;   // an insertion of this script's in progress
  let image = null;        // the picture's pixels, and as words
  let words = null;
  let rowsDrawn = [];      // by row: what it shows now (its text, selection and findings)
  const codes = new Map(); // character -> code page 437 byte, or null

  function fail(message) {
    summary.textContent = message;
    summary.classList.add("bad");
  }

  function codeOf(character) {
    let code = codes.get(character);
    if (code === undefined) {
      const bytes = kit.toCp437(character);
      code = bytes !== null && bytes.length === 1 ? bytes[0] : null;
      codes.set(character, code);
    }
    return code;
  }

  // The picture's lines as the kit splits them: a last line break ends the
  // last line rather than starting another.
  function pictureLines(text) {
    const lines = text.split("\n");
    if (lines.length > 1 && lines[lines.length - 1] === "") lines.pop();
    return lines.map((line) => Array.from(line));
  }

  // A place in the text (UTF-16 offset) as a 1-based line and column of
  // characters, and back; a column past the end of its line is its end.
  function placeOf(text, offset) {
    const before = text.slice(0, offset);
    const lineStart = before.lastIndexOf("\n") + 1;
    const line = before.split("\n").length;
    return { line, column: Array.from(text.slice(lineStart, offset)).length + 1 };
  }

  function offsetOf(text, line, column) {
    let start = 0;
    for (let i = 1; i < line; i++) {
      const next = text.indexOf("\n", start);
      if (next < 0) return text.length;
      start = next + 1;
    }
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    const characters = Array.from(text.slice(start, end));
    return start + characters.slice(0, Math.max(0, column - 1)).join("").length;
  }

  function faultCells() {
    const cells = new Set();
    for (const finding of findings.picture) cells.add(finding.line + "," + finding.column);
    return cells;
  }

  function requestDraw() {
    if (drawRequested) return;
    drawRequested = true;
    requestAnimationFrame(() => {
      drawRequested = false;
      draw();
    });
  }

  function draw() {
    const text = pictureText.value;
    const lines = pictureLines(text);
    const rows = Math.min(kMostRows, Math.max(kRows, lines.length));
    const columns = Math.min(kMostColumns, Math.max(kColumns, ...lines.map((line) => line.length)));
    const width = columns * kCellWidth;
    const height = rows * kCellHeight;
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
      editor.style.width = width + "px";
      pictureText.style.width = width + "px";
      pictureText.style.height = height + "px";
    }
    if (image === null || image.width !== width || image.height !== height) {
      image = viewContext.createImageData(width, height);
      words = new Uint32Array(image.data.buffer);
      rowsDrawn = [];
    }
    const faults = faultCells();
    const from = placeOf(text, pictureText.selectionStart);
    const to = placeOf(text, pictureText.selectionEnd);
    // The selected columns of a row: [first, end).
    const selectedIn = (row) => row < from.line || row > to.line ? [0, 0] :
      [row === from.line ? from.column : 1, row === to.line ? to.column : columns + 1];
    // Only the rows whose text, selection or findings changed are drawn anew
    // (typing changes one).
    let firstChanged = rows + 1;
    let lastChanged = 0;
    for (let row = 1; row <= rows; row++) {
      const line = lines[row - 1] ?? [];
      const [selectedFrom, selectedTo] = selectedIn(row);
      const rowFaults = findings.picture.filter((finding) => finding.line === row).map((finding) => finding.column);
      const drawn = line.join("") + "\n" + selectedFrom + "," + selectedTo + "\n" + rowFaults.join(",");
      if (rowsDrawn[row] === drawn) continue;
      rowsDrawn[row] = drawn;
      firstChanged = Math.min(firstChanged, row);
      lastChanged = row;
      for (let column = 1; column <= columns; column++) {
        const character = line[column - 1];
        let code = character === undefined ? 0x20 : codeOf(character);
        let background = row > kRows || column > kColumns ? kOffScreen : kBlack;
        if (code === null) {
          code = kUnknownCode;
          background = kFault;
        }
        if (faults.has(row + "," + column)) background = kFault;
        if (column >= selectedFrom && column < selectedTo) background = kSelected;
        drawCell(words, width, (row - 1) * kCellHeight, (column - 1) * kCellWidth, code, kText, background);
      }
    }
    if (lastChanged > 0) {
      const top = (firstChanged - 1) * kCellHeight;
      viewContext.putImageData(image, 0, 0, 0, top, width, lastChanged * kCellHeight - top);
    }
    placeCursor(from, to);
  }

  function drawCell(words, width, top, left, code, foreground, background) {
    for (let y = 0; y < kCellHeight; y++) {
      const dots = kit.glyphs[code * kCellHeight + y];
      let at = (top + y) * width + left;
      for (let bit = 1 << (kCellWidth - 1); bit !== 0; bit >>= 1) words[at++] = dots & bit ? foreground : background;
    }
  }

  // The caret: the VGA's underline cursor in its cell, or a whole block in
  // overwrite mode; hidden while a selection is shown.
  function placeCursor(from, to) {
    const caret = pictureText.selectionDirection === "backward" ? from : to;
    cursor.hidden = from.line !== to.line || from.column !== to.column;
    cursor.style.left = (caret.column - 1) * kCellWidth + "px";
    cursor.style.top = (caret.line - 1) * kCellHeight + "px";
    cursor.classList.toggle("block", overwrite);
    const here = findings.picture.find((finding) => finding.line === caret.line && finding.column === caret.column);
    place.textContent = `line ${caret.line}, column ${caret.column}` + (here ? ": " + here.message : "");
  }

  // The cell under a pointer event, as a place in the text.
  function offsetAt(event) {
    const box = view.getBoundingClientRect();
    const column = Math.max(1, Math.floor((event.clientX - box.left) / kCellWidth) + 1);
    const line = Math.max(1, Math.floor((event.clientY - box.top) / kCellHeight) + 1);
    return offsetOf(pictureText.value, line, column);
  }

  let dragFrom = null;
  pictureText.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    event.preventDefault();
    pictureText.focus({ preventScroll: true });
    const offset = offsetAt(event);
    if (event.shiftKey) {
      const anchor = pictureText.selectionDirection === "backward" ? pictureText.selectionEnd : pictureText.selectionStart;
      select(anchor, offset);
    } else {
      select(offset, offset);
    }
    dragFrom = event.shiftKey ? null : offset;
    pictureText.setPointerCapture(event.pointerId);
  });
  pictureText.addEventListener("pointermove", (event) => {
    if (dragFrom !== null && event.buttons & 1) select(dragFrom, offsetAt(event));
  });
  pictureText.addEventListener("pointerup", () => {
    dragFrom = null;
  });

  function select(anchor, focus) {
    if (focus >= anchor) pictureText.setSelectionRange(anchor, focus, "forward");
    else pictureText.setSelectionRange(focus, anchor, "backward");
    requestDraw();
  }

  function setOverwrite(on) {
    overwrite = on;
    modeButton.setAttribute("aria-pressed", String(on));
    requestDraw();
  }
  modeButton.addEventListener("click", () => {
    setOverwrite(!overwrite);
    pictureText.focus({ preventScroll: true });
  });

  // Up and down keep the column in characters; Insert switches the mode.
  pictureText.addEventListener("keydown", (event) => {
    if (event.altKey || event.ctrlKey || event.metaKey) return;
    if (event.key === "Insert") {
      event.preventDefault();
      setOverwrite(!overwrite);
      return;
    }
    if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
    event.preventDefault();
    const text = pictureText.value;
    const backward = pictureText.selectionDirection === "backward";
    const focus = backward ? pictureText.selectionStart : pictureText.selectionEnd;
    const anchor = backward ? pictureText.selectionEnd : pictureText.selectionStart;
    const here = placeOf(text, focus);
    const line = Math.max(1, here.line + (event.key === "ArrowUp" ? -1 : 1));
    const lineCount = text.split("\n").length;
    const target = line > lineCount ? text.length : offsetOf(text, line, here.column);
    select(event.shiftKey ? anchor : target, target);
  });

  // Overwrite mode: a typed character replaces the one under the caret
  // (not the line's end).
  pictureText.addEventListener("beforeinput", (event) => {
    if (!overwrite || inserting || event.inputType !== "insertText" || event.data === null) return;
    const start = pictureText.selectionStart;
    if (start !== pictureText.selectionEnd) return;
    const text = pictureText.value;
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    const replaced = Array.from(text.slice(start, end)).slice(0, Array.from(event.data).length).join("");
    if (replaced === "") return;
    event.preventDefault();
    pictureText.setSelectionRange(start, start + replaced.length);
    insertText(pictureText, event.data);
  });

  // Through the browser's editing, so that undo takes it back.
  function insertText(field, text) {
    inserting = true;
    try {
      field.focus({ preventScroll: true });
      if (!document.execCommand("insertText", false, text)) {
        field.setRangeText(text, field.selectionStart, field.selectionEnd, "end");
        field.dispatchEvent(new Event("input"));
      }
    } finally {
      inserting = false;
    }
  }

  // The checks run once for the inputs of one task (a paste is one, each
  // key one), right after them, and the picture is drawn at the next frame:
  // the findings show with the frame that shows the change.
  function requestCheck() {
    if (checkRequested) return;
    checkRequested = true;
    queueMicrotask(() => {
      checkRequested = false;
      findings.picture = kit.checkPicture(pictureText.value);
      findings.credit = kit.checkCredit(creditField.value);
      showFindings();
      requestDraw();
    });
  }

  function showFindings() {
    const all = [...findings.picture, ...findings.credit, ...findings.music];
    findingsList.replaceChildren(...all.map((finding) => {
      const item = document.createElement("li");
      item.className = "finding";
      const where = document.createElement(finding.line > 0 && finding.input !== "music" ? "button" : "span");
      where.className = "where";
      where.textContent = kInputNames[finding.input] +
          (finding.line > 0 ? ` ${finding.line}:${finding.column}` : "");
      if (where.localName === "button") {
        where.type = "button";
        where.title = "Go there";
        where.addEventListener("click", () => goTo(finding));
      }
      item.append(where, " " + finding.message);
      return item;
    }));
    const count = all.length;
    summary.classList.toggle("bad", count > 0);
    summary.textContent = count === 0 ? "No faults: your intro is ready to run and to download." :
      `${count} ${count === 1 ? "fault" : "faults"}: Run and Download wait until ${count === 1 ? "it is" : "they are"} mended.`;
    runButton.disabled = count > 0;
    exeButton.disabled = count > 0;
    zipButton.disabled = count > 0 || typeof kit.archive !== "function";
    if (count > 0) exeSize.textContent = "";
  }

  function goTo(finding) {
    if (finding.input === "picture") {
      const offset = offsetOf(pictureText.value, finding.line, finding.column);
      pictureText.focus({ preventScroll: true });
      select(offset, offset);
      editor.scrollIntoView({ block: "nearest" });
    } else if (finding.input === "credit") {
      creditField.focus();
      const offset = Array.from(creditField.value).slice(0, finding.column - 1).join("").length;
      creditField.setSelectionRange(offset, offset);
    }
  }

  // INTRO.EXE from the inputs as they are now; null, with the findings
  // shown, when they do not make one.
  function make() {
    let result;
    try {
      result = kit.make({ picture: pictureText.value, credit: creditField.value, music: music ?? undefined });
    } catch (error) {
      fail("The kit could not make INTRO.EXE: " + error.message);
      return null;
    }
    if (result.exe === null) {
      for (const input of Object.keys(findings)) findings[input] = result.findings.filter((f) => f.input === input);
      showFindings();
      draw();
      return null;
    }
    exeSize.textContent = "INTRO.EXE: " + (result.exe.length / 1024).toFixed(1) + " KB";
    return result.exe;
  }

  function save(bytes, name, type) {
    window.qvn96Player.download(new Blob([bytes], { type }), name);
  }

  function readFile(input) {
    const file = input.files[0];
    if (file === undefined) return Promise.resolve(null);
    return file.arrayBuffer().then((buffer) => ({ name: file.name, bytes: new Uint8Array(buffer) }));
  }

  function setMusic(chosen) {
    music = chosen;
    findings.music = chosen === null ? [] : kit.checkMusic(chosen.name, chosen.bytes);
    musicName.textContent = chosen === null ? "built-in music (" + kit.builtIn.musicName + ")" : chosen.name;
    builtInMusicButton.disabled = chosen === null;
    showFindings();
  }

  function start(loaded) {
    kit = loaded;
    pictureText.value = kit.builtIn.picture;
    creditField.value = kit.builtIn.credit;
    for (const control of [pictureText, creditField, musicFile]) control.disabled = false;
    pictureText.setSelectionRange(0, 0);
    setMusic(null);

    pictureText.addEventListener("input", requestCheck);
    for (const type of ["select", "selectionchange", "focus", "blur"]) {
      pictureText.addEventListener(type, requestDraw);
    }
    document.addEventListener("selectionchange", () => {
      if (document.activeElement === pictureText) requestDraw();
    });
    pictureText.addEventListener("focus", () => editor.classList.add("focused"));
    pictureText.addEventListener("blur", () => editor.classList.remove("focused"));
    creditField.addEventListener("input", requestCheck);
    builtInPictureButton.addEventListener("click", () => {
      pictureText.focus({ preventScroll: true });
      pictureText.select();
      insertText(pictureText, kit.builtIn.picture);
      pictureText.setSelectionRange(0, 0);
      requestCheck();
    });
    musicFile.addEventListener("change", () => {
      readFile(musicFile).then((chosen) => {
        if (chosen !== null) setMusic(chosen);
      }, (error) => fail("The music file could not be read: " + error.message));
    });
    builtInMusicButton.addEventListener("click", () => {
      musicFile.value = "";
      setMusic(null);
    });
    nfoFile.addEventListener("change", () => {
      readFile(nfoFile).then((chosen) => {
        nfo = chosen;
        nfoName.textContent = chosen === null ? "" : chosen.name;
        noNfoButton.disabled = chosen === null;
      }, (error) => fail("The nfo file could not be read: " + error.message));
    });
    for (const control of [dizText, nfoFile, noNfoButton]) {
      control.addEventListener(control === dizText ? "input" : control === nfoFile ? "change" : "click", () => {
        archiveFaults.hidden = true;
      });
    }
    noNfoButton.addEventListener("click", () => {
      nfoFile.value = "";
      nfo = null;
      nfoName.textContent = "";
      noNfoButton.disabled = true;
    });

    runButton.addEventListener("click", () => {
      const exe = make();
      if (exe === null) return;
      window.qvn96Player.run(exe);
      $("player").scrollIntoView({ block: "nearest" });
    });
    exeButton.addEventListener("click", () => {
      const exe = make();
      if (exe !== null) save(exe, "INTRO.EXE", "application/octet-stream");
    });
    zipButton.addEventListener("click", () => {
      const exe = make();
      if (exe === null) return;
      const diz = dizText.value.trim() === "" ? undefined : dizText.value;
      let archive;
      try {
        archive = kit.archive({ exe, credit: creditField.value, diz, nfo: nfo ?? undefined });
      } catch (error) {
        // The archive's own faults (FILE_ID.DIZ's, the nfo file's), shown
        // until either changes.
        archiveFaults.textContent = "INTRO.ZIP not made: " + error.message;
        archiveFaults.hidden = false;
        archiveBox.open = true;
        return;
      }
      archiveFaults.hidden = true;
      save(archive, "INTRO.ZIP", "application/zip");
    });
    if (typeof kit.archive !== "function") zipButton.title = "This build's kit makes no release archive yet";
    // A start gesture on the player's picture runs the inputs as they are.
    window.qvn96Player.setProgram(() => {
      const exe = make();
      if (exe === null) throw new Error("the checks found faults in your inputs: mend them first");
      return exe;
    });

    requestCheck();
  }

  if (typeof loadIntroKit !== "function") {
    fail("The kit is missing from this page (introkit.js and kit.js come with the build).");
    return;
  }
  loadIntroKit().then(start, (error) => fail("The kit could not load: " + error.message));
})();
