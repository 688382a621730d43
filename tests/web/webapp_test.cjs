// SPDX-License-Identifier: MIT
// The web build as an app: manifest, service worker and offline start, an update to a new
// version, screens waiting for their files, two tabs, blocked storage, the Back button, the
// text field on a phone.
//   node webapp_test.cjs BASE_URL
// BASE_URL serves the web site as platform/web/serve.py does.
'use strict';
const http = require('http');
const { check, runInBrowser } = require('./checks.cjs');

const [base] = process.argv.slice(2);
const STORE = 'tavrin.store';
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

function watchPage(page, name) {
  page.on('pageerror', (e) => check(false, `${name}: no page error (${e.message})`));
  page.on('console', (m) => {
    if (m.type() === 'error' && !/net::ERR_INTERNET_DISCONNECTED/.test(m.text()))
      check(false, `${name}: no console error (${m.text()})`);
  });
}

// The default is for a page that is starting, or a screen whose pack may still be coming: with
// every flow's page starting at once beside other tests (on two cores, too), the code and the
// packs can take long to come.
async function waitFor(page, fn, arg, timeout = 60000) {
  try {
    await page.waitForFunction(fn, arg, { timeout });
    return true;
  } catch (e) {
    return false;
  }
}

// The same for a check that must be awaited in the page (waitForFunction takes the promise
// it returns for a true value): asked again every 100 ms.
async function waitForAsync(page, fn, arg, timeout = 15000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await page.evaluate(fn, arg).catch(() => false)) return true;
    await new Promise((r) => setTimeout(r, 100));
  }
  return false;
}

const screenIs = (page, name, timeout) =>
  waitFor(page, (n) => window.Module && Module.tavrinReady && Module.currentScreen() === n, name, timeout);

async function waitGame(page, seconds) {
  const until = (await page.evaluate(() => Module.gameTime())) + seconds;
  await page.waitForFunction((t) => Module.gameTime() >= t, until, { timeout: 60000 });
}

async function tap(page, x, y) {
  const box = await page.locator('#canvas').boundingBox();
  await page.touchscreen.tap(box.x + (x / 768) * box.width, box.y + ((1024 - y) / 1024) * box.height);
}

// On the level select the review question is answered "later" by itself: no dialog shows.
async function reviewLater(page) {
  await waitFor(page, ([k]) => (localStorage.getItem(k) || '').split('\n').includes('i isReviewCancle 2'), [STORE], 5000);
  check((await page.evaluate(() => Module.overlayTexts())).length === 0, 'no rating dialog over the level select');
}

const storeLine = (page, line, timeout = 5000) => waitFor(
    page, ([k, l]) => (localStorage.getItem(k) || '').split('\n').includes(l), [STORE, line], timeout);

// Every asset pack installed and the service worker active (on a slow machine, with every flow's
// packs going in at once, that takes minutes).
const allLoaded = (page) => waitForAsync(page, async () => {
  const r = navigator.serviceWorker && (await navigator.serviceWorker.getRegistration());
  return !!(r && r.active && r.active.state === 'activated');
}, null, 180000);

function get(path, headers) {
  return new Promise((ok, bad) => {
    http.get(base + path, { headers }, (res) => {
      res.resume();
      res.on('end', () => ok(res));
    }).on('error', bad);
  });
}

