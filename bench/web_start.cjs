// SPDX-License-Identifier: MIT
// The web build's start in headless Chromium, one site or two side by side (turns interleaved):
//   node web_start.cjs SITE_DIR [BEFORE_SITE_DIR] [--runs N] [--locale TAG]
// --locale: the browser's language (default en-US); the game's language follows it.
// Each site is served by platform/web/serve.py on a port of its own. Per site (medians of the
// runs, each in a fresh context: a first visit):
// - main-thread tasks over 50 ms from navigation to 3 s after the main menu, with the CPU
//   throttled 4x (CDP Emulation.setCPUThrottlingRate; tasks as the page's long-task observer
//   reports them): how many, their sum over 50 ms each (as Lighthouse's TBT) and the longest
//   (median, then the smallest and largest of the runs);
// - on slow 4G (150 ms, 1.6 Mbit/s, cache off): the bytes on the wire (brotli as served) until
//   the main menu shows, from the page's resource timing (transfer sizes, headers included);
//   then play, "Later" on the review prompt and the shop as soon as it can be tapped: the wait
//   from the tap to the shop, beside its pack's own download time at that speed;
// - behind a host that sends no cache headers (Cache-Control, ETag, Last-Modified, Expires
//   stripped by a proxy that counts what it sends): the bytes of a first visit until the
//   offline copy is installed and the network is quiet.
// The machine's load is printed with each figure.
'use strict';
const http = require('http');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { chromium } = require('playwright-core');

const args = process.argv.slice(2);
let runs = 3;
let locale = 'en-US';
const sites = [];
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--runs') runs = Number(args[++i]);
  else if (args[i] === '--locale') locale = args[++i];
  else sites.push(path.resolve(args[i]));
}
if (!sites.length) {
  console.error('usage: node web_start.cjs SITE_DIR [BEFORE_SITE_DIR] [--runs N] [--locale TAG]');
  process.exit(2);
}
const labels = sites.length === 2 ? ['after', 'before'] : ['this'];
const ROOT = path.resolve(__dirname, '..');
const SLOW_4G = { latency: 150, down: 1.6e6 / 8, up: 0.75e6 / 8 };
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

const load = () => `[load ${os.loadavg()[0].toFixed(1)} on ${os.cpus().length} cores]`;
const median = (xs) => {
  const s = xs.filter((x) => typeof x === 'number' && !Number.isNaN(x)).sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : NaN;
};

function freePort() {
  return new Promise((ok) => {
    const s = http.createServer();
    s.listen(0, '127.0.0.1', () => {
      const p = s.address().port;
      s.close(() => ok(p));
    });
  });
}

