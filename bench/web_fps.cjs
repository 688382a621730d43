// SPDX-License-Identifier: MIT
// Frame rate of the web build in headless Chromium (software WebGL): the main menu and the shop,
// measured in turns in one browser run.
//   node bench/web_fps.cjs [--web DIR] [--before DIR] [--rounds N] [--seconds S]
// --web     the web build to measure (default build/web; platform/web/run.sh --build-only);
//           its site folder (site/) is served as it is, uncompressed
// --before  an earlier web build, measured in the same browser, its turns between this one's
// --rounds  turns of menu then shop, each in a fresh page (default 3); median, min, max shown
// --seconds game frames counted over this much wall time per turn (default 4)
// Needs playwright-core (bench/web_load.sh installs it into build/bench, tests/web.test.sh into
// build/web-test) and /usr/bin/chromium.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');
const { chromium } = require('playwright-core');

const root = path.resolve(__dirname, '..');
// The site folder of a web build (build/web/site; earlier builds: build/web itself).
function siteOf(dir) {
  return fs.existsSync(path.join(dir, 'site', 'index.html')) ? path.join(dir, 'site') : dir;
}

const args = { web: path.join(root, 'build', 'web'), before: null, rounds: 3, seconds: 4 };
for (let i = 2; i < process.argv.length; i++) {
  const a = process.argv[i];
  const value = process.argv[++i];
  if (value === undefined) throw new Error(`${a} needs a value`);
  if (a === '--web') args.web = path.resolve(value);
  else if (a === '--before') args.before = path.resolve(value);
  else if (a === '--rounds') args.rounds = Math.max(1, parseInt(value, 10));
  else if (a === '--seconds') args.seconds = Math.max(0.5, parseFloat(value));
  else throw new Error(`unknown option ${a}`);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.json': 'application/json' };

// The build's folder as a static site on a free port of 127.0.0.1.
function serve(dir) {
  const server = http.createServer((req, res) => {
    const rel = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
    const file = path.resolve(dir, rel);
    if (!file.startsWith(dir + path.sep)) {
      res.writeHead(403).end();
      return;
    }
    fs.readFile(file, (err, data) => {
      if (err) {
        res.writeHead(404).end();
        return;
      }
      res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
      res.end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// Canvas position of a design point (768 x 1024, origin bottom left).
async function tap(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  await page.mouse.click(box.x + (x / 768) * box.width, box.y + ((1024 - y) / 1024) * box.height);
}

async function waitScreen(page, name) {
  await page.waitForFunction((n) => Module.currentScreen() === n, name, { timeout: 30000 });
}

async function waitGame(page, seconds) {
  const until = (await page.evaluate(() => Module.gameTime())) + seconds;
  await page.waitForFunction((t) => Module.gameTime() >= t, until, { timeout: 60000 });
}

// Times every requestAnimationFrame callback of the page (the game's frame: tick, draw calls)
// and counts the WebGL calls and draws it makes.
function timeFrames() {
  const calls = { gl: 0, draws: 0 };
  const proto = WebGLRenderingContext.prototype;
  for (const name of Object.getOwnPropertyNames(proto)) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    if (typeof d.value !== 'function' || name === 'constructor') continue;
    const fn = d.value;
    const draw = name === 'drawArrays' || name === 'drawElements';
    proto[name] = function (...a) {
      calls.gl++;
      if (draw) calls.draws++;
      return fn.apply(this, a);
    };
  }
  const raf = window.requestAnimationFrame.bind(window);
  window.benchFrames = [];
  window.requestAnimationFrame = (cb) => raf((t) => {
    calls.gl = calls.draws = 0;
    const t0 = performance.now();
    cb(t);
    window.benchFrames.push({ ms: performance.now() - t0, gl: calls.gl, draws: calls.draws });
  });
}

function median(xs) {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : 0;
}

// Game frames per second of wall time over `seconds`; of a frame (median): the main-thread
// time (ms), the WebGL calls and the draws.
async function fps(page, seconds) {
  const [f0, t0] = await page.evaluate(() => [Module.frames(), performance.now(), (window.benchFrames = [])]);
  await page.waitForTimeout(seconds * 1000);
  const [f1, t1, frames] = await page.evaluate(() => [Module.frames(), performance.now(), window.benchFrames]);
  return {
    fps: ((f1 - f0) * 1000) / (t1 - t0),
    work: median(frames.map((f) => f.ms)),
    gl: median(frames.map((f) => f.gl)),
    draws: median(frames.map((f) => f.draws)),
  };
}

async function open(browser, url) {
  const context = await browser.newContext({ viewport: { width: 768, height: 1024 } });
  const page = await context.newPage();
  await page.addInitScript(timeFrames);
  page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
  if (process.env.WEB_FPS_DEBUG) page.on('console', (m) => console.error(m.text()));
  if (process.env.WEB_FPS_DEBUG) page.on('requestfailed', (r) => console.error('failed', r.url()));
  await page.goto(url);
  await page.waitForFunction(() => window.Module && Module.tavrinReady, null, { timeout: 60000 });
  await waitScreen(page, 'Main_Screen');
  await waitGame(page, 1);
  return page;
}

// One turn: the menu counted, then to the shop (play, the second shop) and counted.
async function turn(page, seconds) {
  const menu = await fps(page, seconds);
  await tap(page, 367, 234);
  await waitScreen(page, 'Level_Screen');
  // No ad on the web: the review prompt shows over the level select; "Later" closes it.
  // (Earlier builds show it as a box of the page.)
  if (await page.evaluate(() => typeof Module.overlayTexts === 'function')) {
    await page.waitForFunction(() => Module.overlayTexts().includes('Later'), null, { timeout: 10000 });
    await tap(page, 384, 468);
    await page.waitForFunction(() => !Module.overlayTexts().includes('Later'), null, { timeout: 10000 });
  } else {
    await page.locator('#tavrin-box button', { hasText: 'Later' }).click({ timeout: 10000 });
  }
  await waitGame(page, 1.1);
  await tap(page, 633, 297);
  await waitScreen(page, 'level_2');
  await waitGame(page, 2);
  const shop = await fps(page, seconds);
  return { menu, shop };
}

function summary(xs, digits = 1) {
  const s = [...xs].sort((a, b) => a - b);
  const f = (x) => x.toFixed(digits);
  return `median ${f(s[Math.floor(s.length / 2)])} (min ${f(s[0])}, max ${f(s[s.length - 1])})`;
}

async function main() {
  const builds = (args.before ? [['before', siteOf(args.before)]] : []).concat([
    [args.before ? 'after' : 'this', siteOf(args.web)],
  ]);
  for (const [, dir] of builds) {
    if (!fs.existsSync(path.join(dir, 'index.html'))) throw new Error(`no web build in ${dir}`);
  }
  const servers = await Promise.all(builds.map(([, dir]) => serve(dir)));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  try {
    const got = builds.map(() => ({ menu: [], shop: [] }));
    for (let r = 0; r < args.rounds; r++) {
      for (let b = 0; b < builds.length; b++) {
        // One page at a time, a fresh launch (new context, empty storage) for each turn.
        const page = await open(browser, `http://127.0.0.1:${servers[b].address().port}/index.html`);
        const t = await turn(page, args.seconds);
        await page.context().close();
        got[b].menu.push(t.menu);
        got[b].shop.push(t.shop);
      }
    }
    const version = browser.version();
    console.log(`Web frame rate: headless Chromium ${version}, canvas 768 x 1024, ${args.rounds} turns of ` +
      `${args.seconds} s each on the main menu, then in the shop: game frames per second; medians of a ` +
      `frame (its requestAnimationFrame callback)`);
    builds.forEach(([label, dir], b) => {
      console.log(`  ${label.padEnd(7)} ${dir}`);
      for (const [name, turns] of [['main menu', got[b].menu], ['shop', got[b].shop]]) {
        console.log(`    ${name.padEnd(9)} ${summary(turns.map((t) => t.fps))} fps`);
        console.log(`              a frame: ${median(turns.map((t) => t.work)).toFixed(1)} ms on the main thread, ` +
          `${median(turns.map((t) => t.gl))} WebGL calls, ${median(turns.map((t) => t.draws))} draws`);
      }
    });
  } finally {
    await browser.close();
    servers.forEach((s) => s.close());
  }
}

main().catch((e) => {
  console.error(e.message || e);
  process.exit(1);
});
