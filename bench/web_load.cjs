// SPDX-License-Identifier: MIT
// Load benchmark of the web build in headless Chromium with network emulation and a cold cache.
//   node web_load.cjs BASE_URL [RUNS] [LOCALE]
// Prints, per network profile: bytes on the wire, their brotli size (files sent uncompressed are
// compressed here at quality 11 to compare), first paint, splash on screen and main menu shown
// (ms from navigation start; medians of RUNS), then the start with the network off after a visit.
'use strict';
const http = require('http');
const zlib = require('zlib');
const { chromium } = require('playwright-core');

const [base, runsArg, localeArg] = process.argv.slice(2);
const RUNS = Number(runsArg || 3);
// The browser's language (the game's follows it, and with it the packs of its language).
const LOCALE = localeArg || 'en-US';
const PROFILES = [
  { name: 'good 4G', latency: 40, down: 9e6 / 8, up: 1.5e6 / 8 },
  { name: 'slow 4G', latency: 150, down: 1.6e6 / 8, up: 0.75e6 / 8 },
];

// Milestones, stamped by the page itself on every animation frame.
const MARKS = () => {
  const marks = (window.__marks = {});
  const poll = () => {
    const M = window.Module;
    if (M && M.tavrinReady) {
      const s = M.currentScreen();
      if (!marks.splash && s === 'SplashScreen' && M.frames() > 0) marks.splash = performance.now();
      if (!marks.menu && s === 'Main_Screen') marks.menu = performance.now();
    }
    requestAnimationFrame(poll);
  };
  requestAnimationFrame(poll);
};

function median(xs) {
  const s = xs.filter((x) => typeof x === 'number').sort((a, b) => a - b);
  return s.length ? s[Math.floor((s.length - 1) / 2)] : undefined;
}

function fetchPlain(url) {
  return new Promise((ok, bad) => {
    http.get(url, (res) => {
      const parts = [];
      res.on('data', (d) => parts.push(d));
      res.on('end', () => ok(Buffer.concat(parts)));
    }).on('error', bad);
  });
}

async function brotliSize(url, cache) {
  if (!cache.has(url)) {
    const body = await fetchPlain(url);
    cache.set(url, zlib.brotliCompressSync(body, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length);
  }
  return cache.get(url);
}

// Waits until no request of the page has been open or finished for `quietMs`.
async function networkQuiet(state, quietMs, maxMs) {
  const start = Date.now();
  while (Date.now() - start < maxMs) {
    if (state.open.size === 0 && Date.now() - state.last > quietMs) return;
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function coldLoad(browser, profile, brCache) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             hasTouch: true, isMobile: true, locale: LOCALE });
  await context.addInitScript(MARKS);
  const page = await context.newPage();
  const cdp = await context.newCDPSession(page);
  await cdp.send('Network.enable');
  await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
  await cdp.send('Network.emulateNetworkConditions', {
    offline: false, latency: profile.latency, downloadThroughput: profile.down, uploadThroughput: profile.up });
  const state = { open: new Set(), last: Date.now(), files: new Map() };
  cdp.on('Network.requestWillBeSent', (e) => {
    state.open.add(e.requestId);
    state.last = Date.now();
    state.files.set(e.requestId, { url: e.request.url, bytes: 0, encoding: '' });
  });
  cdp.on('Network.responseReceived', (e) => {
    const f = state.files.get(e.requestId);
    if (!f) return;
    const h = e.response.headers;
    f.encoding = h['content-encoding'] || h['Content-Encoding'] || '';
    f.status = e.response.status;
    f.fromSW = e.response.fromServiceWorker;
  });
  const done = (e) => {
    state.open.delete(e.requestId);
    state.last = Date.now();
    const f = state.files.get(e.requestId);
    if (f && e.encodedDataLength !== undefined) f.bytes = e.encodedDataLength;
  };
  cdp.on('Network.loadingFinished', done);
  cdp.on('Network.loadingFailed', done);

  await page.goto(base + '/index.html', { waitUntil: 'commit' });
  await page.waitForFunction(() => window.__marks && window.__marks.menu, null, { timeout: 120000, polling: 100 });
  await networkQuiet(state, 3000, 120000);
  const marks = await page.evaluate(() => {
    const paint = performance.getEntriesByName('first-contentful-paint')[0];
    return Object.assign({ paint: paint && paint.startTime }, window.__marks);
  });
  let wire = 0, br = 0;
  const files = [];
  for (const f of state.files.values()) {
    if (!f.url.startsWith(base) || f.fromSW) continue;
    wire += f.bytes;
    const b = f.encoding === 'br' ? f.bytes : await brotliSize(f.url, brCache);
    br += b;
    files.push(`${f.url.slice(base.length)} ${f.bytes} (${f.encoding || 'identity'}, brotli ${b})`);
  }
  await context.close();
  return { marks, wire, br, files };
}

async function offlineStart(browser) {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
                                             hasTouch: true, isMobile: true, locale: LOCALE });
  await context.addInitScript(MARKS);
  const page = await context.newPage();
  await page.goto(base + '/index.html');
  await page.waitForFunction(() => window.__marks && window.__marks.menu, null, { timeout: 60000 });
  const worker = await page.evaluate(async () => {
    if (!navigator.serviceWorker) return false;
    const wait = new Promise((r) => setTimeout(() => r(false), 20000));
    return Promise.race([navigator.serviceWorker.ready.then((r) => {
      const w = r.active;
      if (!w || w.state === 'activated') return true;
      return new Promise((ok) => w.addEventListener('statechange', () => w.state === 'activated' && ok(true)));
    }), wait]);
  });
  await context.setOffline(true);
  let result = { worker };
  try {
    await page.reload({ waitUntil: 'commit' });
    await page.waitForFunction(() => window.__marks && window.__marks.menu, null, { timeout: 15000, polling: 100 });
    Object.assign(result, await page.evaluate(() => window.__marks));
  } catch (e) {
    result.error = 'no game offline (' + e.message.split('\n')[0] + ')';
  }
  await context.close();
  return result;
}

(async () => {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium' });
  const brCache = new Map();
  const ms = (v) => (v === undefined ? '-' : Math.round(v) + ' ms');
  try {
    for (const profile of PROFILES) {
      const runs = [];
      for (let i = 0; i < RUNS; ++i) runs.push(await coldLoad(browser, profile, brCache));
      const m = (k) => median(runs.map((r) => r.marks[k]));
      console.log(`${profile.name} (${profile.latency} ms, ${(profile.down * 8 / 1e6).toFixed(1)} Mbit/s), cold cache, ${RUNS} runs:`);
      console.log(`  wire ${(median(runs.map((r) => r.wire)) / 1e6).toFixed(2)} MB, brotli ${(median(runs.map((r) => r.br)) / 1e6).toFixed(2)} MB`);
      console.log(`  first paint ${ms(m('paint'))}, splash ${ms(m('splash'))}, main menu ${ms(m('menu'))}`);
      if (profile === PROFILES[0]) for (const f of runs[0].files) console.log('    ' + f);
    }
    const off = await offlineStart(browser);
    console.log(`offline second visit (service worker ${off.worker ? 'active' : 'missing'}): ` +
                (off.error || `splash ${ms(off.splash)}, main menu ${ms(off.menu)}`));
  } finally {
    await browser.close();
  }
})();
