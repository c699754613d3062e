// The page's ranked play end to end, as deployed: PostgreSQL (a private
// cluster under the build folder, socket only), coilix-scores migrate, serve
// and work, and nginx with services/scores/deploy/nginx.conf made local
// (127.0.0.1, free ports, no TLS); the page opened through nginx in headless
// Chromium and played with real key presses. Every process it starts is
// stopped at the end, also when a test fails or time runs out.
//
//   node ranked-test.js --page build/web --coilix build/clang/coilix \
//       --scores build/clang/services/scores/coilix-scores [--work-dir build/ranked-page-test]
'use strict';

const assert = require('node:assert/strict');
const { execFileSync, spawn } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { test, before, after } = require('node:test');
const puppeteer = require('puppeteer-core');
const { startServer, CHROMIUM_ARGS, chromiumPath, ROOT, option } = require('./static-server');
const { storedScores, storeScores } = require('./page-storage');

const PAGE_DIR = option('--page', path.join(ROOT, 'build/web'));
const COILIX = option('--coilix', path.join(ROOT, 'build/clang/coilix'));
const SCORES = option('--scores', path.join(ROOT, 'build/clang/services/scores/coilix-scores'));
const WORK_DIR = option('--work-dir', path.join(ROOT, 'build/ranked-page-test'));
const CLUSTER = path.join(ROOT, 'services/scores/scripts/pg_cluster.sh');
const DEPLOYED_NGINX = path.join(ROOT, 'services/scores/deploy/nginx.conf');

// The whole run, beyond which everything is stopped and the run fails.
const RUN_LIMIT_MS = 8 * 60 * 1000;
const START_LIMIT_MS = 60 * 1000;
const TEST_LIMIT_MS = 150 * 1000;
// A worker replays a short game in milliseconds; the page asks twice a second.
const VERDICT_LIMIT_MS = 60 * 1000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- The processes -------------------------------------------------------------
const children = new Map();  // name: child process
let clusterStarted = false;
const pgDir = path.join(WORK_DIR, 'pg');

function startChild(name, command, args, env = process.env) {
  const log = fs.openSync(path.join(WORK_DIR, `${name}.log`), 'w');
  const child = spawn(command, args, { env, stdio: ['ignore', log, log] });
  fs.closeSync(log);
  child.exited = new Promise((resolve) => child.on('exit', resolve));
  children.set(name, child);
  return child;
}

async function stopChild(name) {
  const child = children.get(name);
  if (!child) return;
  children.delete(name);
  if (child.exitCode !== null || child.signalCode !== null) return;
  child.kill('SIGTERM');
  const stopped = await Promise.race([child.exited.then(() => true), sleep(10000).then(() => false)]);
  if (!stopped) {
    child.kill('SIGKILL');
    await child.exited;
  }
}

async function stopAll() {
  for (const name of [...children.keys()].reverse()) await stopChild(name);
  if (clusterStarted) {
    clusterStarted = false;
    execFileSync(CLUSTER, ['stop', pgDir], { stdio: 'inherit' });
  }
}

// Whatever way the run ends, nothing it started is left running.
process.on('exit', () => {
  for (const child of children.values()) {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  }
  if (clusterStarted) execFileSync(CLUSTER, ['kill', pgDir], { stdio: 'ignore' });
});
for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => process.exit(1));
}
const watchdog = setTimeout(async () => {
  console.error(`ranked-test.js: not done in ${RUN_LIMIT_MS / 1000} s; stopping everything`);
  await stopAll();
  process.exit(1);
}, RUN_LIMIT_MS);
watchdog.unref();

const logOf = (name) => fs.readFileSync(path.join(WORK_DIR, `${name}.log`), 'utf8');

