// The page's side of the game: canvas, keyboard and touch, speaker, storage,
// and the replay mode that tests drive. The game's WebAssembly calls
// CoilixHost; nothing here knows the game's rules.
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
  const noticeLine = document.getElementById('notice');
  const againButton = document.getElementById('again');
  const recordButton = document.getElementById('record');
  const rankedButton = document.getElementById('ranked');
  const rankedLine = document.getElementById('ranked-line');
  const touchPanel = document.getElementById('touch');
  const typeInput = document.getElementById('type-keys');

  // A run driven by a key script from the address: a replay on the virtual
  // clock (tests), or with ?realtime on the real one. Either is someone
  // else's game: it runs on files in memory and never touches the scores
  // that the browser keeps for the player.
  const scripted = params.has('script');
  const replay = scripted && !params.has('realtime');

  // Reasons the player should read go on the page, below the game, the
  // latest few of them.
  const NOTICE_LINES = 3;
  const notices = [];
  function showNotice(text) {
    if (notices[notices.length - 1] === text) return;
    notices.push(text);
    if (notices.length > NOTICE_LINES) notices.shift();
    noticeLine.textContent = notices.join(' \u2014 ');
    noticeLine.hidden = false;
  }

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
  // or upgrades it as usual. It also tells whether there is storage at all:
  // a browser can have none for the page (disabled, or a private window of
  // some browsers), and the game is then played with scores in memory.
  const storageProbe = scripted ? Promise.resolve(false) : new Promise((resolve) => {
    try {
      const early = indexedDB.open(SAVE_FOLDER);
      early.onsuccess = () => {
        early.result.close();
        resolve(true);
      };
      early.onerror = () => resolve(false);
    } catch (error) {
      resolve(false);
    }
  });
  let storageKept = false;
  // A ranked game keeps its files in a folder of its own, in memory: the
  // player's stored scores are neither read nor written by it.
  const filesKept = () => storageKept && !rankedRun;

  const WIDTH = 320;
  const HEIGHT = 200;
  const PALETTE = [[0, 0, 0], [0, 170, 0], [170, 0, 0], [170, 85, 0]];

  // ---- Screen ------------------------------------------------------------
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d');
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
      setTimeout(keepForOffline, OFFLINE_DELAY_MS);
      offerRankedPlay();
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

  // ---- Touch -------------------------------------------------------------
  // A player without a keyboard steers by swiping on the picture and has a
  // row of the keys that the title, the help and the name entry need, and a
  // box that brings up the phone's own keyboard to type. All of them make
  // key presses of the PC keyboard, which go where the real keys go.
  function pressUsage(usage, letter, shift, at) {
    let packed = usage;
    if (letter) packed |= letter.charCodeAt(0) << 8;
    if (shift) packed |= FLAG_SHIFT;
    queueKey(packed, at);
  }
  function releaseUsage(usage, at) {
    queueKey(usage | FLAG_RELEASE, at);
  }
  function tapUsage(usage, at, letter = '', shift = false) {
    pressUsage(usage, letter, shift, at);
    releaseUsage(usage, at);
  }

  // What each printable character is on a US keyboard: the key and whether
  // Shift is down, as the game's keyboard table reads them.
  const SHIFTED_CHARACTERS = {
    '!': 'Digit1', '@': 'Digit2', '#': 'Digit3', $: 'Digit4', '%': 'Digit5', '^': 'Digit6',
    '&': 'Digit7', '*': 'Digit8', '(': 'Digit9', ')': 'Digit0', _: 'Minus', '+': 'Equal',
    '{': 'BracketLeft', '}': 'BracketRight', '|': 'Backslash', ':': 'Semicolon', '"': 'Quote',
    '~': 'Backquote', '<': 'Comma', '>': 'Period', '?': 'Slash',
  };
  const PLAIN_CHARACTERS = {
    ' ': 'Space', '-': 'Minus', '=': 'Equal', '[': 'BracketLeft', ']': 'BracketRight',
    '\\': 'Backslash', ';': 'Semicolon', "'": 'Quote', '`': 'Backquote', ',': 'Comma',
    '.': 'Period', '/': 'Slash',
  };

  // Types one character as its key; one that no PC key types is left out.
  function typeCharacter(character, at) {
    if (/^[a-z]$/.test(character)) {
      tapUsage(USAGES[`Key${character.toUpperCase()}`], at, character, false);
    } else if (/^[A-Z]$/.test(character)) {
      tapUsage(USAGES[`Key${character}`], at, character.toLowerCase(), true);
    } else if (/^[0-9]$/.test(character)) {
      tapUsage(USAGES[`Digit${character}`], at);
    } else if (PLAIN_CHARACTERS[character]) {
      tapUsage(USAGES[PLAIN_CHARACTERS[character]], at);
    } else if (SHIFTED_CHARACTERS[character]) {
      tapUsage(USAGES[SHIFTED_CHARACTERS[character]], at, '', true);
    }
  }

  // The box holds what was typed since it was last emptied, so that the
  // phone's keyboard can correct and delete in it: each change is sent as
  // the Backspaces and characters that turn the old text into the new one.
  let typedText = '';
  function emptyTypeBox() {
    typeInput.value = '';
    typedText = '';
  }
  typeInput.addEventListener('focus', emptyTypeBox);
  typeInput.addEventListener('input', (event) => {
    startSound();
    const at = eventTime(event);
    const text = typeInput.value;
    let same = 0;
    while (same < text.length && same < typedText.length && text[same] === typedText[same]) ++same;
    for (let i = same; i < typedText.length; ++i) tapUsage(USAGES.Backspace, at);
    for (const character of text.slice(same)) typeCharacter(character, at);
    typedText = text;
  });
  // A phone's keyboard names its keys but not their places (no code): Enter
  // and Backspace are taken here; a key with a code went the keyboard's way.
  typeInput.addEventListener('keydown', (event) => {
    if (USAGES[event.code] !== undefined) {
      if (event.code === 'Enter') emptyTypeBox();
      return;
    }
    if (event.key === 'Enter') {
      event.preventDefault();
      tapUsage(USAGES.Enter, eventTime(event));
      emptyTypeBox();
    } else if (event.key === 'Backspace' && typeInput.value === '') {
      tapUsage(USAGES.Backspace, eventTime(event));
    }
  });

  // The on-screen keys: down while the finger is on them, so that a key
  // held repeats as a real one does. They keep the focus where it was, so
  // that the phone's keyboard stays up while a name is typed.
  for (const button of touchPanel.querySelectorAll('[data-key]')) {
    const usage = USAGES[button.dataset.key];
    const letter = button.dataset.key.startsWith('Key') ? button.dataset.key.slice(3).toLowerCase() : '';
    let down = false;
    const release = (event) => {
      if (!down) return;
      down = false;
      releaseUsage(usage, eventTime(event));
    };
    button.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      if (down) return;
      down = true;
      pressUsage(usage, letter, false, eventTime(event));
    });
    button.addEventListener('pointerup', (event) => {
      startSound();
      release(event);
    });
    button.addEventListener('pointercancel', release);
    button.addEventListener('pointerleave', release);
    button.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // A swipe on the picture is one press of the arrow key of its direction.
  // A finger that turns without lifting steers again, once it has gone as
  // far in the new direction.
  const SWIPE_MIN_PX = 24;
  let swipe = null;
  stage.addEventListener('pointerdown', (event) => {
    if (event.pointerType === 'mouse') {
      startSound();
      return;
    }
    event.preventDefault();
    swipe = { id: event.pointerId, x: event.clientX, y: event.clientY, last: '' };
    if (stage.setPointerCapture) stage.setPointerCapture(event.pointerId);
  });
  stage.addEventListener('pointermove', (event) => {
    if (!swipe || event.pointerId !== swipe.id) return;
    const dx = event.clientX - swipe.x;
    const dy = event.clientY - swipe.y;
    if (Math.max(Math.abs(dx), Math.abs(dy)) < SWIPE_MIN_PX) return;
    let code = '';
    if (Math.abs(dx) > Math.abs(dy)) code = dx > 0 ? 'ArrowRight' : 'ArrowLeft';
    else code = dy > 0 ? 'ArrowDown' : 'ArrowUp';
    if (code !== swipe.last) tapUsage(USAGES[code], eventTime(event));
    swipe.last = code;
    swipe.x = event.clientX;
    swipe.y = event.clientY;
  });
  const endSwipe = (event) => {
    if (swipe && event.pointerId === swipe.id) swipe = null;
  };
  stage.addEventListener('pointerup', (event) => {
    startSound();
    endSwipe(event);
  });
  stage.addEventListener('pointercancel', endSwipe);

  // The controls show on a touch screen, and on any page that is touched.
  function showTouchControls() {
    if (!touchPanel.hidden) return;
    document.body.classList.add('touch');
    touchPanel.hidden = false;
    helpLine.textContent = 'Swipe on the picture to steer. The keys below choose on the title; ' +
      'the box types a name.';
    fullscreenButton.textContent = 'Full screen';
    markViewportStale();
  }
  if (navigator.maxTouchPoints > 0 || matchMedia('(any-pointer: coarse)').matches) {
    showTouchControls();
  }
  window.addEventListener('touchstart', showTouchControls, { passive: true, once: true });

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
  // Browsers let a page make sound only after the player's first key or tap.
  // The button says only that, and whether the page's sound is muted: the
  // game's own sound setting (S on the title) is the game's to show.
  let audio = null;
  let speakerNode = null;
  let gain = null;
  let soundWanted = true;
  let soundStarting = false;
  let soundFailed = !window.AudioContext || replay;

  function showSoundState() {
    const running = Boolean(audio && audio.state === 'running');
    let state = 'on';
    if (soundFailed) state = 'unavailable';
    else if (!soundWanted) state = 'muted';
    else if (!running) state = 'after a key or tap';
    soundButton.textContent = `Browser sound: ${state}`;
    soundButton.setAttribute('aria-pressed', running && soundWanted ? 'true' : 'false');
  }

  async function startSound() {
    if (audio) {
      // A start that the browser held back until a key or tap.
      if (soundWanted && audio.state === 'suspended') audio.resume().catch(() => {});
      return;
    }
    if (soundStarting || soundFailed) return;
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
      soundFailed = true;
      showNotice(`The browser plays no sound: ${error.message || error}`);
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
    if (!audio || audio.state !== 'running') {
      soundWanted = true;
      startSound();
    } else {
      soundWanted = !soundWanted;
    }
    if (gain) gain.gain.value = soundWanted ? 1 : 0;
    showSoundState();
  });
  if (document.fullscreenEnabled === false) fullscreenButton.hidden = true;
  fullscreenButton.addEventListener('mousedown', (event) => event.preventDefault());
  fullscreenButton.addEventListener('click', toggleFullscreen);
  showSoundState();

  // ---- Files -------------------------------------------------------------
  // Loads the folder from the database, or stores its changes there.
  // Emscripten stores a file only when its time of change differs from the
  // stored one, in whole milliseconds: a store reports back only once the
  // clock has left the millisecond it started in, so that the next write
  // cannot carry the time of the one just stored and be skipped. A clock
  // that stands still or was set back is waited for no longer than a moment.
  // Files that the browser does not keep (a script's run, a browser without
  // storage) stay in memory, and a store of them succeeds at once.
  const CLOCK_WAIT_LIMIT_MS = 20;

  function syncFiles(folder, load) {
    if (!filesKept()) return Promise.resolve(true);
    const startedMs = Date.now();
    const startedAt = performance.now();
    return new Promise((resolve) => {
      FS.syncfs(load, (error) => {
        if (error) {
          const reason = error.message || error.name || String(error);
          showNotice(load ? `The browser could not read the stored high scores: ${reason}`
            : `The browser did not keep the high scores: ${reason}`);
        }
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

  // Every tab of the page changes the stored folder only under this lock,
  // which the browser gives back by itself if the tab goes away.
  const FILES_LOCK = 'coilix-files';
  let releaseFilesLock = null;

  function lockFiles() {
    if (!navigator.locks) return Promise.resolve();
    return new Promise((locked) => {
      navigator.locks.request(FILES_LOCK, () => new Promise((release) => {
        releaseFilesLock = release;
        locked();
      })).catch((error) => {
        console.warn('coilix: no lock on the stored files:', error);
        locked();
      });
    });
  }

  function unlockFiles() {
    if (releaseFilesLock) releaseFilesLock();
    releaseFilesLock = null;
  }

  // The folder of the scores: the browser's database where the page may
  // keep them, else memory, with a word to the player.
  async function mountSaveFolder() {
    FS.mkdir(SAVE_FOLDER);
    const kept = await storageProbe;
    FS.mount(kept ? IDBFS : MEMFS, {}, SAVE_FOLDER);
    FS.chdir(SAVE_FOLDER);
    storageKept = kept;
    if (kept && !(await syncFiles(SAVE_FOLDER, true))) {
      // Scores that could not be read must not be written over.
      FS.chdir('/');
      FS.unmount(SAVE_FOLDER);
      FS.mount(MEMFS, {}, SAVE_FOLDER);
      FS.chdir(SAVE_FOLDER);
      storageKept = false;
    }
    if (!storageKept && !scripted) {
      showNotice('This browser keeps no storage for the page: play on, but the high scores ' +
        'last only until the page is closed.');
    }
  }

  // ---- Offline -----------------------------------------------------------
  // A service worker keeps the page's few files, so that the game starts
  // with no network and can be added to a phone's home screen. It is
  // registered once the title shows, to take nothing from the start.
  const OFFLINE_DELAY_MS = 1000;
  function keepForOffline() {
    if (scripted || !('serviceWorker' in navigator) || !window.isSecureContext) return;
    navigator.serviceWorker.register('sw.js').catch((error) => {
      console.warn('coilix: the page is not kept for offline play:', error);
    });
  }

  // ---- Key scripts from the address --------------------------------------
  // Only a file of the page's own site, by a relative address: a link must
  // not make the page run a game from elsewhere.

  function scriptAddress(text) {
    const refuse = () => new Error(
      `the key script must be a file of this site, given by a relative address, not "${text}"`);
    if (/^[a-z][a-z0-9+.-]*:/i.test(text) || /^[\\/][\\/]/.test(text) || /[\\\u0000-\u001f]/.test(text)) {
      throw refuse();
    }
    const url = new URL(text, location.href);
    if (url.origin !== location.origin) throw refuse();
    return url.href;
  }

  async function fetchScript() {
    if (!scripted) return null;
    const address = scriptAddress(params.get('script'));
    const response = await fetch(address, {
      mode: 'same-origin', credentials: 'same-origin', redirect: 'error',
    });
    if (!response.ok) throw new Error(`cannot load the key script (${response.status})`);
    return response.text();
  }

  // ---- Runs of the program -----------------------------------------------
  let replayRun = null;
  let announceFinish = null;
  const finished = new Promise((resolve) => {
    announceFinish = resolve;
  });
  let lastError = '';
  let running = false;

  function takeShot(timeMs) {
    if (replayRun) replayRun.shots[timeMs] = readScreen();
  }

  function runFinished(status, toneLogPath) {
    running = false;
    const ranked = rankedRun;
    if (ranked) leaveRankedFolder();
    const result = { status };
    if (toneLogPath) {
      try {
        result.tones = FS.readFile(toneLogPath, { encoding: 'utf8' });
      } catch (error) {
        result.tones = null;
      }
    }
    if (replayRun) result.shots = replayRun.shots;
    // A replay that ran to its end has nothing to say; any run that failed
    // says why.
    if (status !== 0 || !replayRun) {
      helpLine.textContent = status === 0 ? 'Coilix has ended.'
        : `Coilix has stopped: ${lastError || `status ${status}`}`;
      againButton.hidden = false;
    }
    window.coilixResult = result;
    announceFinish(result);
    if (ranked) rankedGameEnded(ranked, status);
    else if (rankedNext) playRanked();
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

  // A run is taken before anything is awaited for it, so that no other
  // start comes between.
  function claimRun() {
    running = true;
    lastError = '';
  }

  function startProgram(args) {
    recordButton.hidden = replay;
    Module.callMain(args);
  }

  // The game as it is played, in the key-script format that the native
  // program's --script replays (web_main.cpp writes it).
  const RECORDING_FILE = '/recording.keys';
  // The recording's text, or null when no game has been recorded yet.
  function readRecording() {
    try {
      return FS.readFile(RECORDING_FILE, { encoding: 'utf8' });
    } catch (error) {
      return null;
    }
  }
  function downloadRecording() {
    const text = readRecording();
    if (text === null) {
      showNotice('No game has been recorded yet.');
      return;
    }
    const stamp = new Date().toISOString().slice(0, 19).replace(/[-:]/g, '').replace('T', '-');
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([text], { type: 'text/plain' }));
    link.download = `coilix-${stamp}.keys`;
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), RECORDING_URL_LIFE_MS);
  }
  const RECORDING_URL_LIFE_MS = 60000;
  recordButton.addEventListener('mousedown', (event) => event.preventDefault());
  recordButton.addEventListener('click', downloadRecording);

  // A page has no prompt to go back to when the game ends: the button starts
  // it afresh, with the scores as the browser keeps them now (another tab
  // may have saved meanwhile). A script's game is not played again.
  function showHelp() {
    helpLine.textContent = touchPanel.hidden
      ? 'Keys as on a PC: the title\'s letters choose, the arrow keys steer, Esc ends a round.'
      : 'Swipe on the picture to steer. The keys below choose on the title; the box types a name.';
  }
  againButton.addEventListener('click', async () => {
    if (running || rankedStarting) return;
    claimRun();
    againButton.hidden = true;
    showHelp();
    keys.length = 0;
    await syncFiles(SAVE_FOLDER, true);
    startProgram([]);
  });

  // ---- Ranked play ---------------------------------------------------------
  // Where the page is served together with the world high-score service
  // (docs/scores-service.md), a ranked game: the service issues a run (a
  // token and the clock its game is played with); the game is played as an
  // ordinary one, from empty tables, and recorded; when it ends, the
  // recording and the table it left go to the service, which replays it for
  // its verdict. The service answers at its site's root, as every address it
  // gives does.
  const SERVICE_PROBE = '/api/levels/1';
  const RUNS_ADDRESS = '/api/runs';
  const SUBMISSIONS_ADDRESS = '/api/submissions';
  // Its replay takes a moment once a worker has it: asked this often, and
  // given this long before the page points to the verdict's own page.
  const VERDICT_POLL_MS = 500;
  const VERDICT_WAIT_MS = 60000;
  // The ranked game's own files, in memory, made empty for each game.
  const RANKED_FOLDER = '/ranked';
  let rankedFolderMade = false;
  let rankedNext = false;  // asked for during an ordinary game, which ends first
  let rankedStarting = false;  // its run is being issued
  let rankedRun = null;  // the ranked game being played: token, epoch, claimed entries

  // The line for ranked play: what happens, then the links to follow it.
  function showRanked(text, links = []) {
    rankedLine.replaceChildren(text);
    for (const [label, address] of links) {
      const link = document.createElement('a');
      link.href = address;
      link.target = '_blank';
      link.rel = 'noopener';
      link.textContent = label;
      rankedLine.append(' ', link);
    }
    rankedLine.hidden = false;
  }

  // An address the service gave for itself: a path on this site.
  const siteAddress = (text) => typeof text === 'string' && /^\/(?![/\\])/.test(text);

  // The service's answer: its status and its JSON body (null if none).
  async function askService(address, options = {}) {
    const response = await fetch(address, {
      cache: 'no-store', credentials: 'same-origin', redirect: 'error', ...options,
    });
    let body = null;
    try {
      body = await response.json();
    } catch (error) {
      body = null;
    }
    return { status: response.status, body };
  }
  const postJson = (address, value) => askService(address, {
    method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(value),
  });
  const reasonOf = (answer) => (answer.body && typeof answer.body.error === 'string'
    ? answer.body.error : `status ${answer.status}`);
  // The service or its database is down (nginx answers for it when it is).
  const unavailable = (answer) => answer.status >= 500;

  // The button shows only where the service answers as itself: not from a
  // plain file server, a file on disk or a page kept for offline play.
  async function offerRankedPlay() {
    if (scripted || !/^https?:$/.test(location.protocol)) return;
    try {
      const answer = await askService(SERVICE_PROBE);
      const body = answer.body;
      if (answer.status === 200 && body && body.level === 1 && Array.isArray(body.scores)) {
        rankedButton.hidden = false;
      }
    } catch (error) {
      // No service here: no ranked play.
    }
  }

  async function issueRankedRun() {
    let answer;
    try {
      answer = await postJson(RUNS_ADDRESS, {});
    } catch (error) {
      throw new Error('No ranked game: the scores service cannot be reached.');
    }
    const body = answer.body;
    if (answer.status !== 201 || !body || typeof body.token !== 'string' ||
        !Number.isSafeInteger(body.epoch) || body.epoch < 0) {
      throw new Error(unavailable(answer)
        ? `No ranked game: the scores service is unavailable (${reasonOf(answer)}).`
        : `No ranked game: the scores service issued no run (${reasonOf(answer)}).`);
    }
    return { token: body.token, epoch: body.epoch, claimed: [] };
  }

  function startRankedGame(run) {
    if (!rankedFolderMade) {
      FS.mkdir(RANKED_FOLDER);
      rankedFolderMade = true;
    }
    FS.mount(MEMFS, {}, RANKED_FOLDER);
    FS.chdir(RANKED_FOLDER);
    rankedRun = run;
    claimRun();
    keys.length = 0;
    againButton.hidden = true;
    rankedButton.hidden = true;
    showHelp();
    showRanked('A ranked game, from empty high scores: Q on the title ends it and sends it ' +
      'to the scores service.');
    startProgram(['--epoch', String(run.epoch), '--ranked']);
  }

  // The game has read its table for the claim: its folder goes.
  function leaveRankedFolder() {
    FS.chdir(SAVE_FOLDER);
    FS.unmount(RANKED_FOLDER);
    rankedRun = null;
  }

  // An entry of the ranked game's table (web_main.cpp hands them over).
  function claimEntry(level, place, nameBytes, score) {
    if (rankedRun) {
      rankedRun.claimed.push({ level, place, name: String.fromCharCode(...nameBytes), score });
    }
  }

  async function awaitVerdict(address) {
    const deadline = performance.now() + VERDICT_WAIT_MS;
    while (performance.now() < deadline) {
      try {
        const answer = await askService(address);
        if (answer.status === 200 && answer.body && answer.body.state !== 'queued') {
          return answer.body;
        }
      } catch (error) {
        // The service may be back in a moment.
      }
      await new Promise((resolve) => setTimeout(resolve, VERDICT_POLL_MS));
    }
    return null;
  }

  function verdictWords(verdict) {
    if (!verdict) return 'Sent; the verdict is not in yet, its page will show it.';
    if (verdict.state === 'rejected') return `Rejected: ${verdict.reason}.`;
    if (verdict.state !== 'accepted') return `The verdict: ${verdict.state}.`;
    const scores = Array.isArray(verdict.scores) ? verdict.scores : [];
    if (!scores.length) return 'Accepted, reproduced by replay: the game left no score.';
    return 'Accepted, reproduced by replay: ' + scores.map(
      (row) => `${row.name} ${row.score} on level ${row.level}, rank ${row.rank}`).join('; ') + '.';
  }

  async function submitRankedGame(run) {
    const recording = readRecording();
    if (recording === null) {
      showRanked('The ranked game left no recording; nothing was sent.');
      return;
    }
    showRanked('Sending the ranked game to the scores service\u2026');
    let answer;
    try {
      answer = await postJson(SUBMISSIONS_ADDRESS,
                              { token: run.token, recording, claimed: run.claimed });
    } catch (error) {
      answer = null;
    }
    if (!answer || unavailable(answer)) {
      const why = answer ? `is unavailable (${reasonOf(answer)})` : 'cannot be reached';
      showRanked(`The ranked game was not sent: the scores service ${why}. ` +
        '"Download this game" keeps its recording.');
      return;
    }
    const body = answer.body;
    if (answer.status !== 202 || !body || !siteAddress(body.status) || !siteAddress(body.page)) {
      showRanked(`The scores service refused the ranked game: ${reasonOf(answer)}.`);
      return;
    }
    const level = run.claimed.length ? run.claimed[0].level : 0;
    const links = [['Its verdict', body.page],
      level ? [`Level ${level}'s high scores`, `/levels/${level}`] : ['The world high scores', '/']];
    showRanked('Sent; the scores service is replaying it\u2026', links);
    showRanked(verdictWords(await awaitVerdict(body.status)), links);
  }

  async function rankedGameEnded(run, status) {
    rankedButton.hidden = false;
    rankedButton.disabled = true;
    try {
      if (status === 0) {
        await submitRankedGame(run);
      } else {
        showRanked(`The ranked game stopped (${lastError || `status ${status}`}); nothing was sent.`);
      }
    } finally {
      rankedButton.disabled = false;
    }
  }

  // The page cannot end a game as the player does (the game knows no other
  // way out than Q on its title): a game in progress is played to its end
  // first.
  async function playRanked() {
    rankedNext = false;
    rankedStarting = true;
    rankedButton.disabled = true;
    showRanked('Asking the scores service for a ranked game\u2026');
    try {
      startRankedGame(await issueRankedRun());
    } catch (error) {
      showRanked(error.message);
    } finally {
      rankedStarting = false;
      rankedButton.disabled = false;
    }
  }

  rankedButton.addEventListener('mousedown', (event) => event.preventDefault());
  rankedButton.addEventListener('click', () => {
    if (rankedStarting || rankedButton.disabled) return;
    if (!running) {
      playRanked();
      return;
    }
    rankedNext = true;
    rankedButton.disabled = true;
    showRanked('The ranked game comes next: Q on the title ends this game first.');
  });

  function showError(message) {
    helpLine.textContent = `Coilix could not start: ${message}`;
  }

  // A fault in the game (the C++ code has no exceptions here) stops it.
  window.addEventListener('error', (event) => showError(String(event.message || event.error)));

  // The program's messages to the player ("coilix: ...") are shown on the
  // page; the console has them all.
  function printError(text) {
    console.warn(text);
    const match = /^coilix: (.*)$/.exec(text);
    if (match) {
      lastError = match[1];
      showNotice(match[1]);
    }
  }

  // Emscripten's module: the page starts the game itself once the scores
  // and the key script are in. The key script is fetched from here at once;
  // the scores are loaded as soon as Emscripten's file system exists.
  const scriptText = fetchScript();
  // Their failures are reported where they are awaited.
  scriptText.catch(() => {});
  wasmModule.catch(() => {});
  // The file system can write files only once the program's memory exists.
  let announceMemory = null;
  const memoryReady = new Promise((resolve) => {
    announceMemory = resolve;
  });
  window.Module = {
    noInitialRun: true,
    instantiateWasm: (imports, receiveInstance) => {
      wasmModule
        .then((module) => WebAssembly.instantiate(module, imports))
        .then((instance) => {
          receiveInstance(instance);
          announceMemory();
        })
        .catch((error) => showError(String(error)));
      return {};
    },
    print: (text) => console.log(text),
    printErr: printError,
    preInit: [() => {
      addRunDependency('coilix-files');
      Promise.all([memoryReady.then(mountSaveFolder), scriptText]).then(([, script]) => {
        if (script !== null) FS.writeFile('/script.txt', script);
        Module.coilixArguments = mainArguments(script);
        removeRunDependency('coilix-files');
      }).catch((error) => {
        console.warn(error);
        showError(error.message);
      });
    }],
    onRuntimeInitialized: () => {
      claimRun();
      startProgram(Module.coilixArguments || []);
    },
    onAbort: (reason) => showError(String(reason)),
  };

  return {
    sleepUntil, nextKey, toggleFullscreen, showPaused, showWaitingForKey, noteWaitEnd, viewportChanged, setGeometry, drawRows,
    speakerTone, syncFiles, takeShot, runFinished, finished,
    filesShared: filesKept, lockFiles, unlockFiles, claimEntry,
    firstFrameMs: () => firstFrameMs,
    readScreen,
    soundReport,
    wakeLog: () => wakeLog,
  };
})();
