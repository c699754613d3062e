// The page's side of the game: canvas, keyboard, speaker, storage, and the
// replay mode that tests drive. The game's WebAssembly calls CoilixHost;
// nothing here knows the game's rules.
'use strict';

const CoilixHost = (() => {
  const params = new URLSearchParams(location.search);
  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const soundButton = document.getElementById('sound');
  const fullscreenButton = document.getElementById('fullscreen');
  const helpLine = document.getElementById('help');
  const pausedLabel = document.getElementById('paused');
  const waitingLabel = document.getElementById('waiting');

  // ---- Early start ---------------------------------------------------------
  // The WebAssembly is compiled from here, while Emscripten's script still
  // loads and runs; Emscripten would start it only once its script has run.
  // Emscripten then only instantiates it (Module.instantiateWasm).
  const WASM_FILE = 'coilix.wasm';
  const wasmModule = (async () => {
    const response = fetch(WASM_FILE, { credentials: 'same-origin' });
    try {
      return await WebAssembly.compileStreaming(response);
    } catch (error) {
      // A server that does not say application/wasm: compile the bytes.
      const bytes = await (await fetch(WASM_FILE, { credentials: 'same-origin' })).arrayBuffer();
      return WebAssembly.compile(bytes);
    }
  })();

  // The scores live in a folder that the browser keeps in IndexedDB, in a
  // database named after the folder.
  const SAVE_FOLDER = '/coilix';
  // A page's first request to IndexedDB makes the browser open its storage,
  // which takes tens of milliseconds. Opening the scores' database now lets
  // that happen while Emscripten's script loads, instead of after it, when
  // its file system asks. Without a version this opens the database as it
  // is (or makes an empty one), so the file system's own open still creates
  // or upgrades it as usual.
  try {
    const early = indexedDB.open(SAVE_FOLDER);
    early.onsuccess = () => early.result.close();
  } catch (error) {
    // No storage here: the file system reports that when it asks.
  }

  const WIDTH = 320;
  const HEIGHT = 200;
  const PALETTE = [[0, 0, 0], [0, 170, 0], [170, 0, 0], [170, 85, 0]];

  // ---- Screen ------------------------------------------------------------
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d');
  const replay = params.has('script') && !params.has('realtime');
  // Desynchronized: each drawing goes to the screen without waiting for the
  // page's next composited frame, which halves the renderer's work per tick.
  const context = canvas.getContext('2d', {
    alpha: false, desynchronized: true, willReadFrequently: replay,
  });
  let scale = 1;
  let viewport = '';
  let firstFrameMs = null;

  // The stage's size is read again only when it may have changed: the game
  // asks after every wait, and a read can make the browser lay out the page.
  let viewportStale = true;
  const markViewportStale = () => { viewportStale = true; };
  new ResizeObserver(markViewportStale).observe(stage);
  window.addEventListener('resize', markViewportStale);
  (function watchPixelRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { markViewportStale(); watchPixelRatio(); }, { once: true });
  })();

  function viewportChanged() {
    if (!viewportStale) return -1;
    viewportStale = false;
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(stage.clientWidth * dpr));
    const h = Math.max(1, Math.round(stage.clientHeight * dpr));
    const key = `${w}x${h}@${dpr}`;
    if (key === viewport) return -1;
    viewport = key;
    return w * 65536 + h;
  }

  function setGeometry(factor, x, y, w, h) {
    const dpr = window.devicePixelRatio || 1;
    scale = factor;
    canvas.width = WIDTH * factor;
    canvas.height = HEIGHT * factor;
    canvas.style.left = `${x / dpr}px`;
    canvas.style.top = `${y / dpr}px`;
    canvas.style.width = `${w / dpr}px`;
    canvas.style.height = `${h / dpr}px`;
  }

  function drawRows(heap, rgba, firstRow, endRow) {
    const rows = endRow - firstRow;
    if (rows <= 0) return;
    const bytes = new Uint8ClampedArray(heap.buffer, rgba + firstRow * WIDTH * 4, rows * WIDTH * 4);
    sourceContext.putImageData(new ImageData(bytes, WIDTH, rows), 0, firstRow);
    context.imageSmoothingEnabled = false;
    context.drawImage(source, 0, firstRow, WIDTH, rows,
                      0, firstRow * scale, WIDTH * scale, rows * scale);
    if (firstFrameMs === null) {
      firstFrameMs = performance.now();
      performance.mark('coilix-first-frame');
    }
  }

  // The screen as colour numbers, read from the canvas at each screen pixel's
  // centre: one digit a pixel, row by row.
  function readScreen() {
    const image = context.getImageData(0, 0, canvas.width, canvas.height).data;
    const half = scale >> 1;
    const digits = new Array(WIDTH * HEIGHT);
    for (let y = 0; y < HEIGHT; ++y) {
      for (let x = 0; x < WIDTH; ++x) {
        const at = ((y * scale + half) * canvas.width + x * scale + half) * 4;
        const colour = PALETTE.findIndex(
          ([r, g, b]) => image[at] === r && image[at + 1] === g && image[at + 2] === b);
        digits[y * WIDTH + x] = colour < 0 ? 'x' : String(colour);
      }
    }
    return digits.join('');
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // ---- Keyboard ----------------------------------------------------------
  // KeyboardEvent.code to the key's USB HID usage id, the number the game's
  // keyboard table goes by (as SDL's scancodes do in the window).
  const USAGES = {
    Enter: 40, Escape: 41, Backspace: 42, Tab: 43, Space: 44, Minus: 45, Equal: 46,
    BracketLeft: 47, BracketRight: 48, Backslash: 49, Semicolon: 51, Quote: 52,
    Backquote: 53, Comma: 54, Period: 55, Slash: 56, CapsLock: 57, PrintScreen: 70,
    ScrollLock: 71, Pause: 72, Insert: 73, Home: 74, PageUp: 75, Delete: 76, End: 77,
    PageDown: 78, ArrowRight: 79, ArrowLeft: 80, ArrowDown: 81, ArrowUp: 82, NumLock: 83,
    NumpadDivide: 84, NumpadMultiply: 85, NumpadSubtract: 86, NumpadAdd: 87,
    NumpadEnter: 88, Numpad0: 98, NumpadDecimal: 99, IntlBackslash: 100,
  };
  for (let i = 0; i < 26; ++i) USAGES[`Key${String.fromCharCode(65 + i)}`] = 4 + i;
  for (let i = 1; i <= 9; ++i) USAGES[`Digit${i}`] = 29 + i;
  USAGES.Digit0 = 39;
  for (let i = 1; i <= 12; ++i) USAGES[`F${i}`] = 57 + i;
  for (let i = 1; i <= 9; ++i) USAGES[`Numpad${i}`] = 88 + i;

  const FLAG_SHIFT = 1 << 16;
  const FLAG_CTRL = 1 << 17;
  const FLAG_ALT = 1 << 18;
  const FLAG_CAPS = 1 << 19;
  const FLAG_NUM = 1 << 20;
  const FLAG_REPEAT = 1 << 21;
  const FLAG_RELEASE = 1 << 22;
  const KEY_QUEUE_LIMIT = 64;

  // Key events as [packed fields, when], oldest first. The game repeats a
  // held key itself, as the PC's keyboard did, so it is told of releases too.
  const keys = [];
  // Keys held down, by usage: a page that loses the focus is told of no
  // release, and a key left "held" would repeat for good.
  const held = new Set();
  let wakeSleeper = null;
  // With ?bench: when each of the game's waits ended, for the tick lengths.
  const wakeLog = params.has('bench') ? [] : null;

  function packKey(event, usage) {
    let packed = usage;
    if (/^[a-zA-Z]$/.test(event.key)) packed |= event.key.toLowerCase().charCodeAt(0) << 8;
    if (event.shiftKey) packed |= FLAG_SHIFT;
    if (event.ctrlKey) packed |= FLAG_CTRL;
    if (event.altKey) packed |= FLAG_ALT;
    if (event.getModifierState && event.getModifierState('CapsLock')) packed |= FLAG_CAPS;
    // The keypad says by what it types whether Num Lock is in force.
    if (usage >= 89 && usage <= 99) {
      const digits = /^[0-9.,]$/.test(event.key);
      if (digits !== event.shiftKey) packed |= FLAG_NUM;
    }
    if (event.repeat) packed |= FLAG_REPEAT;
    return packed;
  }

  // When the key event happened, on performance.now()'s clock: its own
  // timeStamp (a browser that gives none, or one on another clock, gets the
  // moment the page sees it).
  function eventTime(event) {
    const now = performance.now();
    return event.timeStamp > 0 && event.timeStamp <= now ? event.timeStamp : now;
  }

  function queueKey(packed, at) {
    if (keys.length < KEY_QUEUE_LIMIT) keys.push([packed, at]);
    if (wakeSleeper) wakeSleeper();
  }

  window.addEventListener('keydown', (event) => {
    const usage = USAGES[event.code];
    if (usage === undefined || event.metaKey) return;
    // Every key the game can read is the game's; the browser's own
    // shortcuts (with Ctrl) stay the browser's.
    if (!event.ctrlKey) event.preventDefault();
    held.add(usage);
    queueKey(packKey(event, usage), eventTime(event));
    // Making the audio context can take the page's thread for half a second;
    // done inside this handler, it would hold back the key's release too, and
    // the release's late time would make a tap a held, repeating key.
    setTimeout(startSound, 0);
  }, true);

  window.addEventListener('keyup', (event) => {
    const usage = USAGES[event.code];
    if (usage === undefined || !held.delete(usage)) return;
    if (!event.ctrlKey) event.preventDefault();
    queueKey(usage | FLAG_RELEASE, eventTime(event));
  }, true);

  window.addEventListener('blur', () => {
    const now = performance.now();
    for (const usage of held) queueKey(usage | FLAG_RELEASE, now);
    held.clear();
  });

  // The next key event's fields, its time written to heap[at >> 3]; -1 when
  // none waits.
  function nextKey(heap, at) {
    if (!keys.length) return -1;
    const [packed, time] = keys.shift();
    heap[at >> 3] = time;
    return packed;
  }

  // The Pause key holds the game; the page says so beside its screen, and in
  // the tab's title, as the window does in its title bar. So too for a wait
  // for any key on a screen that does not ask for one (Pause first).
  let paused = false;
  let waitingForKey = false;
  function showState() {
    pausedLabel.hidden = !paused;
    waitingLabel.hidden = paused || !waitingForKey;
    document.title = paused ? 'Coilix - Paused' : waitingForKey ? 'Coilix - press a key' : 'Coilix';
  }
  function showPaused(on) {
    paused = on;
    showState();
  }
  function showWaitingForKey(on) {
    waitingForKey = on;
    showState();
  }

  function noteWaitEnd() {
    if (wakeLog) wakeLog.push(performance.now());
  }

  function sleepUntil(deadlineMs, wakeOnKey) {
    return new Promise((resolve) => {
      let timer = 0;
      const finish = () => {
        clearTimeout(timer);
        wakeSleeper = null;
        resolve();
      };
      if (wakeOnKey) {
        if (keys.length) {
          finish();
          return;
        }
        wakeSleeper = finish;
      }
      const step = () => {
        const left = deadlineMs - performance.now();
        if (left <= 0) finish();
        else timer = setTimeout(step, Math.ceil(left));
      };
      if (deadlineMs - performance.now() <= 0) {
        // Still give the browser its turn.
        timer = setTimeout(finish, 0);
      } else {
        step();
      }
    });
  }

  // ---- Speaker -------------------------------------------------------------
  // Browsers let a page make sound only after the player's first key or click.
  let audio = null;
  let speakerNode = null;
  let gain = null;
  let soundWanted = true;
  let soundStarting = false;

  function showSoundState() {
    const on = Boolean(audio && audio.state === 'running' && soundWanted);
    soundButton.textContent = on ? 'Sound: on' : (soundWanted ? 'Sound: off (press a key)' : 'Sound: off');
    soundButton.setAttribute('aria-pressed', on ? 'true' : 'false');
  }

  async function startSound() {
    if (soundStarting || replay || !window.AudioContext) return;
    soundStarting = true;
    try {
      audio = new AudioContext({ latencyHint: 'interactive' });
      audio.onstatechange = showSoundState;
      const bytes = await (await fetch('speaker.wasm')).arrayBuffer();
      await audio.audioWorklet.addModule('speaker-worklet.js');
      speakerNode = new AudioWorkletNode(audio, 'coilix-speaker', {
        numberOfInputs: 0,
        outputChannelCount: [1],
        processorOptions: { wasm: bytes },
      });
      gain = audio.createGain();
      gain.gain.value = soundWanted ? 1 : 0;
      speakerNode.connect(gain).connect(audio.destination);
      await audio.resume();
    } catch (error) {
      console.warn('coilix: no sound:', error);
    }
    showSoundState();
  }

  function speakerTone(freqHz, gameMs) {
    if (!speakerNode) return;
    // Stamped with the audio clock, which the worklet renders by.
    speakerNode.port.postMessage([freqHz, gameMs, audio.currentTime * 1000]);
  }

  // The audio thread's account: blocks rendered and the loudest sample.
  function soundReport() {
    if (!speakerNode) return Promise.resolve({ state: audio ? audio.state : 'none', blocks: 0, peak: 0 });
    return new Promise((resolve) => {
      speakerNode.port.onmessage = (event) => resolve({ state: audio.state, ...event.data });
      speakerNode.port.postMessage('report');
    });
  }

  soundButton.addEventListener('mousedown', (event) => event.preventDefault());
  soundButton.addEventListener('click', () => {
    if (!audio) {
      soundWanted = true;
      startSound();
      return;
    }
    soundWanted = !soundWanted;
    if (gain) gain.gain.value = soundWanted ? 1 : 0;
    if (soundWanted) audio.resume();
    showSoundState();
  });
  fullscreenButton.addEventListener('mousedown', (event) => event.preventDefault());
  fullscreenButton.addEventListener('click', toggleFullscreen);
  stage.addEventListener('mousedown', () => startSound());
  showSoundState();

  // ---- Files -------------------------------------------------------------
  // Loads the folder from the database, or stores its changes there.
  // Emscripten stores a file only when its time of change differs from the
  // stored one, in whole milliseconds: a store reports back only once the
  // clock has left the millisecond it started in, so that the next write
  // cannot carry the time of the one just stored and be skipped. A clock
  // that stands still or was set back is waited for no longer than a moment.
  const CLOCK_WAIT_LIMIT_MS = 20;

  function syncFiles(folder, load) {
    const startedMs = Date.now();
    const startedAt = performance.now();
    return new Promise((resolve) => {
      FS.syncfs(load, (error) => {
        if (error) console.warn('coilix: browser storage:', error);
        const report = () => {
          if (load || Date.now() !== startedMs ||
              performance.now() - startedAt > CLOCK_WAIT_LIMIT_MS) {
            resolve(!error);
          } else {
            setTimeout(report, 1);
          }
        };
        report();
      });
    });
  }

  // ---- Replay (tests) ----------------------------------------------------
  let replayRun = null;
  let announceFinish = null;
  const finished = new Promise((resolve) => {
    announceFinish = resolve;
  });

  function takeShot(timeMs) {
    if (replayRun) replayRun.shots[timeMs] = readScreen();
  }

  function runFinished(status, toneLogPath) {
    const result = { status };
    if (toneLogPath) {
      try {
        result.tones = FS.readFile(toneLogPath, { encoding: 'utf8' });
      } catch (error) {
        result.tones = null;
      }
    }
    if (replayRun) result.shots = replayRun.shots;
    else helpLine.textContent = 'Coilix has ended. Reload the page to play again.';
    window.coilixResult = result;
    announceFinish(result);
  }

  function mainArguments(scriptText) {
    const args = [];
    if (scriptText === null) return args;
    args.push('--script', '/script.txt');
    if (params.has('epoch')) args.push('--epoch', params.get('epoch'));
    if (replay) {
      replayRun = { shots: {} };
      args.push('--replay', '--tones', '/tones.txt');
      for (const ms of (params.get('shots') || '').split(',').filter(Boolean)) {
        args.push('--shot', ms);
      }
      if (params.has('max-ms')) args.push('--max-ms', params.get('max-ms'));
    }
    return args;
  }

  async function fetchScript() {
    if (!params.has('script')) return null;
    const response = await fetch(params.get('script'));
    if (!response.ok) throw new Error(`cannot load the key script (${response.status})`);
    return response.text();
  }

  function showError(message) {
    helpLine.textContent = `Coilix could not start: ${message}`;
  }

  // A fault in the game (the C++ code has no exceptions here) stops it.
  window.addEventListener('error', (event) => showError(String(event.message || event.error)));

  // Emscripten's module: the page starts the game itself once the scores
  // and the key script are in. The key script is fetched from here at once;
  // the scores are loaded as soon as Emscripten's file system exists.
  const scriptText = fetchScript();
  // Their failures are reported where they are awaited.
  scriptText.catch(() => {});
  wasmModule.catch(() => {});
  window.Module = {
    noInitialRun: true,
    instantiateWasm: (imports, receiveInstance) => {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => receiveInstance(instance))
        .catch((error) => showError(String(error)));
      return {};
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    preInit: [() => {
      FS.mkdir(SAVE_FOLDER);
      FS.mount(IDBFS, {}, SAVE_FOLDER);
      FS.chdir(SAVE_FOLDER);
      addRunDependency('coilix-files');
      Promise.all([syncFiles(SAVE_FOLDER, true), scriptText]).then(([, script]) => {
        if (script !== null) FS.writeFile('/script.txt', script);
        Module.coilixArguments = mainArguments(script);
        removeRunDependency('coilix-files');
      }).catch((error) => showError(error.message));
    }],
    onRuntimeInitialized: () => {
      Module.callMain(Module.coilixArguments || []);
    },
    onAbort: (reason) => showError(String(reason)),
  };

  return {
    sleepUntil, nextKey, toggleFullscreen, showPaused, showWaitingForKey, noteWaitEnd, viewportChanged, setGeometry, drawRows,
    speakerTone, syncFiles, takeShot, runFinished, finished,
    firstFrameMs: () => firstFrameMs,
    readScreen,
    soundReport,
    wakeLog: () => wakeLog,
  };
})();