async function waitFor(what, condition, limitMs = START_LIMIT_MS) {
  const deadline = Date.now() + limitMs;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}`);
}

function freePort() {
  return new Promise((resolve, reject) => {
    const probe = net.createServer();
    probe.on('error', reject);
    probe.listen(0, '127.0.0.1', () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// The deployed configuration on this machine: each line that names the
// production host is replaced, and must be there to be replaced.
function localNginxSite(sitePort, apiPort) {
  let text = fs.readFileSync(DEPLOYED_NGINX, 'utf8');
  const replace = (pattern, by) => {
    const matches = text.match(new RegExp(pattern.source, `${pattern.flags}g`)) || [];
    if (!matches.length) {
      throw new Error(`${DEPLOYED_NGINX} has no ${pattern}: the test's local variant needs it`);
    }
    text = text.replace(new RegExp(pattern.source, `${pattern.flags}g`), by);
  };
  replace(/^(\s*)listen 443 ssl http2;$/m, `$1listen 127.0.0.1:${sitePort};`);
  replace(/^(\s*)server_name \S+;$/m, '$1server_name 127.0.0.1;');
  replace(/^\s*ssl_\w+ .*\n/m, '');
  replace(/^(\s*)server 10\.0\.0\.11:8080;\n/m, `$1server 127.0.0.1:${apiPort};\n`);
  replace(/^\s*server 10\.0\.0\.12:8080;\n/m, '');
  replace(/alias \/srv\/coilix\/play\/;/m, `alias ${PAGE_DIR}/;`);
  return text;
}

async function startNginx(sitePort, apiPort) {
  const prefix = path.join(WORK_DIR, 'nginx');
  fs.mkdirSync(prefix, { recursive: true });
  fs.copyFileSync('/etc/nginx/mime.types', path.join(prefix, 'mime.types'));
  fs.writeFileSync(path.join(prefix, 'coilix-scores.conf'), localNginxSite(sitePort, apiPort));
  const conf = path.join(prefix, 'nginx.conf');
  fs.writeFileSync(conf, [
    'daemon off;',
    'worker_processes 1;',
    `pid ${prefix}/nginx.pid;`,
    `error_log ${prefix}/error.log info;`,
    'events { worker_connections 64; }',
    'http {',
    '    include mime.types;',
    '    default_type application/octet-stream;',
    `    access_log ${prefix}/access.log;`,
    ...['client_body', 'proxy', 'fastcgi', 'uwsgi', 'scgi'].map(
      (kind) => `    ${kind}_temp_path ${prefix}/${kind}_temp;`),
    '    include coilix-scores.conf;',
    '}',
    '',
  ].join('\n'));
  startChild('nginx', 'nginx', ['-p', `${prefix}/`, '-c', conf, '-e', `${prefix}/error.log`]);
  const site = `http://127.0.0.1:${sitePort}`;
  await waitFor('nginx in front of the service', async () => {
    try {
      return (await fetch(`${site}/healthz`)).status === 200;
    } catch (error) {
      return false;
    }
  });
  return site;
}

let site;
let apiPort;
let serviceEnv;
let browser;
let userDataDir;

async function startApi() {
  startChild('serve', SCORES, ['serve', '--listen', `127.0.0.1:${apiPort}`], serviceEnv);
  await waitFor('the API', () => /serving http:/.test(logOf('serve')));
}

before(async () => {
  fs.rmSync(WORK_DIR, { recursive: true, force: true });
  fs.mkdirSync(WORK_DIR, { recursive: true });
  clusterStarted = true;
  const started = execFileSync(CLUSTER, ['start', pgDir], { encoding: 'utf8' });
  serviceEnv = { ...process.env, COILIX_SCORES_DATABASE: started.trim().split('\n').pop() };
  execFileSync(SCORES, ['migrate'], { env: serviceEnv, stdio: ['ignore', 'ignore', 'inherit'] });
  apiPort = await freePort();
  await startApi();
  startChild('worker', SCORES, ['work', '--worker-name', 'page-test', '--poll-ms', '200'], serviceEnv);
  await waitFor('the worker', () => /ready/.test(logOf('worker')));
  site = await startNginx(await freePort(), apiPort);
  userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-chromium-'));
  browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir, args: CHROMIUM_ARGS,
  });
});

after(async () => {
  if (browser) await browser.close();
  if (userDataDir) fs.rmSync(userDataDir, { recursive: true, force: true });
  await stopAll();
});

// ---- The page ------------------------------------------------------------------
async function freshPage() {
  const page = await (await browser.createBrowserContext()).newPage();
  page.on('pageerror', (error) => console.error('page error:', error.message));
  await page.setViewport({ width: 1000, height: 680 });
  return page;
}

