// Drives the browser version in headless Chromium: the key scripts replayed on
// the virtual clock against the native headless runner's screens and tone
// log, real key presses, the scores kept across a reload, and no request that
// leaves the page's own server.
//
//   node run-tests.js --page build/web --coilix build/debug/coilix
'use strict';

const assert = require('node:assert/strict');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const puppeteer = require('puppeteer-core');
const { startServer, CHROMIUM_ARGS, chromiumPath, ROOT, option } = require('./static-server');
const { storedScores, storeScores } = require('./page-storage');

const WIDTH = 320;
const HEIGHT = 200;

const PAGE_DIR = option('--page', path.join(ROOT, 'build/web'));
const COILIX = option('--coilix', path.join(ROOT, 'build/debug/coilix'));
const SCRIPTS_DIR = path.join(__dirname, 'scripts');

let server;
let origin;
let browser;
let userDataDir;
const foreignRequests = [];

before(async () => {
  ({ server, origin } = await startServer(PAGE_DIR, SCRIPTS_DIR));
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-chromium-'));
  browser = await puppeteer.launch({
    executablePath: chromiumPath(),
    headless: true,
    userDataDir,
    args: CHROMIUM_ARGS,
  });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
});

// A page in a browser context of its own, so that its storage starts empty.
async function freshPage(context, siteOrigin = origin) {
  const page = await (context || await browser.createBrowserContext()).newPage();
  page.on('request', (request) => {
    const url = request.url();
    if (!url.startsWith(`${siteOrigin}/`) && !url.startsWith('data:')) foreignRequests.push(url);
  });
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport({ width: 1000, height: 680 });
  return page;
}

// ---- Key scripts and the native reference ------------------------------------
function scriptHeader(name) {
  const text = fs.readFileSync(path.join(SCRIPTS_DIR, name), 'utf8');
  const field = (key) => {
    const match = text.match(new RegExp(`^# ${key}: (.*)$`, 'm'));
    return match ? match[1].trim() : null;
  };
  return {
    name,
    shots: (field('shots') || '').split(',').filter(Boolean).map(Number),
    epoch: field('epoch') || '0',
    maxMs: field('max-ms') || '3600000',
  };
}

// Runs the native headless runner in dir (where clx.dat lives).
function nativeRun(script, dir) {
  const shots = nativeShots(path.join(SCRIPTS_DIR, script.name), script.shots, dir,
                            ['--epoch', script.epoch, '--max-ms', script.maxMs,
                             '--tones', path.join(dir, 'tones.txt')]);
  return { shots, tones: fs.readFileSync(path.join(dir, 'tones.txt'), 'utf8') };
}

