// Benchmarks of the browser version in headless Chromium (run on demand):
//   node bench/web_bench.js [--cpu-slowdown N] [PAGE_DIR [BEFORE_PAGE_DIR]]
// after scripts/web.sh --build and npm ci in tests/web. Prints medians. With
// --cpu-slowdown, Chromium runs the page N times slower (4 is a mid-range
// phone) for the first frame.
// With BEFORE_PAGE_DIR (another build of the page, say of an older commit),
// the first frame is measured for both in alternating visits, so that a busy
// machine weighs on both alike, and printed with the ratio.
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const zlib = require('node:zlib');

const TESTS_DIR = path.resolve(__dirname, '../tests/web');
const puppeteer = require(require.resolve('puppeteer-core', { paths: [TESTS_DIR] }));
const { startServer, CHROMIUM_ARGS, chromiumPath } = require(path.join(TESTS_DIR, 'static-server'));

const args = process.argv.slice(2);
let cpuSlowdown = 1;
const slowdownAt = args.indexOf('--cpu-slowdown');
if (slowdownAt >= 0) {
  cpuSlowdown = Number(args[slowdownAt + 1]);
  args.splice(slowdownAt, 2);
}
const PAGE_DIR = path.resolve(args[0] || path.join(__dirname, '../build/web'));
const BEFORE_DIR = args[1] ? path.resolve(args[1]) : null;
// The page holds its style sheet and the host script (cmake/inline_page.cmake);
// the service worker keeps all of these for offline play.
const PAGE_FILES = ['index.html', 'coilix.js', 'coilix.wasm', 'speaker-worklet.js', 'speaker.wasm',
  'sw.js', 'manifest.webmanifest', 'icon-128.png', 'icon-256.png'];
// One visit varies by tens of milliseconds on a small machine.
const FIRST_FRAME_RUNS = 21;
const CPU_WINDOW_MS = 20000;
const ROUND_START_MS = 3000;  // the round of the script is under way by then
const LEVEL_5_TICK_MS = 50;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function pageWeight() {
  let raw = 0;
  let gzipped = 0;
  for (const name of PAGE_FILES) {
    const bytes = fs.readFileSync(path.join(PAGE_DIR, name));
    raw += bytes.length;
    gzipped += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`page weight: ${(raw / 1024).toFixed(1)} KiB, gzipped ${(gzipped / 1024).toFixed(1)} KiB` +
              ' (targets 400 and 150)');
}

async function firstFrameMs(browser, origin) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  if (cpuSlowdown !== 1) {
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: cpuSlowdown });
  }
  await page.goto(`${origin}/index.html`);
  await page.waitForFunction(() => CoilixHost.firstFrameMs() !== null);
  const ms = await page.evaluate(
    () => performance.getEntriesByName('coilix-first-frame')[0].startTime);
  await context.close();
  return ms;
}

async function firstFrame(browser, origin, beforeOrigin) {
  const times = [];
  const beforeTimes = [];
  for (let run = 0; run < FIRST_FRAME_RUNS; ++run) {
    times.push(await firstFrameMs(browser, origin));
    if (beforeOrigin) beforeTimes.push(await firstFrameMs(browser, beforeOrigin));
  }
  const now = median(times);
  let line = `navigation to the title's first frame: median ${now.toFixed(0)} ms of ${FIRST_FRAME_RUNS}`;
  if (beforeOrigin) {
    const before = median(beforeTimes);
    line += ` (before: ${before.toFixed(0)} ms, ratio ${(now / before).toFixed(2)})`;
  }
  const slowed = cpuSlowdown !== 1 ? ` at ${cpuSlowdown}x CPU slowdown` : '';
  console.log(`${line}${slowed} (target ${cpuSlowdown >= 4 ? 1000 : 300})`);
}

async function rendererCpuMs(cdp) {
  const { processInfo } = await cdp.send('SystemInfo.getProcessInfo');
  return processInfo.filter((p) => p.type === 'renderer').reduce((sum, p) => sum + p.cpuTime, 0) * 1000;
}

async function roundCpu(browser, origin) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  const cdp = await browser.target().createCDPSession();
  await page.goto(`${origin}/index.html?script=/scripts/round.keys&realtime=1&epoch=1700000000&bench=1`);
  await sleep(ROUND_START_MS);
  const cpuStart = await rendererCpuMs(cdp);
  const wallStart = await page.evaluate(() => performance.now());
  await sleep(CPU_WINDOW_MS);
  const cpuEnd = await rendererCpuMs(cdp);
  const wallEnd = await page.evaluate(() => performance.now());
  const wakes = (await page.evaluate(() => CoilixHost.wakeLog()))
    .filter((t) => t >= wallStart && t <= wallEnd);
  const ticks = wakes.slice(1).map((t, i) => t - wakes[i]);
  await context.close();
  const share = (100 * (cpuEnd - cpuStart)) / (wallEnd - wallStart);
  console.log(`renderer CPU during a level-5 round: ${share.toFixed(2)} % of one core (target 3)`);
  console.log(`tick length: median ${median(ticks).toFixed(2)} ms of ${ticks.length}` +
              ` (tick_ms ${LEVEL_5_TICK_MS}, target within 1 ms)`);
}

(async () => {
  pageWeight();
  const { server, origin } = await startServer(PAGE_DIR, path.join(TESTS_DIR, 'scripts'));
  const before = BEFORE_DIR ? await startServer(BEFORE_DIR, path.join(TESTS_DIR, 'scripts')) : null;
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'coilix-bench-'));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath(), headless: true, userDataDir, args: CHROMIUM_ARGS,
  });
  try {
    await firstFrame(browser, origin, before && before.origin);
    if (cpuSlowdown === 1) await roundCpu(browser, origin);
  } finally {
    await browser.close();
    server.close();
    if (before) before.server.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error);
  process.exitCode = 1;
});
