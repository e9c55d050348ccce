// Scripts that run inside the emulator's worker before the emulator's own:
// every worker the page starts runs each prelude added here, in the order
// added, then the script it was started with; and each prelude's `started`
// hook gets the new Worker on the page's side.
//
//   emulatorWorker.addPrelude(prelude, started = (worker) => {})
//
// `prelude` is a function with no free names (its source text is what the
// worker runs). Loaded before the emulator's script and the preludes'.
(() => {
  "use strict";

  const preludes = [];

  const PageWorker = window.Worker;
  window.Worker = class extends PageWorker {
    constructor(url, options) {
      const source = preludes.map(({ prelude }) => "(" + prelude + ")();\n").join("") +
          "importScripts(" + JSON.stringify(String(url)) + ");\n";
      super(URL.createObjectURL(new Blob([source], { type: "text/javascript" })), options);
      for (const { started } of preludes) started(this);
    }
  };

  window.emulatorWorker = {
    addPrelude(prelude, started = () => {}) {
      preludes.push({ prelude, started });
    },
  };
})();