// The native screens at the given times, as strings of colour digits.
function nativeShots(scriptPath, times, dir, options = []) {
  const args = ['--headless', '--script', scriptPath, ...options];
  for (const ms of times) args.push('--shot', `${ms}:${path.join(dir, `${ms}.raw`)}`);
  execFileSync(COILIX, args, { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const shots = {};
  for (const ms of times) {
    shots[ms] = Array.from(fs.readFileSync(path.join(dir, `${ms}.raw`))).join('');
  }
  return shots;
}

// A script written for one test, in a folder of its own.
function writeScript(text) {
  const dir = tempDir();
  const file = path.join(dir, 'test.keys');
  fs.writeFileSync(file, text);
  return { dir, file };
}

async function browserRun(page, script) {
  const query = new URLSearchParams({
    script: `/scripts/${script.name}`, epoch: script.epoch,
    shots: script.shots.join(','), 'max-ms': script.maxMs,
  });
  await page.goto(`${origin}/index.html?${query}`);
  return page.evaluate(() => CoilixHost.finished);
}

function describeDifference(expected, actual) {
  let count = 0;
  let first = -1;
  for (let i = 0; i < WIDTH * HEIGHT; ++i) {
    if (expected[i] !== actual[i]) {
      count += 1;
      if (first < 0) first = i;
    }
  }
  if (count === 0) return null;
  return `${count} pixels differ, the first at (${first % WIDTH}, ${Math.floor(first / WIDTH)}):` +
         ` native ${expected[first]}, canvas ${actual[first]}`;
}

function assertSameRun(native, web, script) {
  assert.equal(web.status, 0, `${script.name}: exit status`);
  for (const ms of script.shots) {
    assert.equal(describeDifference(native.shots[ms], web.shots[ms]), null,
                 `${script.name}: the screen at ${ms} ms`);
  }
  assert.equal(web.tones, native.tones, `${script.name}: the tone log`);
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function tempDir() {
  return fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-native-'));
}

// ---- The tests -----------------------------------------------------------------
test('key scripts replay on the canvas pixel for pixel, with the native tone log', async () => {
  for (const name of ['title_and_menus.keys', 'round.keys', 'victory.keys']) {
    const script = scriptHeader(name);
    const native = nativeRun(script, tempDir());
    const page = await freshPage();
    const web = await browserRun(page, script);
    await page.browserContext().close();
    assertSameRun(native, web, script);
  }
});

test('a replay takes its clock from the script\'s epoch line, as the native runner does', async () => {
  const script = scriptHeader('epoch_line.keys');
  const dir = tempDir();
  // Neither run is given an epoch: both must read the script's first line.
  const native = {
    shots: nativeShots(path.join(SCRIPTS_DIR, script.name), script.shots, dir,
                       ['--max-ms', script.maxMs, '--tones', path.join(dir, 'tones.txt')]),
    tones: fs.readFileSync(path.join(dir, 'tones.txt'), 'utf8'),
  };
  const atZero = nativeShots(path.join(SCRIPTS_DIR, script.name), script.shots, tempDir(),
                             ['--epoch', '0', '--max-ms', script.maxMs]);
  assert.ok(script.shots.some((ms) => atZero[ms] !== native.shots[ms]),
            'the epoch line changes the round');
  const page = await freshPage();
  const query = new URLSearchParams({
    script: `/scripts/${script.name}`, shots: script.shots.join(','), 'max-ms': script.maxMs,
  });
  await page.goto(`${origin}/index.html?${query}`);
  const web = await page.evaluate(() => CoilixHost.finished);
  await page.browserContext().close();
  assertSameRun(native, web, script);
});

// ---- The player's scores in the browser --------------------------------------
// The page as a player opens it, once its title shows.
async function openGame(page, query = '') {
  await page.goto(`${origin}/index.html${query}`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
}

const noticeText = (page) => page.evaluate(() => document.getElementById('notice').textContent);
const screenOf = (page) => page.evaluate(() => CoilixHost.readScreen());

// What the native runner keeps after a round ended at once and this name typed
// on a table whose level-1 scores are all below zero.
function nativeScoresAfterName(name) {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'clx.dat'), scoresBelowZero());
  const typed = [...name].map((key, i) => `${NAME_ENTRY_MS + 10 * i} ${key}\n`).join('');
  const { file } = writeScript(`0 p\n500 esc\n${typed}${NAME_ENTRY_MS + 10 * name.length} enter\n`);
  execFileSync(COILIX, ['--headless', '--script', file, '--max-ms', String(NAME_ENTRY_MS + 5000)],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  return Array.from(fs.readFileSync(path.join(dir, 'clx.dat')));
}

// The native screen of the high-score table of level 1 (H on the title) for
// the given clx.dat.
function nativeTable(bytes) {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'clx.dat'), Buffer.from(bytes));
  const { file } = writeScript('0 h\n3000 q\n');
  return nativeShots(file, [1000], dir)[1000];
}

// A round started and ended at once on the title of a page whose stored
// table asks any level-1 round for a name, up to the name's prompt.
async function reachNameEntry(page, prompt) {
  await page.keyboard.press('KeyP');
  await sleep(500);
  await page.keyboard.press('Escape');
  await page.waitForFunction((expected) => CoilixHost.readScreen() === expected,
                             { timeout: 15000, polling: 100 }, prompt);
}

test('a name typed after a round is kept in the browser: the same bytes as the native clx.dat, shown after a reload', async () => {
  const expected = nativeScoresAfterName('xy');
  const prompt = nativeNameEntry([]);
  const page = await freshPage();
  await openGame(page);
  await storeScores(page, scoresBelowZero());
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await reachNameEntry(page, prompt);
  await page.keyboard.press('KeyX');
  await page.keyboard.press('KeyY');
  await page.keyboard.press('Enter');
  await sleep(1000);
  assert.deepEqual(await storedScores(page), expected, 'the stored clx.dat');

  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.keyboard.press('KeyH');
  await sleep(1000);
  const table = await screenOf(page);
  await page.browserContext().close();
  assert.equal(describeDifference(nativeTable(expected), table), null, 'the table after a reload');
});

test('a save the browser refuses keeps the old scores and says so on the page', async () => {
  const prompt = nativeNameEntry([]);
  const page = await freshPage();
  await openGame(page);
  await storeScores(page, scoresBelowZero());
  // The browser's storage is full: IndexedDB refuses every write from now on.
  await page.evaluateOnNewDocument(() => {
    IDBObjectStore.prototype.put = function put() {
      throw new DOMException('the storage is full', 'QuotaExceededError');
    };
  });
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await reachNameEntry(page, prompt);
  await page.keyboard.press('KeyX');
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => /high scores/.test(document.getElementById('notice').textContent),
                             { timeout: 5000 });
  const notice = await noticeText(page);
  const stored = await storedScores(page);
  await page.browserContext().close();
  assert.match(notice, /the storage is full/, 'the browser\'s reason');
  assert.deepEqual(stored, Array.from(scoresBelowZero()), 'the stored table');
});