async function openGame(page, origin = site) {
  await page.goto(`${origin}/play/`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
}

// The ranked line's words, without its links.
const rankedText = (page) => page.evaluate(() => [...document.getElementById('ranked-line').childNodes]
  .filter((node) => node.nodeType === Node.TEXT_NODE).map((node) => node.textContent).join('').trim());
const rankedLinks = (page) => page.evaluate(() => [...document.querySelectorAll('#ranked-line a')]
  .map((link) => [link.textContent, link.getAttribute('href')]));
const screenOf = (page) => page.evaluate(() => CoilixHost.readScreen());

// A level-1 table of high scores that no short game comes near: a ranked game
// that read it would ask for no name.
function playersOwnTable() {
  const bytes = Buffer.alloc(1300);
  for (let place = 0; place < 10; ++place) {
    const at = place * 26;
    bytes[at] = 20;
    bytes[at + 1] = 3;
    bytes.write(`Me${place}`, at + 2, 'latin1');
    bytes.writeInt32LE(1000000 - place, at + 22);
  }
  return bytes;
}

const inRankedGame = (page) => page.evaluate(
  () => /^A ranked game/.test(document.getElementById('ranked-line').textContent));

// Play ranked on the ordinary game's title: that game is ended first, with Q.
async function startRankedGame(page) {
  await page.waitForFunction(() => !document.getElementById('ranked').hidden, { timeout: 10000 });
  // The moment the ranked game starts, on the page's clock: its game time
  // runs from there.
  await page.evaluate(() => {
    const line = document.getElementById('ranked-line');
    new MutationObserver((changes, observer) => {
      if (/^A ranked game/.test(line.textContent)) {
        window.rankedStartMs = performance.now();
        observer.disconnect();
      }
    }).observe(line, { childList: true, characterData: true, subtree: true });
  });
  await page.click('#ranked');
  assert.equal(await rankedText(page), 'The ranked game comes next: Q on the title ends this game first.');
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => /^A ranked game/.test(document.getElementById('ranked-line').textContent),
                             { timeout: 20000 });
  assert.ok(await page.evaluate(() => document.getElementById('ranked').hidden &&
                                      document.getElementById('again').hidden), 'no button to start another game');
}

// The game's recording so far, in the page's memory (web_main.cpp writes it).
const recordingSoFar = (page) => page.evaluate(() => FS.readFile('/recording.keys', { encoding: 'utf8' }));
const gameMsNow = (page) => page.evaluate(() => performance.now() - window.rankedStartMs);

// Whether a level-1 round started at a clock of seedS seconds scores while
// the snake goes straight for goneMs, on the native runner: its rabbits
// come from that clock, and only one it runs into scores.
const LEVEL_1_TICK_MS = 120;
const NAME_PROMPT_MS = 15000;
function straightRoundScores(seedS, goneMs) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-ranked-'));
  fs.writeFileSync(path.join(dir, 'round.keys'),
                   `0 p
${goneMs} esc
${goneMs + NAME_PROMPT_MS} a
${goneMs + NAME_PROMPT_MS + 20} enter
`);
  execFileSync(COILIX, ['--headless', '--script', 'round.keys', '--epoch', String(seedS),
                        '--max-ms', String(goneMs + NAME_PROMPT_MS + 3000)],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const scores = fs.existsSync(path.join(dir, 'clx.dat'));
  fs.rmSync(dir, { recursive: true, force: true });
  return scores;
}