// The page, its manifest and icons, the served headers, then the offline start.
async function appFlow(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchPage(page, 'app');
  await page.goto(base + '/index.html');
  const head = await page.evaluate(() => ({
    manifest: document.querySelector('link[rel=manifest]').href,
    touchIcon: document.querySelector('link[rel=apple-touch-icon]').href,
    theme: (document.querySelector('meta[name=theme-color]') || {}).content,
    description: (document.querySelector('meta[name=description]') || {}).content,
    viewport: document.querySelector('meta[name=viewport]').content,
  }));
  const manifest = await (await page.request.get(head.manifest)).json();
  const sizes = (purpose) => manifest.icons.filter((i) => i.purpose === purpose).map((i) => i.sizes).sort().join(' ');
  check(manifest.name === 'Tavrin' && manifest.short_name && manifest.description && manifest.display === 'fullscreen' &&
        manifest.orientation === 'portrait' && manifest.theme_color && manifest.background_color &&
        sizes('any') === '192x192 512x512' && sizes('maskable') === '512x512',
        `the manifest names the app, full screen, portrait, colours and icons (${JSON.stringify(manifest)})`);
  let icons = true;
  for (const url of [head.touchIcon].concat(manifest.icons.map((i) => new URL(i.src, head.manifest).href))) {
    const r = await page.request.get(url);
    icons = icons && r.ok() && r.headers()['content-type'] === 'image/png';
  }
  check(icons, 'the icons and the apple-touch-icon are there');
  check(!!head.theme && !!head.description && !/user-scalable=no|maximum-scale/.test(head.viewport),
        `theme colour, description, a zoomable viewport (${head.viewport})`);
  check(head.theme === manifest.theme_color, `one theme colour (page ${head.theme}, manifest ${manifest.theme_color})`);
  const cdp = await context.newCDPSession(page);

  // What a static host must send.
  const site = await page.evaluate(() => TAVRIN_SITE);
  const wasm = await get('/' + site.wasm, { 'Accept-Encoding': 'gzip, br' });
  const plain = await get('/' + site.wasm, {});
  const pageHead = await get('/index.html', { 'Accept-Encoding': 'gzip' });
  check(wasm.headers['content-encoding'] === 'br' && wasm.headers['content-type'] === 'application/wasm' &&
        /immutable/.test(wasm.headers['cache-control']) && wasm.headers.vary === 'Accept-Encoding' &&
        plain.headers['content-encoding'] === undefined && Number(plain.headers['content-length']) === site.wasmSize,
        `the code comes as brotli (or plain), typed, cached for good (${JSON.stringify(wasm.headers)})`);
  check(pageHead.headers['content-encoding'] === 'gzip' && pageHead.headers['cache-control'] === 'no-cache' &&
        /^text\/html/.test(pageHead.headers['content-type']),
        `the page comes gzipped and is revalidated (${JSON.stringify(pageHead.headers)})`);
  const again = await get('/index.html', { 'Accept-Encoding': 'gzip', 'If-None-Match': pageHead.headers.etag || '-' });
  const since = await get('/index.html', { 'If-Modified-Since': pageHead.headers['last-modified'] || '-' });
  check(pageHead.httpVersion === '1.1' && again.statusCode === 304 && since.statusCode === 304,
        `HTTP/1.1 with an ETag and Last-Modified that give 304 Not Modified (${again.statusCode}, ${since.statusCode})`);
  const folder = await get('/ref?x=1', {});
  check(folder.statusCode === 301 && folder.headers.location === '/ref/?x=1',
        `a folder without its slash is redirected (${folder.statusCode} ${folder.headers.location})`);

  check(await screenIs(page, 'Main_Screen'), 'app: the main menu shows');
  check(await allLoaded(page), 'the service worker is installed once every file has come');
  const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
      .map((e) => e.errorId).filter((id) => id !== 'in-incognito');
  check(errors.length === 0, `the browser can install the app (${errors.join(', ')})`);

  await context.setOffline(true);
  await page.reload();
  check(await screenIs(page, 'SplashScreen'), 'offline: the reload starts with the splash');
  check(await screenIs(page, 'Main_Screen'), 'offline: then the main menu');
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  check(await screenIs(page, 'Level_Screen'), 'offline: play opens the level select');
  await context.close();
}

// Pixels of pure magenta (a picture that could not be decoded) in a screenshot of the page.
async function magentaPixels(page) {
  const png = (await page.screenshot()).toString('base64');
  return page.evaluate(async (data) => {
    const img = await createImageBitmap(await (await fetch('data:image/png;base64,' + data)).blob());
    const c = new OffscreenCanvas(img.width, img.height), g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const px = g.getImageData(0, 0, img.width, img.height).data;
    let n = 0;
    for (let i = 0; i < px.length; i += 4) if (px[i] === 255 && px[i + 1] === 0 && px[i + 2] === 255) ++n;
    return n;
  }, png);
}