test('scores that an earlier page stored without permissions are shown again', async () => {
  const dir = tempDir();
  nativeRun(scriptHeader('victory.keys'), dir);
  const saved = Array.from(fs.readFileSync(path.join(dir, 'clx.dat')));

  const page = await freshPage();
  await openGame(page);  // the page makes its database
  await page.evaluate((bytes) => new Promise((resolve, reject) => {
    const opened = indexedDB.open('/coilix');
    opened.onerror = () => reject(opened.error);
    opened.onsuccess = () => {
      const store = opened.result.transaction('FILE_DATA', 'readwrite').objectStore('FILE_DATA');
      const entry = { timestamp: new Date(), mode: 0o100000, contents: new Uint8Array(bytes) };
      const put = store.put(entry, '/coilix/clx.dat');
      put.onsuccess = resolve;
      put.onerror = () => reject(put.error);
    };
  }), saved);
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.keyboard.press('KeyH');
  await sleep(1000);
  const table = await screenOf(page);
  await page.browserContext().close();
  assert.equal(describeDifference(nativeTable(saved), table), null, 'the table');
});

test('a replay link never touches the stored scores, and a script from elsewhere is refused', async () => {
  const other = await startServer(SCRIPTS_DIR, SCRIPTS_DIR);
  const page = await freshPage();
  await openGame(page);
  await storeScores(page, scoresBelowZero());

  const refused = [
    'data:text/plain,0%20p',
    `${other.origin}/victory.keys`,
    `//127.0.0.1:${new URL(other.origin).port}/victory.keys`,
    'javascript:alert(1)',
    '\\\\evil.example/victory.keys',
  ];
  for (const address of refused) {
    await page.goto(`${origin}/index.html?${new URLSearchParams({ script: address })}`);
    await page.waitForFunction(() => /could not start/.test(document.getElementById('help').textContent),
                               { timeout: 5000 });
    const help = await page.evaluate(() => document.getElementById('help').textContent);
    assert.match(help, /a file of this site/, `${address} refused`);
  }
  await other.server.stop();

  // A replay of a victory on this site runs, and its table stays its own.
  const victory = scriptHeader('victory.keys');
  const native = nativeRun(victory, tempDir());
  const web = await browserRun(page, victory);
  assertSameRun(native, web, victory);
  const stored = await storedScores(page);
  await page.browserContext().close();
  assert.deepEqual(stored, Array.from(scoresBelowZero()), 'the stored table after the replay');
});

test('a bad epoch in the address is refused with its reason on the page', async () => {
  const page = await freshPage();
  for (const epoch of ['-1', '4294967296', '1e9', 'x']) {
    await page.goto(`${origin}/index.html?script=/scripts/round.keys&epoch=${encodeURIComponent(epoch)}`);
    await page.waitForFunction(() => /has stopped/.test(document.getElementById('help').textContent),
                               { timeout: 5000 });
    const said = await page.evaluate(
      () => document.getElementById('help').textContent + document.getElementById('notice').textContent);
    assert.match(said, /from 0 to 4294967295/, `epoch ${epoch}`);
  }
  await page.browserContext().close();
});

test('a browser without storage plays, and the page says the scores are not kept', async () => {
  const page = await freshPage();
  await page.evaluateOnNewDocument(() => {
    Object.defineProperty(window, 'indexedDB', {
      get() { throw new DOMException('storage is disabled', 'SecurityError'); },
    });
  });
  await openGame(page);
  const title = await screenOf(page);
  await page.keyboard.press('KeyP');
  await sleep(1000);
  const round = await screenOf(page);
  const notice = await noticeText(page);
  await page.browserContext().close();
  assert.notEqual(describeDifference(title, round), null, 'a round started');
  assert.match(notice, /keeps no storage/);
});

// Native screens of a level-1 round started at 0 and steered up at one of the
// given ticks, at the middle of every tick from two ticks after the turn (so
// that none shows the round before it) up to lastTick. The page's clock runs
// on from the epoch with the game's own seconds (it records the game): the
// round, started some seconds in, takes its rabbits from a later second.
const LEVEL_1_TICK_MS = 120;
const ROUND_START_LATEST_S = 12;
function nativeSteeredRounds(epoch, steerTicks, lastTick) {
  const screens = [];
  for (let late = 0; late <= ROUND_START_LATEST_S; ++late) {
    screens.push(...nativeSteeredRoundsAt(epoch + late, steerTicks, lastTick));
  }
  return screens;
}