async function serve(dir) {
  const port = await freePort();
  const proc = spawn('/usr/bin/python3', [path.join(ROOT, 'platform/web/serve.py'), '--port', String(port), '--quiet', dir],
                     { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}`;
  for (let i = 0; i < 100; ++i) {
    const up = await new Promise((ok) => http.get(url + '/index.html', (r) => { r.resume(); ok(true); }).on('error', () => ok(false)));
    if (up) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return { url, stop: () => proc.kill() };
}

// A host that sends no cache headers: a proxy in front of `target`, counting the bytes it sends.
async function plainHost(target) {
  const counted = { bytes: 0, requests: new Map() };
  const server = http.createServer((req, res) => {
    const headers = { ...req.headers };
    delete headers.host;
    for (const h of ['if-none-match', 'if-modified-since']) delete headers[h];
    http.get(target + req.url, { headers }, (up) => {
      const out = { ...up.headers };
      for (const h of ['cache-control', 'etag', 'last-modified', 'expires']) delete out[h];
      res.writeHead(up.statusCode, out);
      const p = new URL(req.url, 'http://x').pathname;
      counted.requests.set(p, (counted.requests.get(p) || 0) + 1);
      up.on('data', (d) => { counted.bytes += d.length; });
      up.pipe(res);
    }).on('error', () => res.writeHead(502).end());
  });
  const port = await freePort();
  await new Promise((ok) => server.listen(port, '127.0.0.1', ok));
  return { url: `http://127.0.0.1:${port}`, counted, stop: () => { server.closeAllConnections?.(); server.close(); } };
}

// Long tasks and the main menu's moment, stamped by the page itself.
const WATCH = () => {
  const w = (window.__watch = { tasks: [], menu: 0 });
  try {
    new PerformanceObserver((l) => l.getEntries().forEach((e) => w.tasks.push([e.startTime, e.duration])))
        .observe({ type: 'longtask', buffered: true });
  } catch (e) {}
  const poll = () => {
    const M = window.Module;
    if (!w.menu && M && M.tavrinReady && M.currentScreen() === 'Main_Screen') w.menu = performance.now();
    if (!w.level2 && M && M.tavrinReady && M.currentScreen() === 'level_2') w.level2 = performance.now();
    if (!w.levels && M && M.tavrinReady && M.currentScreen() === 'Level_Screen') w.levels = performance.now();
    requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
};

async function newPage(browser) {
  const context = await browser.newContext({ ...PHONE, locale });
  await context.addInitScript(WATCH);
  const page = await context.newPage();
  return { context, page, cdp: await context.newCDPSession(page) };
}

async function tap(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + (x / 768) * box.width, box.y + ((1024 - y) / 1024) * box.height);
}

async function startTrace(browser, url) {
  const { context, page, cdp } = await newPage(browser);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
  await page.goto(url + '/index.html', { waitUntil: 'commit' });
  await page.waitForFunction(() => window.__watch && window.__watch.menu, null, { timeout: 180000, polling: 100 });
  await page.waitForTimeout(3000);
  const r = await page.evaluate(() => ({ tasks: window.__watch.tasks }));
  await context.close();
  const long = r.tasks.map((t) => t[1]);
  return { count: long.length, tbt: long.reduce((n, d) => n + Math.max(0, d - 50), 0),
           longest: long.length ? Math.max(...long) : 0, over100: long.filter((d) => d > 100).length };
}

async function shopFirst(browser, url) {
  const { context, page, cdp } = await newPage(browser);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: SLOW_4G.latency, downloadThroughput: SLOW_4G.down, uploadThroughput: SLOW_4G.up });
  await page.goto(url + '/index.html', { waitUntil: 'commit' });
  await page.waitForFunction(() => window.__watch && window.__watch.menu, null, { timeout: 180000, polling: 100 });
  // What came over the network before the main menu showed (transfer sizes, as served).
  const bytes = await page.evaluate(() => performance.getEntriesByType('navigation')
      .concat(performance.getEntriesByType('resource')).filter((e) => e.responseEnd <= window.__watch.menu)
      .reduce((n, e) => n + (e.transferSize || 0), 0));
  await page.waitForFunction(() => Module.gameTime() > 0, null, { timeout: 60000 });
  const t0 = await page.evaluate(() => Module.gameTime());
  await page.waitForFunction((t) => Module.gameTime() >= t + 3, t0, { timeout: 60000 });
  await tap(page, 367, 234);
  await page.waitForFunction(() => window.__watch.levels, null, { timeout: 180000, polling: 50 });
  // The review prompt over the level select first ("Later"), then the shop at once.
  if (await page.waitForFunction(() => Module.overlayTexts && Module.overlayTexts().includes('Later'), null,
                                 { timeout: 15000 }).then(() => true, () => false))
    await tap(page, 384, 468);
  await page.waitForFunction(() => !Module.overlayTexts || !Module.overlayTexts().includes('Later'), null, { timeout: 15000 });
  const t1 = await page.evaluate(() => Module.gameTime());
  await page.waitForFunction((t) => Module.gameTime() >= t + 1.1, t1, { timeout: 60000 });
  const tapped = await page.evaluate(() => performance.now());
  await tap(page, 633, 297);
  await page.waitForFunction(() => window.__watch.level2, null, { timeout: 180000, polling: 50 });
  // The shop's pack with its language's part (fetched side by side), where the site has parts.
  const r = await page.evaluate(() => {
    const urls = TAVRIN_SITE.packs.filter((p) => p.name === 'level_2' || p.base === 'level_2').map((p) => p.url);
    const size = urls.reduce((n, url) => {
      const e = performance.getEntriesByType('resource').filter((x) => x.name.endsWith(url)).pop();
      return n + (e ? e.transferSize || e.encodedBodySize : 0);
    }, 0);
    return { shown: window.__watch.level2, size };
  });
  await context.close();
  const own = SLOW_4G.latency * 2 + (r.size / SLOW_4G.down) * 1000;  // request, then its bytes at that speed
  return { wait: r.shown - tapped, own, extra: r.shown - tapped - own, bytes };
}