// The offline copy of the main menu's and the level select's packs is damaged after a visit:
// the next launch heals it and shows the game whole, and so does a launch offline after that.
async function healFlow(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchPage(page, 'heal');
  await page.goto(base + '/index.html');
  check(await screenIs(page, 'Main_Screen') && (await allLoaded(page)), 'heal: the game and its offline copy');
  const damaged = ['menu', 'levels'];
  const cached = () => page.evaluate(async (names) => {
    const c = await caches.open(TAVRIN_SITE.cache);
    const out = [];
    for (const p of TAVRIN_SITE.packs.filter((q) => names.includes(q.name))) {
      const hit = await c.match(new URL(p.url, location.href).href);
      const bytes = hit ? await hit.arrayBuffer() : new ArrayBuffer(0);
      const d = new Uint8Array(await crypto.subtle.digest('SHA-256', bytes));
      const hex = Array.from(d.slice(0, 6), (b) => b.toString(16).padStart(2, '0')).join('');
      out.push(p.url.includes('.' + hex + '.'));
    }
    return out;
  }, damaged);
  await page.evaluate(async (names) => {
    const c = await caches.open(TAVRIN_SITE.cache);
    for (const p of TAVRIN_SITE.packs.filter((q) => names.includes(q.name))) {
      const junk = new Uint8Array(p.size).fill(7);
      await c.put(new URL(p.url, location.href).href,
                  new Response(junk, { headers: { 'Content-Type': 'application/octet-stream' } }));
    }
  }, damaged);
  check((await cached()).every((ok) => !ok), 'heal: the cached packs are damaged');
  await page.reload();
  check(await screenIs(page, 'Main_Screen'), 'heal: the next launch shows the main menu');
  check(await waitForAsync(page, async () => true, null, 1000) && (await cached()).every((ok) => ok),
        'heal: the damaged copies are fetched again');
  await context.setOffline(true);
  await page.reload();
  check(await screenIs(page, 'Main_Screen'), 'heal: offline, the main menu');
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  check(await screenIs(page, 'Level_Screen'), 'heal: offline, the level select');
  await waitGame(page, 1.5);
  const magenta = await magentaPixels(page);
  check(magenta === 0, `heal: offline, every picture is whole (${magenta} magenta pixels)`);
  await context.close();
}

// The site at BASE_URL behind a proxy of our own, which can turn into a new version of it: a
// new worker (another version, one more file in its list) and a changed page.
function versionedSite() {
  // Named as the site names its files: the start of the SHA-256 of its bytes.
  const NEW_FILE = `note.${require('crypto').createHash('sha256').update('next').digest('hex').slice(0, 12)}.txt`;
  const site = { next: false, newFile: NEW_FILE };
  const changed = {
    '/sw.js': (t) => t.replace(/const VERSION = "([0-9a-f]+)";/, 'const VERSION = "$1-next";')
                      .replace('const FILES = [', `const FILES = [\n"${NEW_FILE}",`),
    '/index.html': (t) => t.replace('</head>', '<meta name="tavrin-test-version" content="next">\n</head>')
                           .replace(/"cache":"tavrin-([0-9a-f]+)"/, '"cache":"tavrin-$1-next"'),
  };
  changed['/'] = changed['/index.html'];
  const server = http.createServer((req, res) => {
    const path = new URL(req.url, 'http://x').pathname;
    if (site.next && path === '/' + NEW_FILE) {
      res.writeHead(200, { 'Content-Type': 'text/plain', 'Cache-Control': 'public, max-age=31536000, immutable' });
      return res.end('next');
    }
    const edit = site.next && changed[path];
    const headers = { ...req.headers };
    delete headers.host;
    if (edit) delete headers['accept-encoding'];
    http.get(base + req.url, { headers }, (up) => {
      if (!edit || up.statusCode !== 200) {
        res.writeHead(up.statusCode, up.headers);
        return up.pipe(res);
      }
      let body = '';
      up.setEncoding('utf8');
      up.on('data', (d) => (body += d));
      up.on('end', () => {
        const out = Buffer.from(edit(body));
        res.writeHead(200, { 'Content-Type': up.headers['content-type'], 'Cache-Control': 'no-cache',
                             'Content-Length': out.length });
        res.end(out);
      });
    }).on('error', () => res.writeHead(502).end());
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => {
    site.url = `http://127.0.0.1:${server.address().port}`;
    site.close = () => new Promise((done) => { server.closeAllConnections?.(); server.close(done); });
    ok(site);
  }));
}