function nativeSteeredRoundsAt(epoch, steerTicks, lastTick) {
  const screens = [];
  for (const steerTick of steerTicks) {
    const { dir, file } = writeScript(
      `0 p\n${steerTick * LEVEL_1_TICK_MS + LEVEL_1_TICK_MS / 2} up\n`);
    const times = [];
    for (let tick = steerTick + 2; tick <= lastTick; ++tick) {
      times.push(tick * LEVEL_1_TICK_MS + LEVEL_1_TICK_MS / 2);
    }
    const shots = nativeShots(file, times, dir,
                              ['--epoch', String(epoch), '--max-ms', String((lastTick + 1) * LEVEL_1_TICK_MS)]);
    screens.push(...Object.values(shots));
  }
  return screens;
}

test('real key presses: the title, L for the level, a round started and steered, with sound', async () => {
  const title = writeScript('3000 q\n');
  const titleShot = nativeShots(title.file, [50], title.dir)[50];
  const level = writeScript('0 l\n3000 q\n');
  const levelShot = nativeShots(level.file, [1500], level.dir)[1500];
  // The round's rabbits come from the clock in seconds at its start: a
  // clock that stands still makes the round the native runner's.
  const EPOCH_S = 1700000000;

  const page = await freshPage();
  await page.evaluateOnNewDocument((ms) => { Date.now = () => ms; }, EPOCH_S * 1000);
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  const screen = () => page.evaluate(() => CoilixHost.readScreen());
  assert.equal(describeDifference(titleShot, await screen()), null, 'the title');

  await page.keyboard.press('KeyL');
  // The level's animation lasts a quarter of a second, and its first frame
  // is already the last one's picture (the new digit, the eye open): seen
  // once, the wink may still follow. So the picture must come, then still be
  // there once the animation is surely over; a busy machine may hold the
  // page up for longer.
  const showsLevel = () => page.waitForFunction(
    (expected) => CoilixHost.readScreen() === expected, { timeout: 5000, polling: 50 },
    levelShot).catch(() => {});
  await showsLevel();
  await sleep(400);
  await showsLevel();
  assert.equal(describeDifference(levelShot, await screen()), null, 'level 2 after L');
  await page.keyboard.press('KeyL');
  await page.keyboard.press('KeyL');
  await page.keyboard.press('KeyL');
  await page.keyboard.press('KeyL');  // back to level 1
  await sleep(2000);

  // Up about a second into the round, the screen a second later: it must be
  // the native screen of the round steered up at some tick near then.
  await page.keyboard.press('KeyP');
  await sleep(1000);
  await page.keyboard.press('ArrowUp');
  await sleep(1000);
  const steered = await screen();
  // The first key started the speaker; the round's tones (its rabbits', and
  // the death animation's clicks once Esc ends it) go through the audio
  // worklet.
  await page.keyboard.press('Escape');
  await page.waitForFunction(async () => (await CoilixHost.soundReport()).peak > 0.05,
                             { timeout: 8000, polling: 200 }).catch(() => {});
  const sound = await page.evaluate(() => CoilixHost.soundReport());
  await page.browserContext().close();
  assert.equal(sound.state, 'running', 'the sound started with the first key');
  assert.ok(sound.blocks > 0 && sound.peak > 0.05, `the speaker sounded: ${JSON.stringify(sound)}`);
  const candidates = nativeSteeredRounds(EPOCH_S, [4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14], 30);
  assert.ok(candidates.some((candidate) => candidate === steered),
            'the canvas shows none of the native screens of a round steered up');
});

test('the screen follows the page: a smaller page, a smaller sharp canvas with the same picture', async () => {
  const title = writeScript('3000 q\n');
  const titleShot = nativeShots(title.file, [50], title.dir)[50];
  const page = await freshPage();
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  const canvasWidth = () => page.evaluate(() => document.getElementById('screen').width);
  const large = await canvasWidth();
  await page.setViewport({ width: 500, height: 400 });
  // The game looks at the page's size after each of its waits (a quarter of
  // a second at most on the title).
  await page.waitForFunction((before) => document.getElementById('screen').width !== before,
                             { timeout: 5000 }, large);
  const small = await canvasWidth();
  const screen = await page.evaluate(() => CoilixHost.readScreen());
  await page.browserContext().close();
  assert.ok(small < large && small % WIDTH === 0, `canvas width ${large}, then ${small}`);
  assert.equal(describeDifference(titleShot, screen), null, 'the title after the resize');
});

// A high-score file whose level-1 scores are all below zero: any round on
// level 1, even one ended at once, earns a place and asks for a name.
function scoresBelowZero() {
  const bytes = Buffer.alloc(1300);
  for (let place = 0; place < 10; ++place) bytes.fill(0xff, place * 26 + 22, place * 26 + 26);
  return bytes;
}

