// Lets the emulator's worker sleep until the display's next refresh. The
// emulator sleeps by posting a message to the page and waiting for the
// page's answer; when it is ahead of time it asks again at once, so that a
// sleep until the next millisecond of emulated time becomes messages sent
// back and forth as fast as both threads can, which keeps the worker and
// the page's main thread busy. Here every worker the page starts runs a
// short prelude first (emulator_worker.js) that answers the emulator's
// sleep message inside the worker itself:
//  - a sleep until a moment (Module.wakeUpAt, which the emulator's sleep
//    sets when it is ahead of time) ends at the worker's next animation
//    frame, or kLongestGapMs after the emulator last woke where no
//    animation frame comes in time (none in the worker yet, none at all, or
//    a late one). The emulator then runs the milliseconds since in one go,
//    up to the refresh itself: one wake-up a refresh instead of one every
//    few milliseconds (each such run holds at least one of the VGA's 70
//    frames a second, so every refresh of a 60 Hz display still gets a new
//    one to draw, emulator_picture.js);
//  - a sleep that waits for nothing ends at once.
(() => {
  "use strict";

  // Runs in the worker, before the emulator's script.
  function workerPrelude() {
    // The emulator catches up at most 20 ms of emulated time when it wakes
    // and drops the rest (the bars and the music would run slow), so it
    // wakes at most this long after it last woke: beyond a 60 Hz refresh
    // (16.7 ms), whose animation frame then wakes it first.
    const kLongestGapMs = 18;
    const post = self.postMessage.bind(self);
    const nextFrame = typeof self.requestAnimationFrame === "function" ?
      (callback) => self.requestAnimationFrame(callback) : null;
    let asleep = null;  // the sleep message's props while the emulator sleeps
    let timer = 0;
    let frameAsked = false;
    let wokeAt = performance.now();

    function wakeUp() {
      if (asleep === null) return;
      const props = asleep;
      asleep = null;
      clearTimeout(timer);
      wokeAt = performance.now();
      self.dispatchEvent(new MessageEvent("message", { data: { name: "wc-sync-sleep", props } }));
    }

    function atFrame() {
      frameAsked = false;
      wakeUp();
    }

    self.postMessage = function (message, ...rest) {
      if (message === null || typeof message !== "object" || message.name !== "ws-sync-sleep") {
        return post(message, ...rest);
      }
      const wakeUpAt = self.Module !== undefined ? self.Module.wakeUpAt : undefined;
      asleep = message.props;
      if (typeof wakeUpAt !== "number") {
        timer = setTimeout(wakeUp, 0);
        return undefined;
      }
      timer = setTimeout(wakeUp, Math.max(0, wokeAt + kLongestGapMs - performance.now()));
      if (nextFrame !== null && !frameAsked) {
        frameAsked = true;
        nextFrame(atFrame);
      }
      return undefined;
    };
  }

  emulatorWorker.addPrelude(workerPrelude);
})();