const isNextVersion = (page) => page.evaluate(() => !!document.querySelector('meta[name=tavrin-test-version]'));
const workers = (page) => page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return { active: !!r.active, installing: !!r.installing, waiting: r.waiting ? r.waiting.state : null,
           caches: await caches.keys() };
});

// After one visit a new version appears: it installs in the background while the old one
// plays on, and the next launch (offline even) is the new one, with the saved game as it was.
async function updateFlow(browser) {
  const site = await versionedSite();
  const context = await browser.newContext(PHONE);
  try {
    let page = await context.newPage();
    watchPage(page, 'update');
    await page.goto(site.url + '/index.html');
    check(await screenIs(page, 'Main_Screen'), 'update: the main menu shows');
    await waitGame(page, 3.0);
    await tap(page, 160, 140);  // the music switch: something saved
    check(await storeLine(page, 'b isMusicOn 0') && (await allLoaded(page)), 'update: a game saved, the worker active');
    const oldCaches = (await workers(page)).caches;

    site.next = true;
    await page.reload();
    check(await screenIs(page, 'Main_Screen'), 'update: the launch after the new version came out plays');
    const installed = await waitForAsync(page, async () => {
      const r = await navigator.serviceWorker.getRegistration();
      return !!(r && r.waiting && r.waiting.state === 'installed');
    }, null, 60000);
    check(installed, 'update: the new version installs in the background');
    await waitGame(page, 3.0);
    await tap(page, 367, 234);
    check(await screenIs(page, 'Level_Screen'), 'update: the game plays on meanwhile');
    const during = await page.evaluate(async () => ({
      page: !!document.querySelector('meta[name=tavrin-test-version]'),
      served: /tavrin-test-version/.test(await (await fetch('index.html')).text()),
      stopped: !!Module.tavrinStopped,
    }));
    const state = await workers(page);
    check(!during.page && !during.served && !during.stopped && state.waiting === 'installed' &&
          JSON.stringify(state.caches.filter((c) => oldCaches.includes(c))) === JSON.stringify(oldCaches),
          `update: this launch stays the old version to its end (${JSON.stringify({ during, state })})`);
    const saved = await page.evaluate((k) => localStorage.getItem(k), STORE);
    await page.close();

    page = await context.newPage();
    watchPage(page, 'update, next launch');
    await page.goto(site.url + '/index.html');
    check(await screenIs(page, 'Main_Screen'), 'update: the next launch plays');
    const after = await workers(page);
    check(await isNextVersion(page) && after.waiting === null && after.caches.length === 1 &&
          !oldCaches.includes(after.caches[0]),
          `update: the next launch is the new version, the old copy gone (${JSON.stringify(after)})`);
    // The review question answered "later" on the last launch is asked again on this one: the
    // game itself puts isReviewCancle back to 0 at the launch.
    const withoutReview = (t) => (t || '').split('\n').filter((l) => !l.startsWith('i isReviewCancle ')).join('\n');
    check(saved.split('\n').includes('b isMusicOn 0') &&
          withoutReview(await page.evaluate((k) => localStorage.getItem(k), STORE)) === withoutReview(saved),
          'update: the saved game is untouched');
    await context.setOffline(true);
    await page.reload();
    check(await screenIs(page, 'Main_Screen') && (await isNextVersion(page)) &&
          (await page.evaluate(async (f) => (await (await fetch(f)).text()) === 'next', site.newFile)),
          'update: offline, the new version and its new file start from the copy');
  } finally {
    await context.close();
    await site.close();
  }
}