// The native screen of the name entry after a round started and ended at
// once, with these keys typed into the name.
const NAME_ENTRY_MS = 20000;
function nativeNameEntry(keys) {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'clx.dat'), scoresBelowZero());
  const typed = keys.map((key, i) => `${NAME_ENTRY_MS + 10 * i} ${key}\n`).join('');
  const { file } = writeScript(`0 p\n500 esc\n${typed}`);
  const at = NAME_ENTRY_MS + 10 * keys.length + 500;
  return nativeShots(file, [at], dir, ['--max-ms', String(at + 1000)])[at];
}

// The screens with 1 to 19 letters typed, the name entry's limit.
function nativeNamesOf(first, letter) {
  const screens = [];
  for (let count = 1; count <= 19; ++count) {
    screens.push(nativeNameEntry([first, ...Array(count - 1).fill(letter)]));
  }
  return screens;
}

test('a held key repeats at the PC rate, a tap and a key held out of focus do not; Pause holds the game', async () => {
  const prompt = nativeNameEntry([]);
  const page = await freshPage();
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  const screen = () => page.evaluate(() => CoilixHost.readScreen());
  const paused = () => page.evaluate(
    () => [!document.getElementById('paused').hidden, document.title]);

  // Pause in a round: the snake stands still until the next key, which goes
  // nowhere else; then it moves on.
  await page.keyboard.press('KeyP');
  await sleep(400);
  await page.keyboard.press('Pause');
  await sleep(200);
  assert.deepEqual(await paused(), [true, 'Coilix - Paused']);
  const held = await screen();
  await sleep(800);
  assert.equal(describeDifference(held, await screen()), null, 'the round moved while paused');
  await page.keyboard.press('Escape');  // ends the pause, not the round
  await sleep(300);
  assert.deepEqual(await paused(), [false, 'Coilix']);
  assert.notEqual(describeDifference(held, await screen()), null, 'the round did not go on');
  await page.keyboard.press('Escape');
  await sleep(2000);

  // No points, no place in the table: the still end screen waits for any
  // key, and the bar and the tab's title say so until it comes.
  const waiting = () => page.evaluate(
    () => [!document.getElementById('waiting').hidden, document.title]);
  assert.deepEqual(await waiting(), [true, 'Coilix - press a key']);
  await page.keyboard.press('Space');
  await sleep(300);
  assert.deepEqual(await waiting(), [false, 'Coilix']);

  // Back on the title; with every level-1 score below zero any round asks for
  // a name.
  await storeScores(page, scoresBelowZero());
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.keyboard.press('KeyP');
  await sleep(500);
  await page.keyboard.press('Escape');
  await page.waitForFunction((expected) => CoilixHost.readScreen() === expected,
                             { timeout: 15000, polling: 100 }, prompt);

  // A tap types once.
  const bs = nativeNamesOf('b', 'a');
  await page.keyboard.down('KeyB');
  await sleep(150);
  await page.keyboard.up('KeyB');
  await sleep(700);
  assert.equal(describeDifference(bs[0], await screen()), null, 'a tap typed once');

  // A held key, with the browser's own repeats coming thirty times a second
  // (which the game must ignore): the press, then a repeat after 500 ms and
  // every 1000 / 10.9 ms after that.
  await page.keyboard.down('KeyA');
  const downAt = Date.now();
  while (Date.now() - downAt < 1500) {
    await sleep(33);
    await page.keyboard.down('KeyA');  // event.repeat
  }
  await page.keyboard.up('KeyA');
  const heldMs = Date.now() - downAt;
  await sleep(500);
  const typed = bs.indexOf(await screen());
  assert.ok(typed > 0, 'the name shows none of the native screens of b and a row of a');
  const expected = 1 + 1 + Math.floor((heldMs - 500) / (1000 / 10.9));
  assert.ok(Math.abs(typed - expected) <= 1,
            `${typed} a typed in ${heldMs} ms held, the PC's rate types ${expected}`);

  // A key held while the page loses the focus stops there: the page hears of
  // no release made elsewhere.
  const withC = nativeNameEntry(['b', ...Array(typed).fill('a'), 'c']);
  await page.keyboard.down('KeyC');
  await sleep(100);
  await page.evaluate(() => window.dispatchEvent(new Event('blur')));
  await sleep(1200);
  await page.keyboard.up('KeyC');
  assert.equal(describeDifference(withC, await screen()), null, 'C typed once');
  await page.browserContext().close();
});

// ---- Phones -----------------------------------------------------------------------
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_LANDSCAPE = { ...PHONE, width: 844, height: 390 };