// A round on level 1 that scores, played with real keys, up to its name's
// prompt, which stands still waiting for the name. The round's rabbits come
// from the second it starts in: P is pressed in the middle of a second whose
// round the native runner finds scoring with the snake going straight (a
// round's steering could not be timed to its tick from here). A round that
// started in another second after all is ended and the next one tried.
const ROUND_MS = 11000;  // the round is ended after this, its rabbit eaten
async function playRoundToNamePrompt(page) {
  const epochS = Number(/^# epoch (\d+)\n/.exec(await recordingSoFar(page))[1]);
  for (let attempt = 0; attempt < 3; ++attempt) {
    let second = Math.ceil(((await gameMsNow(page)) + 1500) / 1000);
    while (!straightRoundScores(epochS + second, ROUND_MS - 1000)) ++second;
    const wait = second * 1000 + 500 - (await gameMsNow(page));
    await sleep(Math.max(0, wait));
    await page.keyboard.press('KeyP');
    await sleep(200);
    const pressedMs = Number(/(\d+) p\n$/.exec(await recordingSoFar(page))[1]);
    const started = Math.floor(pressedMs / 1000);
    const scores = started === second || straightRoundScores(epochS + started, ROUND_MS - 1000);
    await sleep(ROUND_MS - 200);
    await page.keyboard.press('Escape');
    if (scores) break;
    // No name: the round's end waits for a key, then the title.
    await sleep(5000);
    await page.keyboard.press('Space');
    await sleep(2000);
  }
  let last = await screenOf(page);
  let still = 0;
  await waitFor('the name\'s prompt', async () => {
    await sleep(400);
    const now = await screenOf(page);
    still = now === last ? still + 1 : 0;
    last = now;
    return still >= 5;
  }, 30000);
  assert.ok(await page.evaluate(() => document.getElementById('waiting').hidden),
            'the round asks for a name');
}

async function verdictOf(page) {
  await page.waitForFunction(() => /^(Accepted|Rejected|The verdict|Sent; the verdict|The ranked|The scores|No ranked)/
    .test(document.getElementById('ranked-line').textContent), { timeout: VERDICT_LIMIT_MS + 30000 });
  return { text: await rankedText(page), links: await rankedLinks(page) };
}

// The level-1 board as the service gives it.
async function boardRows() {
  const answer = await fetch(`${site}/api/levels/1`);
  assert.equal(answer.status, 200);
  return (await answer.json()).scores;
}

// The native headless runner on a recording from empty tables: the entries
// of the clx.dat it leaves.
function nativeEntries(recording) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-ranked-'));
  const file = path.join(dir, 'recording.txt');
  fs.writeFileSync(file, recording);
  execFileSync(COILIX, ['--headless', '--script', file, '--max-ms', '3600000'],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const clx = path.join(dir, 'clx.dat');
  const bytes = fs.existsSync(clx) ? fs.readFileSync(clx) : Buffer.alloc(0);
  fs.rmSync(dir, { recursive: true, force: true });
  const entries = [];
  for (let at = 0; at + 26 <= bytes.length; at += 26) {
    if (!bytes.subarray(at, at + 26).some((byte) => byte !== 0)) continue;
    const name = bytes.subarray(at + 2, at + 22);
    const end = name.indexOf(0);
    entries.push({
      level: Math.floor(at / 260) + 1, place: (at / 26) % 10,
      name: name.subarray(0, end < 0 ? 20 : end).toString('latin1'), score: bytes.readInt32LE(at + 22),
    });
  }
  return entries;
}

// The native screen of level 1's high-score table (H on the title) for clx.dat.
function nativeTableScreen(clxDat) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-ranked-'));
  fs.writeFileSync(path.join(dir, 'clx.dat'), clxDat);
  fs.writeFileSync(path.join(dir, 'table.keys'), '0 h\n3000 q\n');
  execFileSync(COILIX, ['--headless', '--script', 'table.keys', '--shot', '1000:shot.raw'],
               { cwd: dir, stdio: ['ignore', 'ignore', 'inherit'] });
  const screen = Array.from(fs.readFileSync(path.join(dir, 'shot.raw'))).join('');
  fs.rmSync(dir, { recursive: true, force: true });
  return screen;
}

// What a verdict's links lead to: the submission's number, its verdict page.
async function followVerdict(links) {
  const verdictLink = links.find(([label]) => label === 'Its verdict');
  assert.ok(verdictLink, `a link to the verdict among ${JSON.stringify(links)}`);
  const id = Number(/^\/submissions\/(\d+)$/.exec(verdictLink[1])[1]);
  const page = await fetch(new URL(verdictLink[1], site));
  assert.equal(page.status, 200, 'the verdict page');
  assert.match(await page.text(), /Accepted/, 'the verdict page');
  return id;
}