// A screen whose files have not come yet: the loading picture, then the screen.
async function waitFlow(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchPage(page, 'wait');
  let release;
  const held = new Promise((r) => (release = r));
  await page.route(/assets-levels\.[0-9a-f]+\.pack$/, async (route) => {
    await held;
    await route.continue();
  });
  await page.goto(base + '/index.html');
  check(await screenIs(page, 'Main_Screen'), 'wait: the main menu does not wait for the level select files');
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  check(await screenIs(page, 'WaitingScreen', 5000), 'wait: play waits for the level select files');
  const shown = await page.evaluate(() => {
    const l = document.getElementById('loader');
    return getComputedStyle(l).display !== 'none' && l.getBoundingClientRect().height > 0 &&
           document.getElementById('bar').getAttribute('aria-valuenow');
  });
  check(!!shown, `wait: the loading picture shows meanwhile (progress ${shown})`);
  check(await page.evaluate(() => Module.tavrinScreenReady('No_Such_Screen') === false),
        'wait: a screen no pack names is not taken as ready');
  release();
  check(await screenIs(page, 'Level_Screen', 60000), 'wait: the level select opens when its files are there');
  check(await page.evaluate(() => getComputedStyle(document.getElementById('loader')).display === 'none'),
        'wait: the loading picture is gone');
  await context.close();
}

// Cash machine: card in, PIN 0000, withdrawal, amount 500, card out; 500 stored.
async function withdraw500(page) {
  await tap(page, 390, 294);
  if (!(await screenIs(page, 'level_3', 5000))) return false;
  await waitGame(page, 1.0);
  const steps = [[660, 519, 2.0], [300, 200, 0.5], [260, 65, 0.5], [260, 65, 0.5], [260, 65, 0.5], [260, 65, 0.5],
                 [590, 65, 2.2], [295, 610, 2.2], [430, 590, 3.0], [660, 519, 4.0]];
  for (const [x, y, wait] of steps) {
    await tap(page, x, y);
    await waitGame(page, wait);
  }
  return storeLine(page, 'i Current_Balence 500');
}

const otherTabBox = (page) => page.locator('#tavrin-box.other-tab', { hasText: 'Tavrin is open in another tab' });