const rectOf = (page, selector) => page.evaluate((s) => {
  const r = document.querySelector(s).getBoundingClientRect();
  return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height };
}, selector);
// Rectangles that share more than the rounding of device pixels.
const EDGE_PX = 1;
const overlap = (a, b) => a.left < b.right - EDGE_PX && b.left < a.right - EDGE_PX &&
  a.top < b.bottom - EDGE_PX && b.top < a.bottom - EDGE_PX;

// A swipe on the middle of the picture (or at the given point).
async function swipe(page, direction, at = null) {
  const stage = await rectOf(page, '#stage');
  const x = at ? at.x : (stage.left + stage.right) / 2;
  const y = at ? at.y : (stage.top + stage.bottom) / 2;
  const [dx, dy] = { up: [0, -80], down: [0, 80], left: [-80, 0], right: [80, 0] }[direction];
  await page.touchscreen.touchStart(x, y);
  for (let step = 1; step <= 4; ++step) await page.touchscreen.touchMove(x + (dx * step) / 4, y + (dy * step) / 4);
  await page.touchscreen.touchEnd();
}

test('a phone: keys beside or below a picture as large as fits, nothing cut, in both orientations', async () => {
  const page = await freshPage();
  for (const viewport of [PHONE, PHONE_LANDSCAPE]) {
    await page.setViewport(viewport);
    await openGame(page);
    await page.waitForFunction(() => !document.getElementById('touch').hidden);
    // The game follows the page's size after its next wait.
    await sleep(600);
    const canvas = await rectOf(page, '#screen');
    const touch = await rectOf(page, '#touch');
    const bar = await rectOf(page, '#bar');
    const fits = await page.evaluate(() => {
      const side = document.getElementById('side');
      const help = document.getElementById('help');
      return { side: side.scrollHeight <= side.clientHeight + 1, help: help.scrollWidth <= help.clientWidth + 1 };
    });
    const name = `${viewport.width} x ${viewport.height}`;
    assert.ok(!overlap(canvas, touch) && !overlap(canvas, bar), `${name}: the keys cover the picture`);
    assert.ok(canvas.left >= 0 && canvas.top >= 0 && canvas.right <= viewport.width + 0.5 &&
              canvas.bottom <= viewport.height + 0.5, `${name}: the picture leaves the page`);
    const largest = Math.min(viewport.width, viewport.height * 4 / 3);
    assert.ok(canvas.width >= 0.6 * largest, `${name}: a picture ${canvas.width} wide, ${largest} would fit`);
    assert.ok(fits.side && fits.help, `${name}: the keys or the help line are cut`);
    assert.ok(touch.bottom <= viewport.height + 0.5 && bar.bottom <= viewport.height + 0.5,
              `${name}: the controls go past the page`);
  }
  // In portrait the picture takes the whole width.
  await page.setViewport(PHONE);
  await sleep(600);
  const portrait = await rectOf(page, '#screen');
  await page.browserContext().close();
  assert.ok(portrait.width >= PHONE.width - 2, `portrait: a picture ${portrait.width} wide`);
});

test('a phone: Enter on the screen starts a round, a swipe steers it, and no swipe leaves the page', async () => {
  const EPOCH_S = 1700000000;
  const page = await freshPage();
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument((ms) => { Date.now = () => ms; }, EPOCH_S * 1000);
  await openGame(page);
  const start = await page.evaluate(() => [location.href, history.length]);

  await page.tap('[data-key="Enter"]');
  await sleep(1000);
  await swipe(page, 'up');
  await sleep(1000);
  const steered = await screenOf(page);

  // Swipes in every direction, on the picture and from the page's edges.
  const stage = await rectOf(page, '#stage');
  for (const direction of ['left', 'right', 'up', 'down']) {
    await swipe(page, direction);
    await swipe(page, direction, { x: direction === 'right' ? 2 : PHONE.width - 2, y: stage.bottom / 2 });
    await swipe(page, direction, { x: PHONE.width / 2, y: direction === 'down' ? 2 : stage.bottom - 2 });
  }
  await sleep(300);
  const end = await page.evaluate(() => [location.href, history.length]);
  await page.browserContext().close();

  const candidates = nativeSteeredRounds(EPOCH_S, [4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14], 30);
  assert.ok(candidates.some((candidate) => candidate === steered),
            'the canvas shows none of the native screens of a round steered up');
  assert.deepEqual(end, start, 'the page went elsewhere');
});