// ---- The tests -----------------------------------------------------------------
test('the button: absent from a plain file server, there where the page is served with the service', { timeout: TEST_LIMIT_MS }, async () => {
  const plain = await startServer(PAGE_DIR, path.join(__dirname, 'scripts'));
  try {
    const page = await freshPage();
    await page.goto(`${plain.origin}/index.html`);
    await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
    await page.waitForNetworkIdle({ idleTime: 500 });
    assert.ok(await page.evaluate(() => document.getElementById('ranked').hidden),
              'Play ranked on a page without the service');
    await openGame(page);
    await page.waitForFunction(() => !document.getElementById('ranked').hidden, { timeout: 10000 });
    await page.browserContext().close();
  } finally {
    await plain.server.stop();
  }
});

test('Play ranked: real keys, from empty tables, accepted and ranked; the recording replays natively to the score; the stored scores and Play again as before', { timeout: TEST_LIMIT_MS }, async () => {
  const own = playersOwnTable();
  const page = await freshPage();
  const violations = [];
  page.on('console', (message) => {
    if (/Content.Security.Policy/i.test(message.text())) violations.push(message.text());
  });
  await openGame(page);
  await storeScores(page, own);
  await page.reload();
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);

  await startRankedGame(page);
  await playRoundToNamePrompt(page);
  await page.keyboard.type('ranky');
  await page.keyboard.press('Enter');
  // The round's table, then the title; q there ends the game (the first q
  // may only leave the table).
  for (let tries = 0; tries < 6 && (await inRankedGame(page)); ++tries) {
    await sleep(1500);
    if (await inRankedGame(page)) await page.keyboard.press('KeyQ');
  }
  const verdict = await verdictOf(page);
  assert.match(verdict.text, /^Accepted, reproduced by replay: ranky \d+ on level 1, rank 1\.$/,
               'the verdict on the page');
  assert.deepEqual(verdict.links.map(([label]) => label), ['Its verdict', 'Level 1\'s high scores']);
  assert.equal(verdict.links[1][1], '/levels/1');
  const id = await followVerdict(verdict.links);

  const row = (await boardRows()).find((entry) => entry.submission === id);
  assert.ok(row, 'the game on level 1\'s board');
  assert.equal(row.name, 'ranky');
  assert.ok(row.score > 0, 'a score');
  const board = await (await fetch(`${site}/levels/1`)).text();
  assert.match(board, new RegExp(`<td class="name">ranky</td><td>${row.score}</td>`), 'the board page');

  const recording = await (await fetch(`${site}/recordings/${id}.txt`)).text();
  assert.match(recording, /^# epoch \d+\n/, 'the recording starts with its epoch');
  assert.deepEqual(nativeEntries(recording), [{ level: 1, place: 0, name: 'ranky', score: row.score }],
                   'the native runner on the recording');

  assert.deepEqual(await storedScores(page), Array.from(own), 'the player\'s stored table');
  // Play again: the ordinary game, with the player's own table.
  await page.click('#again');
  await page.waitForFunction(() => document.getElementById('again').hidden);
  await sleep(1000);
  await page.keyboard.press('KeyH');
  const expected = nativeTableScreen(own);
  await page.waitForFunction((screen) => CoilixHost.readScreen() === screen,
                             { timeout: 10000, polling: 50 }, expected);
  assert.deepEqual(violations, [], 'the page\'s policy');
  await page.browserContext().close();
});

test('the service gone before the game is sent: one clear line, and another for a new ranked game', { timeout: TEST_LIMIT_MS }, async () => {
  const page = await freshPage();
  await openGame(page);
  await startRankedGame(page);
  await stopChild('serve');
  await sleep(500);
  await page.keyboard.press('KeyQ');
  await page.waitForFunction(() => /not sent/.test(document.getElementById('ranked-line').textContent),
                             { timeout: 20000 });
  assert.equal(await rankedText(page), 'The ranked game was not sent: the scores service is ' +
               'unavailable (status 502). "Download this game" keeps its recording.');
  await page.click('#ranked');
  await page.waitForFunction(() => /^No ranked game/.test(document.getElementById('ranked-line').textContent),
                             { timeout: 20000 });
  assert.equal(await rankedText(page), 'No ranked game: the scores service is unavailable (status 502).');
  assert.ok(await page.evaluate(() => !document.getElementById('again').hidden), 'Play again is offered');
  await page.browserContext().close();
  await startApi();  // as it was, for whatever runs after
});
