// Lets the emulator's worker sleep on a timer. The emulator sleeps by
// posting a message to the page and waiting for the page's answer; when it
// is ahead of time it asks again at once, so that a sleep until the next
// millisecond of emulated time becomes messages sent back and forth as fast
// as both threads can, which keeps the worker and the page's main thread
// busy. Here every worker the page starts runs a short prelude first
// (emulator_worker.js) that answers the emulator's sleep message inside the
// worker itself, after a timer set to the moment the emulator waits for
// (Module.wakeUpAt, which its sleep sets), or at once when it waits for
// none.
(() => {
  "use strict";

  // Runs in the worker, before the emulator's script.
  function workerPrelude() {
    const post = self.postMessage.bind(self);
    self.postMessage = function (message, ...rest) {
      if (message === null || typeof message !== "object" || message.name !== "ws-sync-sleep") {
        return post(message, ...rest);
      }
      const wakeUpAt = self.Module !== undefined ? self.Module.wakeUpAt : undefined;
      const delay = typeof wakeUpAt === "number" ? Math.max(0, wakeUpAt - Date.now()) : 0;
      setTimeout(() => self.dispatchEvent(new MessageEvent("message",
          { data: { name: "wc-sync-sleep", props: message.props } })), delay);
      return undefined;
    };
  }

  emulatorWorker.addPrelude(workerPrelude);
})();