async function plainVisit(browser, url) {
  const host = await plainHost(url);
  const { context, page } = await newPage(browser);
  await page.goto(host.url + '/index.html', { waitUntil: 'commit' });
  await page.waitForFunction(() => window.__watch && window.__watch.menu, null, { timeout: 180000, polling: 100 });
  await page.waitForFunction(async () => {
    const r = navigator.serviceWorker && (await navigator.serviceWorker.getRegistration());
    return !!(r && r.active && r.active.state === 'activated');
  }, null, { timeout: 180000, polling: 250 }).catch(() => {});
  let last = -1;
  while (last !== host.counted.bytes) {
    last = host.counted.bytes;
    await page.waitForTimeout(2000);
  }
  await context.close();
  host.stop();
  const twice = [...host.counted.requests].filter(([, n]) => n > 1).map(([p, n]) => `${p} x${n}`);
  return { bytes: host.counted.bytes, twice };
}

(async () => {
  const servers = await Promise.all(sites.map(serve));
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  const results = labels.map(() => ({ trace: [], shop: [], plain: [] }));
  try {
    for (let i = 0; i < runs; ++i) {
      for (let s = 0; s < sites.length; ++s) {
        results[s].trace.push({ ...(await startTrace(browser, servers[s].url)), load: os.loadavg()[0] });
        results[s].shop.push({ ...(await shopFirst(browser, servers[s].url)), load: os.loadavg()[0] });
        results[s].plain.push({ ...(await plainVisit(browser, servers[s].url)), load: os.loadavg()[0] });
      }
    }
  } finally {
    await browser.close();
    servers.forEach((s) => s.stop());
  }
  const loads = (xs) => `[load ${Math.min(...xs.map((x) => x.load)).toFixed(1)}-${Math.max(...xs.map((x) => x.load)).toFixed(1)} on ${os.cpus().length} cores]`;
  console.log(`Web start, ${runs} runs per site, interleaved (medians), browser language ${locale} ${load()}`);
  for (let s = sites.length - 1; s >= 0; --s) {
    const r = results[s];
    const m = (xs, k) => median(xs.map((x) => x[k]));
    console.log(`  ${labels[s]} (${sites[s]}):`);
    // The median, then the smallest and the largest of the runs (a loaded machine spreads them).
    const spread = (k) => `${m(r.trace, k).toFixed(0)} (${Math.min(...r.trace.map((x) => x[k])).toFixed(0)}-${Math.max(...r.trace.map((x) => x[k])).toFixed(0)})`;
    console.log(`    4x CPU throttling: ${spread('count')} main-thread tasks over 50 ms, ${spread('over100')} over 100 ms, ` +
                `longest ${spread('longest')} ms, blocking ${spread('tbt')} ms ${loads(r.trace)}`);
    console.log(`    slow 4G, bytes before the main menu: ${(m(r.shop, 'bytes') / 1e6).toFixed(3)} MB (as served: brotli)`);
    console.log(`    slow 4G, the shop first: ${(m(r.shop, 'wait') / 1000).toFixed(2)} s from the tap, its pack alone ` +
                `${(m(r.shop, 'own') / 1000).toFixed(2)} s: ${(m(r.shop, 'extra') / 1000).toFixed(2)} s more ${loads(r.shop)}`);
    console.log(`    host without cache headers, first visit: ${(m(r.plain, 'bytes') / 1e6).toFixed(2)} MB` +
                (r.plain[0].twice.length ? ` (sent more than once: ${r.plain[0].twice.join(', ')})` : ' (each file once)') +
                ` ${loads(r.plain)}`);
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