test('a phone: a name typed with the phone\'s keyboard and the screen\'s Enter is kept as the native clx.dat', async () => {
  const expected = nativeScoresAfterName('xY');
  const prompt = nativeNameEntry([]);
  const page = await freshPage();
  await page.setViewport(PHONE);
  await openGame(page);
  await storeScores(page, scoresBelowZero());
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.tap('[data-key="Enter"]');
  await sleep(500);
  await page.tap('[data-key="Escape"]');
  await page.waitForFunction((wanted) => CoilixHost.readScreen() === wanted,
                             { timeout: 15000, polling: 100 }, prompt);
  await page.tap('#type-keys');
  // The phone's keyboard sends text, no key codes; a slip corrected with
  // its Backspace is a Backspace in the game too.
  await page.keyboard.sendCharacter('x');
  await page.keyboard.sendCharacter('q');
  await page.evaluate(() => {
    const box = document.getElementById('type-keys');
    box.value = box.value.slice(0, -1);
    box.dispatchEvent(new InputEvent('input', { inputType: 'deleteContentBackward' }));
  });
  await page.keyboard.sendCharacter('Y');
  await page.tap('[data-key="Enter"]');
  await sleep(1000);
  const stored = await storedScores(page);
  await page.browserContext().close();
  assert.deepEqual(stored, expected, 'the stored clx.dat');
});

// ---- Two tabs, and the recording ---------------------------------------------------
// What the native runner keeps after the names' rounds, one after the other.
function nativeScoresAfterNames(names) {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'clx.dat'), scoresBelowZero());
  for (const name of names) {
    const typed = [...name].map((key, i) => `${NAME_ENTRY_MS + 10 * i} ${key}\n`).join('');
    const { file } = writeScript(`0 p\n500 esc\n${typed}${NAME_ENTRY_MS + 10 * name.length} enter\n`);
    execFileSync(COILIX, ['--headless', '--script', file, '--max-ms', String(NAME_ENTRY_MS + 5000)],
                 { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  }
  return Array.from(fs.readFileSync(path.join(dir, 'clx.dat')));
}

test('two tabs saving at once keep both entries', async () => {
  const prompt = nativeNameEntry([]);
  const context = await browser.createBrowserContext();
  const first = await freshPage(context);
  const second = await freshPage(context);
  await openGame(first);
  await storeScores(first, scoresBelowZero());
  for (const page of [first, second]) {
    if (page === first) await page.reload();
    else await page.goto(`${origin}/index.html`);
    await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  }
  // Both tabs loaded the same table; both are asked for a name.
  await Promise.all([reachNameEntry(first, prompt), reachNameEntry(second, prompt)]);
  await first.keyboard.press('KeyA');
  await second.keyboard.press('KeyB');
  await Promise.all([first.keyboard.press('Enter'), second.keyboard.press('Enter')]);
  await sleep(2000);
  const stored = await storedScores(first);
  await context.close();
  const inEitherOrder = [nativeScoresAfterNames(['a', 'b']), nativeScoresAfterNames(['b', 'a'])];
  assert.ok(inEitherOrder.some((expected) => JSON.stringify(expected) === JSON.stringify(stored)),
            'the stored table holds the entries of both tabs');
});

// The page's recording of the game so far, through its download button.
async function downloadRecording(page) {
  const dir = tempDir();
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {
    behavior: 'allow', downloadPath: dir, browserContextId: page.browserContext().id,
  });
  await page.evaluate(() => document.getElementById('record').click());
  for (let waited = 0; waited < 5000; waited += 100) {
    const names = fs.readdirSync(dir).filter((name) => name.endsWith('.keys'));
    if (names.length) return { dir, file: path.join(dir, names[0]) };
    await sleep(100);
  }
  throw new Error('no recording was downloaded');
}

