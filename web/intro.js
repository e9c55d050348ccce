// Runs INTRO.EXE in the DOS emulator compiled to WebAssembly: the picture on a
// canvas, the sound through the emulator's audio worklet, keys from the
// focused picture to DOS, and the exit code from the DOS output.
//
// Everything stays inside this closure: the emulator library puts short global
// names on the page.
(() => {
  "use strict";

  // The emulator's key codes (GLFW numbering) by KeyboardEvent.code.
  const kKeyCodes = (() => {
    const codes = {
      Space: 32, Quote: 39, Comma: 44, Minus: 45, Period: 46, Slash: 47,
      Semicolon: 59, Equal: 61, BracketLeft: 91, Backslash: 92, BracketRight: 93,
      Backquote: 96, IntlBackslash: 92,
      Escape: 256, Enter: 257, Tab: 258, Backspace: 259, Insert: 260, Delete: 261,
      ArrowRight: 262, ArrowLeft: 263, ArrowDown: 264, ArrowUp: 265,
      PageUp: 266, PageDown: 267, Home: 268, End: 269,
      CapsLock: 280, ScrollLock: 281, NumLock: 282, PrintScreen: 283, Pause: 284,
      NumpadDecimal: 330, NumpadDivide: 331, NumpadMultiply: 332,
      NumpadSubtract: 333, NumpadAdd: 334, NumpadEnter: 335,
      ShiftLeft: 340, ControlLeft: 341, AltLeft: 342,
      ShiftRight: 344, ControlRight: 345, AltRight: 346,
    };
    for (let i = 0; i < 10; i++) {
      codes["Digit" + i] = 48 + i;
      codes["Numpad" + i] = 320 + i;
    }
    for (let i = 0; i < 26; i++) codes["Key" + String.fromCharCode(65 + i)] = 65 + i;
    for (let i = 1; i <= 12; i++) codes["F" + i] = 289 + i;
    return codes;
  })();
  // Passed to DOS but left to the browser as well: reload, full screen, tools.
  const kBrowserKeys = new Set(["F5", "F11", "F12"]);
  // The line that EXITCODE.BAT prints after INTRO.EXE, once it is whole
  // (the DOS output comes in pieces).
  const kExitLine = /(?:^|\n)exit code (\d+)\r?\n/;
  const kStartTimeoutMs = 30000;

  const screen = document.getElementById("screen");
  // The emulator's frame as it gives it, and the picture shown: the frame
  // enlarged sharply by a whole number, which the browser then scales
  // smoothly to the box by what remains (as the window front end does).
  const frame = document.getElementById("frame");
  const frameContext = frame.getContext("2d", { alpha: false });
  const picture = document.getElementById("picture");
  const pictureContext = picture.getContext("2d", { alpha: false });
  const startButton = document.getElementById("start");
  const againButton = document.getElementById("again");
  const aspectBox = document.getElementById("aspect");
  const status = document.getElementById("status");

  emulators.pathPrefix = "emulators/";

  // The files that make up drive C: and the configuration, fetched once,
  // before the first start.
  const filesReady = Promise.all(
    ["INTRO.EXE", "EXITCODE.BAT", "dosbox.conf"].map((name) => fetchBytes(name)));

  let run = null;          // the run in progress: { ci } once the emulator runs; or null
  let state = "waiting";   // waiting (for the start gesture), starting, running, ended
  let frameImage = null;   // ImageData of the emulator's frame size

  function fetchBytes(path) {
    return fetch(path).then((response) => {
      if (!response.ok) throw new Error(path + ": HTTP " + response.status);
      return response.arrayBuffer();
    }).then((buffer) => new Uint8Array(buffer));
  }

  function setStatus(text) {
    status.textContent = text;
  }

  function updateAspect() {
    const ratio = aspectBox.checked ? 4 / 3 : frame.width / frame.height;
    document.documentElement.style.setProperty("--aspect", String(ratio));
    updatePicture();
  }

  // Sizes the picture to the frame times the largest whole number that the
  // box holds in both directions (in device pixels), and draws the frame.
  function updatePicture() {
    const box = screen.getBoundingClientRect();
    const scale = window.devicePixelRatio || 1;
    const factor = Math.max(1, Math.floor(Math.min(
        box.width * scale / frame.width, box.height * scale / frame.height)));
    if (picture.width !== frame.width * factor || picture.height !== frame.height * factor) {
      picture.width = frame.width * factor;
      picture.height = frame.height * factor;
    }
    drawPicture();
  }

  function drawPicture() {
    pictureContext.imageSmoothingEnabled = false;
    pictureContext.drawImage(frame, 0, 0, picture.width, picture.height);
  }

  function resizeFrame(width, height) {
    frame.width = width;
    frame.height = height;
    frameImage = frameContext.createImageData(width, height);
    updateAspect();
  }

  // The emulator hands over its whole frame as RGB (or RGBA) bytes. Its
  // frame size is read here rather than from its size event, which can come
  // before the page has subscribed to it.
  function onFrame(ci, rgb, rgba) {
    const width = ci.width();
    const height = ci.height();
    if (width === 0 || height === 0) return;
    if (frameImage === null || frameImage.width !== width || frameImage.height !== height) {
      resizeFrame(width, height);
    }
    const pixels = frameImage.data;
    if (rgba !== null && rgba.length === pixels.length) {
      pixels.set(rgba);
    } else if (rgb !== null && rgb.length * 4 === pixels.length * 3) {
      for (let source = 0, target = 0; target < pixels.length; source += 3, target += 4) {
        pixels[target] = rgb[source];
        pixels[target + 1] = rgb[source + 1];
        pixels[target + 2] = rgb[source + 2];
        pixels[target + 3] = 255;
      }
    } else {
      return;
    }
    frameContext.putImageData(frameImage, 0, 0);
    drawPicture();
  }

  async function start() {
    if (state !== "waiting" && state !== "ended") return;
    state = "starting";
    startButton.hidden = true;
    againButton.hidden = true;
    setStatus("Starting…");
    screen.focus();
    // The emulator does not report a failed start (it logs a panic and its
    // promise never settles): a start that takes this long has failed.
    const attempt = {};
    run = attempt;
    const giveUp = setTimeout(() => {
      if (run === attempt) fail("the emulator did not start (the browser's console may say why)");
    }, kStartTimeoutMs);
    try {
      const [program, exitCodeBatch, config] = await filesReady;
      // The emulator runs in a worker of its own and plays its sound through
      // an audio worklet, made here within the click or key that started it.
      // It takes the bytes over (transfers them to its worker): each run
      // gets copies.
      const ci = await emulators.dosboxWorker([
        { path: "INTRO.EXE", contents: program.slice() },
        { path: "EXITCODE.BAT", contents: exitCodeBatch.slice() },
        { path: ".jsdos/dosbox.conf", contents: config.slice() },
      ], { audioWorklet: true });
      clearTimeout(giveUp);
      if (run !== attempt) {
        ci.exit().catch(() => {});
        return;
      }
      run.ci = ci;
      let output = "";
      const events = ci.events();
      events.onFrame((rgb, rgba) => onFrame(ci, rgb, rgba));
      events.onStdout((text) => {
        output += text;
        const match = kExitLine.exec(output);
        if (match !== null && run === attempt) end(Number(match[1]));
      });
      state = "running";
      setStatus("Running: any key ends the raster bars.");
    } catch (error) {
      clearTimeout(giveUp);
      if (run === attempt) fail(error.message);
    }
  }

  function stopRun() {
    const ci = run !== null ? run.ci : undefined;
    run = null;
    state = "ended";
    againButton.hidden = false;
    if (ci !== undefined) ci.exit().catch(() => {});
  }

  function end(exitCode) {
    stopRun();
    setStatus("The intro has ended with exit code " + exitCode + ".");
  }

  function fail(reason) {
    stopRun();
    setStatus("The intro could not run: " + reason + ".");
  }

  function keyEvent(event, pressed) {
    const code = kKeyCodes[event.code];
    // Tab stays with the browser, to move the focus on.
    if (code === undefined || event.code === "Tab") return;
    if (!kBrowserKeys.has(event.code)) event.preventDefault();
    if (state === "running") {
      run.ci.sendKeyEvent(code, pressed);
    } else if (pressed && !event.repeat && state === "waiting") {
      // A key on the waiting picture starts the intro; the intro does not get it.
      start();
    }
  }

  screen.addEventListener("keydown", (event) => keyEvent(event, true));
  screen.addEventListener("keyup", (event) => keyEvent(event, false));
  startButton.addEventListener("click", () => start());
  againButton.addEventListener("click", () => start());
  aspectBox.addEventListener("change", () => {
    updateAspect();
    screen.focus();
  });
  new ResizeObserver(() => updatePicture()).observe(screen);

  // "?aspect=4:3" in the address starts with the monitor's aspect.
  aspectBox.checked = new URLSearchParams(location.search).get("aspect") === "4:3";

  updateAspect();
  screen.focus();
  filesReady.then(
    () => setStatus("Ready: click the picture or press a key."),
    (error) => setStatus("Could not load the intro: " + error.message));
})();
