// Runs INTRO.EXE in the DOS emulator compiled to WebAssembly: the picture on a
// canvas, the sound through the emulator's audio worklet (and a gain of the
// page's own, for mute and volume), keys from the focused picture and taps
// on it to DOS, the exit code from the DOS output; full screen, screenshot,
// the monitor's aspect, and ?embed=1 for an <iframe>.
//
// One player a page. The player page names its program in the markup
// (data-program on #player: the file it fetches); a page without one, the
// make page, hands the player its program as bytes through
// window.qvn96Player: run(bytes) starts a run of them at once,
// setProgram(get) sets what a start gesture on the picture runs (get()
// gives the bytes, or throws an Error that says why there are none), and
// download(blob, name) saves a file as the screenshot is saved.
//
// Everything else stays inside this closure: the emulator library puts
// short global names on the page.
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
  const kSettings = "qvn96.sound";  // local storage: { volume, muted }

  const params = new URLSearchParams(location.search);
  if (params.get("embed") === "1") document.documentElement.classList.add("embed");

  // Opened from disk, the page can fetch neither the intro nor the emulator.
  if (location.protocol === "file:") {
    document.getElementById("player").hidden = true;
    document.getElementById("served-only").hidden = false;
    return;
  }

  const $ = (id) => document.getElementById(id);
  const playerElement = $("player");
  const screen = $("screen");
  // The picture: a canvas of the emulator's frame size, which the browser
  // enlarges to its box pixel for pixel (intro.css). The emulator's worker
  // draws on it (emulator_picture.js), each run on a new one.
  let picture = $("picture");
  const startButton = $("start");
  const startWords = $("start-words");
  const againButton = $("again");
  const ctrlCButton = $("ctrl-c");
  const fullScreenButton = $("fullscreen");
  const muteButton = $("mute");
  const volumeSlider = $("volume");
  const aspectBox = $("aspect");
  const screenshotButton = $("screenshot");
  const downloadLink = $("download");
  const status = $("status");
  const exitCodeLine = $("exit-code");

  emulators.pathPrefix = "emulators/";

  // The files that make up drive C: besides the program, and the
  // configuration, fetched once, before the first start; and the program of
  // the player page.
  const programFile = playerElement.dataset.program;
  const filesReady = Promise.all(["EXITCODE.BAT", "dosbox.conf"].map((name) => fetchBytes(name)));
  const programReady = programFile !== undefined ? fetchBytes(programFile) : null;
  // What a start gesture runs: () => bytes (or a promise of them).
  let getProgram = programReady !== null ? () => programReady : () => {
    throw new Error("there is no program to run yet");
  };

  let run = null;          // the run in progress: { ci } once the emulator runs; or null
  let state = "waiting";   // waiting (for the start gesture), starting, running, ended, failed
  let frameSize = { width: picture.width, height: picture.height };
  let screenshots = 0;     // taken in this page, for the screenshot's name
  let exitCode = null;
  let loaded = false;      // the files of drive C: are here
  let failure = "";        // why the run failed, for the status line
  // Taps or keys: what the visitor has been using, for the status words.
  let input = matchMedia("(pointer: coarse)").matches ? "touch" : "keys";

  function fetchBytes(path) {
    return fetch(path).then((response) => {
      if (!response.ok) throw new Error(path + ": HTTP " + response.status);
      return response.arrayBuffer();
    }).then((buffer) => new Uint8Array(buffer));
  }

  // The status line and the start card, for the state and the input in use.
  function showState() {
    const touch = input === "touch";
    let words;
    switch (state) {
    case "waiting":
      words = !loaded ? "Loading…" :
        touch ? "Ready: tap the picture to start." : "Ready: click the picture or press a key to start.";
      startWords.textContent = touch ? "Tap to start (with sound)" : "Click or press a key to start (with sound)";
      break;
    case "starting":
      words = "Starting…";
      break;
    case "running":
      words = touch ?
        "Running: a tap on the picture ends the raster bars; the Ctrl-C button during them ends the intro early." :
        "Running: any key ends the raster bars; Ctrl-C during them ends the intro early.";
      break;
    case "ended":
      words = "The intro has ended.";
      startWords.textContent = touch ? "Tap to run it again" : "Click or press a key to run it again";
      break;
    default:
      words = failure;
      startWords.textContent = touch ? "Tap to try again" : "Click or press a key to try again";
    }
    status.textContent = words;
    exitCodeLine.textContent = state === "ended" && exitCode !== null ? "exit code " + exitCode : "";
    startButton.hidden = state === "starting" || state === "running" || (state === "waiting" && !loaded);
    againButton.hidden = !(state === "ended" || state === "failed");
    ctrlCButton.disabled = state !== "running";
  }

  function noteInput(kind) {
    if (kind === input) return;
    input = kind;
    showState();
  }

  function updateAspect() {
    const ratio = aspectBox.checked ? 4 / 3 : frameSize.width / frameSize.height;
    document.documentElement.style.setProperty("--aspect", String(ratio));
  }

  // A new canvas for a run's worker to draw on, in the old one's place (a
  // canvas is handed to one worker only).
  function newPicture(attempt) {
    const canvas = picture.cloneNode(false);
    picture.replaceWith(canvas);
    picture = canvas;
    screenshotButton.disabled = true;
    emulatorPicture.drawNextWorkerOn(canvas, {
      onSize(width, height) {
        if (run !== attempt) return;
        frameSize = { width, height };
        updateAspect();
      },
      onFirstFrame() {
        if (run === attempt) screenshotButton.disabled = false;
      },
    });
  }

  // Sound: the emulator's audio worklet is connected to the output through
  // a gain of the page's, which mute and the volume set.
  let outputGain = null;
  const sound = loadSoundSettings();
  // The emulator asks for the shortest output latency, for which the
  // browser's audio threads wake every few milliseconds; "playback" lets
  // them work in larger blocks, for about half their processor time
  // (headless Chromium here: 72 ms to the output instead of 32).
  const PageAudioContext = window.AudioContext;
  window.AudioContext = class extends PageAudioContext {
    constructor(options = {}) {
      super({ ...options, latencyHint: "playback" });
    }
  };
  const connect = AudioNode.prototype.connect;
  // Audio worklets exist only in secure contexts (https, or 127.0.0.1):
  // elsewhere the emulator runs without sound.
  if (typeof AudioWorkletNode !== "undefined") {
    AudioWorkletNode.prototype.connect = function (target, ...rest) {
      if (!(target instanceof AudioDestinationNode)) return connect.call(this, target, ...rest);
      outputGain = new GainNode(this.context, { gain: soundGain() });
      connect.call(this, outputGain);
      return connect.call(outputGain, target, ...rest);
    };
  }

  function soundGain() {
    return sound.muted ? 0 : (sound.volume / 100) ** 2;
  }

  function loadSoundSettings() {
    try {
      const saved = JSON.parse(localStorage.getItem(kSettings) ?? "null");
      if (saved !== null && Number.isFinite(saved.volume) && saved.volume >= 0 && saved.volume <= 100) {
        return { volume: saved.volume, muted: saved.muted === true };
      }
    } catch {
      // no storage, or something else stored under the name: the defaults
    }
    return { volume: Number(volumeSlider.value), muted: false };
  }

  function applySound() {
    if (typeof AudioWorkletNode === "undefined") {
      muteButton.textContent = "No sound (http)";
      muteButton.title = "Browsers play the emulator's sound only on pages served over https";
      muteButton.disabled = true;
      volumeSlider.disabled = true;
      return;
    }
    if (outputGain !== null) outputGain.gain.value = soundGain();
    muteButton.setAttribute("aria-pressed", String(sound.muted));
    muteButton.textContent = sound.muted ? "Unmute" : "Mute";
    volumeSlider.value = String(sound.volume);
    try {
      localStorage.setItem(kSettings, JSON.stringify(sound));
    } catch {
      // not kept: storage is off
    }
  }

  // Starts a run of the program that getProgram gives, or of `program`
  // (bytes) when given; a run in progress ends first when `program` is
  // given, else a start gesture during a start or a run does nothing.
  async function start(program) {
    if (program === undefined && state !== "waiting" && state !== "ended" && state !== "failed") return;
    if (state === "starting" || state === "running") stopRun("waiting");
    state = "starting";
    exitCode = null;
    showState();
    focusPicture();
    // The emulator does not report a failed start (it logs a panic and its
    // promise never settles): a start that takes this long has failed.
    const attempt = {};
    run = attempt;
    const giveUp = setTimeout(() => {
      if (run === attempt) fail("the emulator did not start (the browser's console may say why)");
    }, kStartTimeoutMs);
    try {
      const [exitCodeBatch, config] = await filesReady;
      if (program === undefined) program = await getProgram();
      newPicture(attempt);
      // The emulator runs in a worker of its own, which draws the picture on
      // the new canvas, and plays its sound through an audio worklet, made
      // here within the click or key that started it.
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
      events.onStdout((text) => {
        output += text;
        const match = kExitLine.exec(output);
        if (match !== null && run === attempt) end(Number(match[1]));
      });
      state = "running";
      showState();
    } catch (error) {
      clearTimeout(giveUp);
      if (run === attempt) fail(error.message);
    }
  }

  function stopRun(newState) {
    const ci = run !== null ? run.ci : undefined;
    run = null;
    state = newState;
    if (ci !== undefined) ci.exit().catch(() => {});
  }

  function end(code) {
    exitCode = code;
    stopRun("ended");
    showState();
  }

  function fail(reason) {
    failure = "The intro could not run: " + reason + ".";
    stopRun("failed");
    showState();
  }

  // A key press and release for DOS, as from the keyboard.
  function pressKeys(...codes) {
    if (state !== "running") return;
    for (const code of codes) run.ci.sendKeyEvent(code, true);
    for (const code of codes.reverse()) run.ci.sendKeyEvent(code, false);
  }

  function keyEvent(event, pressed) {
    const code = kKeyCodes[event.code];
    // Tab stays with the browser, to move the focus on.
    if (code === undefined || event.code === "Tab") return;
    if (!kBrowserKeys.has(event.code)) event.preventDefault();
    if (pressed) noteInput("keys");
    if (state === "running") {
      run.ci.sendKeyEvent(code, pressed);
    } else if (pressed && !event.repeat && state !== "starting") {
      // A key on the waiting or ended picture starts the intro; the intro does not get it.
      start();
    }
  }

  // A tap (touch or pen) on the picture during the run is a key for DOS: it
  // ends the raster bars. A mouse click on it only gives it the focus.
  function pointerEvent(event) {
    noteInput(event.pointerType === "mouse" ? "keys" : "touch");
    if (state === "running" && event.pointerType !== "mouse" && event.isPrimary) {
      event.preventDefault();
      pressKeys(kKeyCodes.Space);
    }
  }

  // The focus on the picture, for keys to go to DOS, without scrolling the
  // page to it (a tap on the text below it gives the focus back too).
  function focusPicture() {
    screen.focus({ preventScroll: true });
  }

  // A control used with the pointer hands the focus back to the picture,
  // so that keys go on to DOS; used from the keyboard, it keeps the focus.
  function refocus(event) {
    if (event.detail !== 0) focusPicture();
  }

  function toggleFullScreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (screen.requestFullscreen) {
      screen.requestFullscreen({ navigationUI: "hide" }).then(() => focusPicture(), () => {});
    }
  }

  function saveScreenshot() {
    if (screenshotButton.disabled) return;
    picture.toBlob((blob) => {
      if (blob !== null) download(blob, "qvn96-" + String(++screenshots).padStart(6, "0") + ".png");
    }, "image/png");
  }

  // `blob` downloaded as the file `name`.
  function download(blob, name) {
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  screen.addEventListener("keydown", (event) => keyEvent(event, true));
  screen.addEventListener("keyup", (event) => keyEvent(event, false));
  screen.addEventListener("pointerdown", pointerEvent);
  startButton.addEventListener("click", () => start());
  againButton.addEventListener("click", () => start());
  // Ctrl-C: the emulator's keyboard BIOS passes Ctrl+Pause (Ctrl-Break)
  // over; the intro ends on either in the same way.
  ctrlCButton.addEventListener("click", (event) => {
    refocus(event);
    pressKeys(kKeyCodes.ControlLeft, kKeyCodes.KeyC);
  });
  fullScreenButton.addEventListener("click", toggleFullScreen);
  document.addEventListener("fullscreenchange", () => {
    fullScreenButton.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
  });
  muteButton.addEventListener("click", (event) => {
    sound.muted = !sound.muted;
    applySound();
    refocus(event);
  });
  volumeSlider.addEventListener("input", () => {
    sound.volume = Number(volumeSlider.value);
    sound.muted = false;
    applySound();
  });
  volumeSlider.addEventListener("pointerup", () => focusPicture());
  aspectBox.addEventListener("change", () => {
    updateAspect();
    focusPicture();
  });
  downloadLink?.addEventListener("click", refocus);
  screenshotButton.addEventListener("click", (event) => {
    saveScreenshot();
    refocus(event);
  });
  // A click on the page's black area, anywhere but a control or a link,
  // gives the picture the focus back.
  document.addEventListener("click", (event) => {
    if (!(event.target instanceof Node) || !playerElement.contains(event.target)) return;
    if (event.target instanceof Element && event.target.closest("button, a, input, label, select, textarea")) return;
    if (window.getSelection().toString() !== "") return;  // text being selected
    focusPicture();
  });

  // "?aspect=4:3" in the address starts with the monitor's aspect.
  aspectBox.checked = params.get("aspect") === "4:3";
  if (!document.fullscreenEnabled) fullScreenButton.hidden = true;

  applySound();
  updateAspect();
  showState();
  if (programReady !== null) focusPicture();
  Promise.all([filesReady, programReady]).then(([, program]) => {
    loaded = true;
    if (program !== null && downloadLink !== null) {
      downloadLink.textContent = "Download INTRO.EXE (" + (program.length / 1024).toFixed(1) + " KB)";
    }
    showState();
  }, (error) => {
    failure = "Could not load the intro: " + error.message + ".";
    state = "failed";
    showState();
  });

  // The make page is beside the player in the kit's own page folder, not in
  // a release's: the links to it show where it is.
  const makeLinks = document.querySelectorAll(".make-link");
  if (makeLinks.length > 0) {
    fetch("make.html", { method: "HEAD" }).then((response) => {
      if (response.ok) for (const link of makeLinks) link.hidden = false;
    }, () => {});
  }

  Object.defineProperty(window, "qvn96Player", {
    value: Object.freeze({
      run: (program) => start(program),
      setProgram: (get) => {
        getProgram = get;
      },
      download,
    }),
  });
})();