// The native runner on a recording, from the given clx.dat: its end screen and
// the clx.dat it leaves.
function nativeReplay(recording, scores) {
  const dir = tempDir();
  fs.writeFileSync(path.join(dir, 'clx.dat'), Buffer.from(scores));
  execFileSync(COILIX, ['--headless', '--script', recording, '--end-shot', path.join(dir, 'end.raw')],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  return {
    end: Array.from(fs.readFileSync(path.join(dir, 'end.raw'))).join(''),
    scores: Array.from(fs.readFileSync(path.join(dir, 'clx.dat'))),
  };
}

test('the recorder: a game played with real keys, downloaded, replays natively to the same screen and clx.dat', async () => {
  const page = await freshPage();
  await openGame(page);
  await storeScores(page, scoresBelowZero());
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.keyboard.press('KeyP');
  await sleep(700);
  await page.keyboard.press('ArrowUp');
  await sleep(600);
  await page.keyboard.press('ArrowLeft');
  await sleep(600);
  await page.keyboard.press('Escape');
  // The name's prompt waits for a key: the screen stands still.
  await sleep(5000);
  const prompt = await screenOf(page);
  const atPrompt = await downloadRecording(page);
  await page.keyboard.press('KeyA');
  await page.keyboard.press('KeyB');
  await page.keyboard.press('Enter');
  await sleep(1500);
  const stored = await storedScores(page);
  const whole = await downloadRecording(page);
  await page.browserContext().close();

  const text = fs.readFileSync(whole.file, 'utf8');
  assert.match(text, /^# epoch \d+\n/, 'the clock\'s start on the first line');
  assert.match(text, /^\d+ up$/m, 'the arrow key in the recording');
  assert.equal(describeDifference(nativeReplay(atPrompt.file, scoresBelowZero()).end, prompt), null,
               'the screen of the name\'s prompt');
  assert.deepEqual(nativeReplay(whole.file, scoresBelowZero()).scores, stored, 'clx.dat');
});

test('a phone: swipes steer a loop of the field, the same game as the native runner\'s for the recorded keys', async () => {
  const page = await freshPage();
  await page.setViewport(PHONE);
  await openGame(page);
  await storeScores(page, scoresBelowZero());
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.tap('[data-key="Enter"]');
  await sleep(600);
  for (const direction of ['up', 'left', 'down', 'right', 'up']) {
    await swipe(page, direction);
    await sleep(700);
  }
  await page.tap('[data-key="Escape"]');
  await sleep(6000);
  const prompt = await screenOf(page);
  const recording = await downloadRecording(page);
  await page.browserContext().close();

  const text = fs.readFileSync(recording.file, 'utf8');
  const steered = text.split('\n').filter((line) => / (up|down|left|right)$/.test(line));
  assert.deepEqual(steered.map((line) => line.split(' ')[1]), ['up', 'left', 'down', 'right', 'up'],
                   'one arrow key a swipe');
  assert.equal(describeDifference(nativeReplay(recording.file, scoresBelowZero()).end, prompt), null,
               'the screen after the loop');
});

// ---- The end of the game, and offline play ------------------------------------
test('q ends the game; Play again starts it afresh without a reload, with the scores kept', async () => {
  const dir = tempDir();
  nativeRun(scriptHeader('victory.keys'), dir);
  const saved = Array.from(fs.readFileSync(path.join(dir, 'clx.dat')));
  const title = writeScript('3000 q\n');
  const titleShot = nativeShots(title.file, [50], title.dir)[50];

  const page = await freshPage();
  await openGame(page);
  await storeScores(page, saved);
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.evaluate(() => { window.sameVisit = true; });
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => !document.getElementById('again').hidden, { timeout: 5000 });
  await page.click('#again');
  await page.waitForFunction((expected) => CoilixHost.readScreen() === expected,
                             { timeout: 5000, polling: 20 }, titleShot);
  await page.keyboard.press('KeyH');
  await sleep(1000);
  const table = await screenOf(page);
  const sameVisit = await page.evaluate(() => window.sameVisit === true);
  await page.browserContext().close();
  assert.ok(sameVisit, 'the page was reloaded');
  assert.equal(describeDifference(nativeTable(saved), table), null, 'the table after playing again');
});

test('offline: a page loaded once starts again and plays with its server gone', async () => {
  const site = await startServer(PAGE_DIR, SCRIPTS_DIR);
  const page = await freshPage(null, site.origin);
  await page.goto(`${site.origin}/index.html`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, { timeout: 20000 });
  await site.server.stop();

  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null, { timeout: 10000 });
  const title = await screenOf(page);
  await page.keyboard.press('KeyP');
  await sleep(1000);
  const round = await screenOf(page);
  await page.browserContext().close();
  assert.notEqual(describeDifference(title, round), null, 'a round started');
});

// ---- The page's policy ------------------------------------------------------------
test('the page runs only its own code: an injected script is refused, and the game breaks no rule', async () => {
  const page = await freshPage();
  await page.evaluateOnNewDocument(() => {
    window.violations = [];
    document.addEventListener('securitypolicyviolation',
                              (event) => window.violations.push(`${event.violatedDirective} ${event.blockedURI}`));
  });
  await openGame(page);
  await page.keyboard.press('KeyP');  // the speaker's worklet and WebAssembly start
  await sleep(1500);
  const clean = await page.evaluate(() => [...window.violations]);
  await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.injected = true;';
    document.body.append(script);
  });
  await sleep(100);
  const [injected, violations, sound] = await page.evaluate(
    () => [window.injected === true, [...window.violations], document.getElementById('sound').textContent]);
  await page.browserContext().close();
  assert.deepEqual(clean, [], 'the game itself broke the policy');
  assert.ok(!injected, 'an inline script ran');
  assert.equal(violations.length, 1, `violations: ${violations}`);
  assert.match(sound, /on/, 'the sound started under the policy');
});

test('the page asks for nothing but its own files', () => {
  assert.deepEqual(foreignRequests, []);
});