async function tabsFlow(browser) {
  const context = await browser.newContext(PHONE);
  const a = await context.newPage();
  watchPage(a, 'tab A');
  await a.goto(base + '/index.html');
  check(await screenIs(a, 'Main_Screen'), 'tab A: the main menu shows');
  await waitGame(a, 3.0);
  await tap(a, 367, 234);
  check(await screenIs(a, 'Level_Screen'), 'tab A: the level select');
  await reviewLater(a);
  await waitGame(a, 1.1);
  check(await withdraw500(a), 'tab A: a withdrawal of 500 is saved');

  // A second tab does not start a game of its own; "Play here" hands the game over.
  const b = await context.newPage();  // it comes to the front: tab A is hidden now
  watchPage(b, 'tab B');
  await b.goto(base + '/index.html');
  let notice = true;
  try {
    await otherTabBox(b).waitFor({ timeout: 10000 });
  } catch (e) {
    notice = false;
  }
  check(notice && !(await b.evaluate(() => !!(window.Module && Module.tavrinReady))),
        'tab B: "Tavrin is open in another tab", and no game runs there');
  await b.bringToFront();
  await otherTabBox(b).locator('button', { hasText: 'Play here' }).tap();
  check(await screenIs(b, 'SplashScreen', 10000), 'tab B: "Play here" starts the game');
  check(await otherTabBox(a).isVisible() && (await a.evaluate(() => Module.tavrinStopped === true)),
        'tab A: stopped, with the notice');
  check(await screenIs(b, 'Main_Screen'), 'tab B: the main menu');
  await waitGame(b, 3.0);
  await tap(b, 160, 140);
  check(await storeLine(b, 'b isMusicOn 0') && (await storeLine(b, 'i Current_Balence 500')),
        'tab B: the music switch is saved and the 500 kept');

  // Another tab's write is read in before a save: tab A's save keeps the 700 written meanwhile.
  await a.evaluate((k) => {
    localStorage.setItem(k, localStorage.getItem(k).replace('i Current_Balence 500', 'i Current_Balence 700'));
  }, STORE);
  await waitGame(b, 1.2);
  await tap(b, 160, 140);
  check(await storeLine(b, 'b isMusicOn 1') && (await storeLine(b, 'i Current_Balence 700')),
        'tab B: its next save keeps what another tab wrote meanwhile');
  await a.evaluate((k) => {
    localStorage.setItem(k, localStorage.getItem(k).replace('i Current_Balence 700', 'i Current_Balence 500'));
  }, STORE);

  await a.bringToFront();
  await a.reload();
  await otherTabBox(a).locator('button', { hasText: 'Play here' }).tap({ timeout: 10000 });
  check(await screenIs(a, 'Main_Screen'), 'tab A: reloaded, takes the game back');
  await waitGame(a, 3.0);
  await tap(a, 367, 234);
  check(await screenIs(a, 'Level_Screen'), 'tab A: the level select');
  await waitGame(a, 1.5);
  const texts = await a.evaluate(() => Module.texts());
  check(texts.includes('$500'), `tab A: the level select shows "$500" (${JSON.stringify(texts)})`);
  check(await a.evaluate(() => Module.tavrinAudio.musicGain.gain.value > 0), 'tab A: the music is on, as tab B left it');
  await context.close();
}

async function blockedStorageFlow(browser) {
  const context = await browser.newContext(PHONE);
  await context.addInitScript(() => {
    Object.defineProperty(window, 'localStorage', {
      get() { throw new DOMException('The user denied storage', 'SecurityError'); } });
  });
  const page = await context.newPage();
  watchPage(page, 'blocked');
  await page.goto(base + '/index.html');
  check(await screenIs(page, 'Main_Screen'), 'blocked storage: the game starts');
  const notice = await page.locator('#notice').textContent();
  check(await page.locator('#notice').isVisible() && /progress will be lost/.test(notice),
        `blocked storage: a notice says progress will not be saved (${notice})`);
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  check(await screenIs(page, 'Level_Screen'), 'blocked storage: the game plays on');
  await context.close();
}

