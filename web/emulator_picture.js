// Draws the emulator's picture inside the emulator's own worker. Left to
// itself, the emulator posts the lines that changed in each of its frames to
// the page, whose thread copies and converts them, draws the picture and has
// the browser composite it from there: about as much processor time as the
// emulation itself. Here the page's canvas is handed to the worker (as an
// OffscreenCanvas), and a prelude run in the worker before the emulator's
// script (emulator_worker.js) takes over the emulator's frame hand-over
// (its imports emsc_start_frame_update, emsc_add_frame_line and
// emsc_end_frame_update, found by name when the worker instantiates the
// emulator's WebAssembly module; written for the emulators 8.4.2 package):
// at the end of each emulator frame the lines that changed go into the
// picture's pixels, and at the worker's next animation frame the rows
// changed since are drawn, which the browser composites without the page's
// thread. No frame reaches the
// page any more (the emulator's frame events stay silent).
//
//   emulatorPicture.drawNextWorkerOn(canvas, { onSize(width, height), onFirstFrame() })
//
// makes the next worker the page starts draw on `canvas`, which it takes
// over for good (a canvas is handed to one worker only: a new run needs a
// new canvas). onSize tells the frame's size when it is first known and
// when it changes; onFirstFrame, once, that the canvas shows a frame.
(() => {
  "use strict";

  // Runs in the worker, before the emulator's script.
  function workerPrelude() {
    let canvas = null;
    let context = null;
    let image = null;      // the picture's pixels (ImageData), the emulator's frame size
    let words = null;      // the same as 32-bit words
    let changedTop = 0;    // the rows changed since the last drawing: [changedTop, changedBottom)
    let changedBottom = 0;
    let drawRequested = false;  // an animation frame is asked for
    let idleFrames = 0;    // animation frames in a row with nothing new to draw
    let drawn = false;
    // This frame's changed lines as the emulator hands them over: first row,
    // address and length in bytes of each run of rows, or null for a frame
    // left to the emulator's own hand-over (no canvas yet).
    let runs = null;

    self.addEventListener("message", (event) => {
      if (event.data?.name !== "qvn-picture-canvas") return;
      canvas = event.data.canvas;
      context = canvas.getContext("2d", { alpha: false });
    });
    const kIdleFramesKept = 30;  // then the worker stops asking for animation frames
    const nextFrame = typeof self.requestAnimationFrame === "function" ?
      (callback) => self.requestAnimationFrame(callback) : (callback) => setTimeout(callback, 16);

    // RGB bytes into opaque pixel words (little-endian: red in the low byte,
    // alpha in the high one). Four pixels are three whole words of RGB, read
    // as such where the bytes are aligned for it.
    function rgbToWords(rgb, words) {
      const aligned = rgb.byteOffset % 4 === 0;
      const whole = aligned ? words.length & ~3 : 0;
      const source = aligned ? new Uint32Array(rgb.buffer, rgb.byteOffset, whole * 3 / 4) : null;
      for (let from = 0, to = 0; to < whole; from += 3, to += 4) {
        const a = source[from], b = source[from + 1], c = source[from + 2];
        words[to] = 0xff000000 | a;
        words[to + 1] = 0xff000000 | a >>> 24 | b << 8;
        words[to + 2] = 0xff000000 | b >>> 16 | c << 16;
        words[to + 3] = 0xff000000 | c >>> 8;
      }
      for (let from = whole * 3, to = whole; to < words.length; from += 3, to++) {
        words[to] = 0xff000000 | rgb[from + 2] << 16 | rgb[from + 1] << 8 | rgb[from];
      }
    }

    // Rows [first, first + bytes / 3 / width) of the picture from the emulator's memory at `address`.
    function takeRows(first, address, bytes) {
      const width = image.width;
      const rows = bytes / 3 / width;
      rgbToWords(self.Module.HEAPU8.subarray(address, address + bytes), words.subarray(first * width, (first + rows) * width));
      changedTop = Math.min(changedTop, first);
      changedBottom = Math.max(changedBottom, first + rows);
    }

    // Drawn at the worker's animation frames, the next one asked for at once
    // while frames come: asked for anew only at the end of each emulator
    // frame, the request came too late for the display's next refresh at
    // about one refresh in five under load (which showed the frame before
    // again).
    function draw() {
      if (changedTop >= changedBottom) {
        drawRequested = ++idleFrames < kIdleFramesKept;
        if (drawRequested) nextFrame(draw);
        return;
      }
      idleFrames = 0;
      nextFrame(draw);
      context.putImageData(image, 0, 0, 0, changedTop, image.width, changedBottom - changedTop);
      changedTop = image.height;
      changedBottom = 0;
      if (!drawn) {
        drawn = true;
        self.postMessage({ name: "qvn-picture-drawn" });
      }
    }

    // The frame is all of the emulator's picture as RGB bytes; the runs are parts of it.
    function endFrame(frame, width, height) {
      if (image === null || image.width !== width || image.height !== height) {
        canvas.width = width;
        canvas.height = height;
        image = new ImageData(width, height);
        words = new Uint32Array(image.data.buffer);
        changedTop = height;
        changedBottom = 0;
        self.postMessage({ name: "qvn-picture-size", width, height });
        takeRows(0, frame, width * height * 3);
      } else {
        for (let i = 0; i < runs.length; i += 3) takeRows(runs[i], runs[i + 1], runs[i + 2]);
      }
      if (!drawRequested && changedTop < changedBottom) {
        drawRequested = true;
        nextFrame(draw);
      }
    }

    const handOver = {
      emsc_start_frame_update: (original) => function () {
        if (canvas === null || self.Module.canvas !== undefined) {
          runs = null;
          return original.apply(this, arguments);
        }
        runs = [];
      },
      emsc_add_frame_line: (original) => function (first, address, bytes) {
        if (runs === null) return original.apply(this, arguments);
        runs.push(first, address, bytes);
      },
      emsc_end_frame_update: (original) => function (frame, width, height) {
        if (runs === null) return original.apply(this, arguments);
        if (width > 0 && height > 0) endFrame(frame, width, height);
        runs = null;
      },
    };
    // The page hands the worker the compiled module (instantiate); without
    // it the emulator fetches and compiles it itself (instantiateStreaming).
    for (const method of ["instantiate", "instantiateStreaming"]) {
      const original = WebAssembly[method];
      if (typeof original !== "function") continue;
      WebAssembly[method] = function (source, imports, ...rest) {
        for (const space of Object.values(imports ?? {})) {
          for (const [key, value] of Object.entries(space)) {
            if (typeof value === "function" && Object.hasOwn(handOver, value.name)) space[key] = handOver[value.name](value);
          }
        }
        return original.call(this, source, imports, ...rest);
      };
    }
  }

  let next = null;  // the canvas and handlers for the next worker

  emulatorWorker.addPrelude(workerPrelude, (worker) => {
    const picture = next;
    next = null;
    if (picture === null) return;
    worker.addEventListener("message", (event) => {
      const name = event.data?.name;
      if (name === "qvn-picture-size") picture.onSize(event.data.width, event.data.height);
      if (name === "qvn-picture-drawn") picture.onFirstFrame();
    });
    const offscreen = picture.canvas.transferControlToOffscreen();
    worker.postMessage({ name: "qvn-picture-canvas", canvas: offscreen }, [offscreen]);
  });

  window.emulatorPicture = {
    drawNextWorkerOn(canvas, { onSize = () => {}, onFirstFrame = () => {} } = {}) {
      if (typeof canvas.transferControlToOffscreen !== "function") {
        throw new Error("this browser cannot hand a canvas to a worker (OffscreenCanvas)");
      }
      next = { canvas, onSize, onFirstFrame };
    },
  };
})();
