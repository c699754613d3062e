// The PC speaker on the audio thread: the game's tone calls come in by
// message, stamped with game time and the audio clock; the speaker model
// (the same code as the window's, in its own small WebAssembly module)
// renders every block.
'use strict';

class CoilixSpeaker extends AudioWorkletProcessor {
  constructor(options) {
    super();
    const module = new WebAssembly.Module(options.processorOptions.wasm);
    // The model needs nothing from outside; whatever the C library asks
    // for gets a harmless stand-in.
    const imports = {};
    for (const { module: name, name: field, kind } of WebAssembly.Module.imports(module)) {
      if (kind !== 'function') continue;
      imports[name] = imports[name] || {};
      imports[name][field] = () => 0;
    }
    this.exports = new WebAssembly.Instance(module, imports).exports;
    if (this.exports._initialize) this.exports._initialize();
    this.exports.speaker_open(sampleRate);
    // What has been played so far, for the page to show and test.
    this.blocks = 0;
    this.peak = 0;
    this.port.onmessage = (event) => {
      if (event.data === 'report') {
        this.port.postMessage({ blocks: this.blocks, peak: this.peak });
        return;
      }
      const [freqHz, gameMs, realMs] = event.data;
      this.exports.speaker_tone(freqHz, gameMs, realMs);
    };
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    const at = this.exports.speaker_render(out.length, currentTime * 1000);
    out.set(new Float32Array(this.exports.memory.buffer, at, out.length));
    this.blocks += 1;
    for (const sample of out) this.peak = Math.max(this.peak, Math.abs(sample));
    return true;
  }
}

registerProcessor('coilix-speaker', CoilixSpeaker);