async function phoneFlow(browser) {
  const context = await browser.newContext(PHONE);
  const page = await context.newPage();
  watchPage(page, 'phone');
  await page.goto(base + '/index.html');
  check(await screenIs(page, 'Main_Screen'), 'phone: the main menu');
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  check(await screenIs(page, 'Level_Screen'), 'phone: the level select');
  await reviewLater(page);
  await waitGame(page, 2.0);  // the fade is over
  await page.goBack({ waitUntil: 'commit', timeout: 3000 }).catch(() => {});
  check(await screenIs(page, 'Main_Screen', 5000), 'phone: Back on the level select goes to the main menu');
  await waitGame(page, 3.0);

  // A second Back right after the first, with no tap between: the quit question, not a page
  // left behind.
  await page.goBack({ waitUntil: 'commit', timeout: 3000 }).catch(() => {});
  const asked = await waitFor(page, () => Module.overlayTexts().includes('Do you want to quit?'), null, 5000);
  check(asked && page.url().startsWith(base), 'phone: a second Back in a row, on the main menu, asks "Do you want to quit?"');
  await tap(page, 384, 412);  // "No"
  check(page.url().startsWith(base) && (await page.evaluate(() => !!Module.tavrinReady && !Module.tavrinStopped)),
        'phone: and the page stays');
  await waitGame(page, 1.0);
  for (let n = 0; n < 3; ++n) {
    await page.goBack({ waitUntil: 'commit', timeout: 3000 }).catch(() => {});
    await waitGame(page, 0.3);
  }
  await waitGame(page, 0.5);
  check(page.url().startsWith(base) && (await page.evaluate(() => !!Module.tavrinReady && !Module.tavrinStopped)),
        'phone: three more Backs in a row: still the page, the game playing');
  if (await page.evaluate(() => Module.overlayTexts().includes('Do you want to quit?'))) await tap(page, 384, 412);
  await waitGame(page, 0.5);

  // The name box: the text field is focused inside the touch handler (phones open their
  // keyboard only then), with a "done" key.
  await page.reload();
  check(await screenIs(page, 'Main_Screen'), 'phone: the main menu again');
  await waitGame(page, 3.0);
  await tap(page, 367, 234);
  await screenIs(page, 'Level_Screen');
  await reviewLater(page);
  await waitGame(page, 1.1);
  await tap(page, 135, 322);
  check(await screenIs(page, 'level_1'), 'phone: the card set-up');
  await waitGame(page, 1.1);
  // Seen as the touch end bubbles up, in the same task as the game's own touch handler.
  await page.evaluate(() => {
    window.addEventListener('touchend', () => {
      window.__focusedInTouch = document.activeElement === document.getElementById('tavrin-text');
    }, { once: true });
  });
  await tap(page, 384, 402);
  const field = await page.evaluate(() => {
    const f = document.getElementById('tavrin-text');
    return { focused: document.activeElement === f, inTouch: window.__focusedInTouch, hint: f.getAttribute('enterkeyhint') };
  });
  check(field.focused && field.inTouch === true && field.hint === 'done',
        `phone: one tap on the name box focuses the field inside the touch handler (${JSON.stringify(field)})`);
  await page.keyboard.type('Zoë');
  await page.keyboard.press('Enter');
  await waitGame(page, 0.2);
  const texts = await page.evaluate(() => Module.texts());
  check(texts.includes('Zoë'), `phone: typing goes into the name box (${JSON.stringify(texts)})`);
  await context.close();
}

// The language's and currency's parts of the packs a page fetched ("lang-es", "currency-EUR").
function watchParts(page) {
  const parts = new Set();
  page.on('request', (r) => {
    const m = /assets-\w+\.((?:lang|currency)-[A-Za-z-]+)\.[0-9a-f]{12}\.pack$/.exec(r.url());
    if (m) parts.add(m[1]);
  });
  return parts;
}

const exists = (page, path) => page.evaluate((p) => Module.FS.analyzePath(p).exists, path);

// The grown-ups' gear held, the gate's sum answered on its keys: the corner is open.
async function openCorner(page, cdp) {
  const box = await page.locator('#canvas').boundingBox();
  const at = (x, y) => ({ x: box.x + (x / 768) * box.width, y: box.y + ((1024 - y) / 1024) * box.height });
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [at(728, 984)] });
  await waitGame(page, 2.2);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  if (!(await waitFor(page, () => Module.overlayTexts().some((t) => / = \?$/.test(t)), null, 5000))) return false;
  const sum = (await page.evaluate(() => Module.overlayTexts())).find((t) => / = \?$/.test(t));
  const [a, b] = sum.match(/\d+/g).map(Number);
  for (const d of String(a * b)) {
    const n = Number(d);
    await tap(page, ...(n === 0 ? [384, 254] : [[234, 384, 534][(n - 1) % 3], [590, 478, 366][Math.floor((n - 1) / 3)]]));
    await waitGame(page, 0.1);
  }
  await tap(page, 534, 254);  // OK
  await waitGame(page, 0.5);
  return true;
}

const cornerShows = (page, name) => waitFor(page, (n) => Module.currentScreen() === 'Main_Screen' &&
    Module.overlayTexts().includes(n), name, 30000);

// A Spanish browser gets the Spanish pictures and voice and the euro's notes only, and its main
// menu shows in Spanish from its first frame (the English title is not even there). The corner
// switches to French: the French parts come, the menu and the corner show in French. Offline,
// a language this browser never fetched gives way to French again, and an offline launch
// starts in French from the copy.
async function languageFlow(browser) {
  const context = await browser.newContext({ ...PHONE, locale: 'es-ES' });
  const page = await context.newPage();
  watchPage(page, 'language');
  const parts = watchParts(page);
  await page.goto(base + '/index.html');
  const first = await waitFor(page, () => window.Module && Module.tavrinReady && Module.currentScreen() === 'Main_Screen' &&
      Module.FS.analyzePath('/assets/lang/es/mainscreen_title.png').exists &&
      !Module.FS.analyzePath('/assets/mainscreen_title.png').exists);
  check(first, 'language: a Spanish browser\'s main menu has the Spanish title from the start, no English one');
  check(await allLoaded(page), 'language: every pack in, the offline copy installed');
  const got = [...parts].sort().join(' ');
  check(got === 'currency-EUR lang-es', `language: only the Spanish and euro parts were fetched (${got})`);
  check(!(await exists(page, '/assets/voice/enter_pin.opus')) && (await exists(page, '/assets/lang/es/voice/enter_pin.opus')),
        'language: the Spanish voice, not the English one');

  const cdp = await context.newCDPSession(page);
  await waitGame(page, 3.0);
  check(await openCorner(page, cdp) && (await cornerShows(page, 'Español')), 'language: the corner shows "Español"');
  parts.clear();
  await tap(page, 214, 104);  // the next language
  check(await cornerShows(page, 'Français'), 'language: the corner\'s next language is "Français", shown when its files are in');
  check(await waitFor(page, () => Module.FS.analyzePath('/assets/lang/fr/mainscreen_title.png').exists, null, 1000) &&
        (await storeLine(page, 'i language 3')), 'language: the French menu, the choice saved');
  check(await waitFor(page, () => !document.body.classList.contains('tavrin-waiting'), null, 30000),
        'language: no loading picture once the French files are in');
  const french = [...parts].sort().join(' ');
  check(french === 'currency-EUR lang-fr' || french === 'lang-fr', `language: the French parts were fetched (${french})`);
  // Everything of French in (and kept by the worker) before going offline.
  check(await waitForAsync(page, async () => {
    const c = await caches.open(TAVRIN_SITE.cache);
    const french = TAVRIN_SITE.packs.filter((q) => q.kind === 'lang' && q.variant === 'fr');
    for (const p of french)
      if (!(await c.match(new URL(p.url, location.href).href))) return false;
    return french.length > 0;
  }, null, 60000), 'language: the offline copy keeps the French parts');

  await context.setOffline(true);
  await tap(page, 214, 104);  // German, never fetched here
  const back = await waitFor(page, () => Module.currentScreen() === 'Main_Screen' &&
      Module.overlayTexts().includes('Français') && document.getElementById('notice').classList.contains('shown'), null, 30000);
  check(back && (await storeLine(page, 'i language 3')),
        'language: offline, German (never fetched) gives way to French, with a notice');
  await page.reload();
  check(await screenIs(page, 'Main_Screen') && (await exists(page, '/assets/lang/fr/mainscreen_title.png')),
        'language: offline, the next launch starts in French from the copy');
  await context.close();
}

// The flows have contexts of their own (storage, workers, network), so they run side by side.
runInBrowser(
  (browser) =>
    Promise.all([appFlow, updateFlow, waitFlow, tabsFlow, blockedStorageFlow, phoneFlow, healFlow, languageFlow]
                    .map((flow) => flow(browser).catch((e) => {
                      // One flow that stops leaves the others running: the browser stays open.
                      check(false, `${flow.name} finished (${e && e.stack ? e.stack : e})`);
                    }))),
  'all web app checks passed'
);
