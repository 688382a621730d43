// SPDX-License-Identifier: MIT
// The game's service worker: keeps every file of one version in a cache of its own, so the game
// starts without a network after one visit. A new version installs in the background and takes
// over at the next launch (never while a game is open); the saved game is not touched.
//
// A language's or a currency's packs (PARTS) are kept once the page has fetched them, never
// fetched for the copy; a new version brings the new ones of those an older copy kept.
//
// A file whose name holds a content hash (name.0123456789ab.ext: the first 12 hex digits of the
// SHA-256 of its bytes) is checked against it before it is cached and again when it is served
// from the cache: a copy that differs is fetched again, so a damaged copy heals itself.
'use strict';
const VERSION = "TAVRIN_VERSION";
const FILES = /*TAVRIN_FILES*/[];
const PARTS = /*TAVRIN_PARTS*/[];
const PREFIX = 'tavrin-';
const CACHE = PREFIX + VERSION;
const HASHED = /\.([0-9a-f]{12})\.[A-Za-z0-9]+$/;

const scope = new URL(self.registration.scope);
const known = new Set(FILES.concat(PARTS).map((f) => new URL(f, scope).href));
// A hashed name without its hash: the same pack in another version.
const unhashed = (url) => new URL(url, scope).pathname.replace(HASHED, '');

async function sha12(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest.slice(0, 6), (b) => b.toString(16).padStart(2, '0')).join('');
}

// Whether a response holds the bytes its URL names (always, for a name without a hash).
async function sound(url, response) {
  if (!response || !response.ok) return false;
  const m = HASHED.exec(new URL(url).pathname);
  if (!m) return true;
  return (await sha12(await response.clone().arrayBuffer())) === m[1];
}

// A file from the network, checked. Hashed files may come from the browser's HTTP cache (their
// bytes never change), and so may the page when it is this version's (it names this cache):
// what the browser has just downloaded does not cross the network again, on any host.
async function fetchChecked(url) {
  const hashed = HASHED.test(new URL(url).pathname);
  if (url === scope.href) {
    for (const page of [url, new URL('index.html', scope).href]) {
      const held = await fetch(page, { cache: 'force-cache' }).catch(() => null);
      if (held && held.ok && (await held.clone().text()).includes('"cache":"' + CACHE + '"')) return held;
    }
    return fetch(url, { cache: 'no-cache' });
  }
  for (const mode of hashed ? ['force-cache', 'reload'] : ['no-cache']) {
    const response = await fetch(url, { cache: mode });
    if (await sound(url, response)) return response;
  }
  throw new Error(url + ': the download does not match its name');
}

// The page may already have put what it downloaded into this version's cache (checked):
// only what is missing or damaged is fetched.
async function fill(cache, url) {
  const have = await cache.match(url);
  if (await sound(url, have)) return;
  await cache.put(url, await fetchChecked(url));
}

// The parts an older copy kept, in this version.
async function partsKept() {
  const kept = new Set();
  for (const name of await caches.keys()) {
    if (!name.startsWith(PREFIX) || name === CACHE) continue;
    for (const request of await (await caches.open(name)).keys()) kept.add(unhashed(request.url));
  }
  return PARTS.filter((f) => kept.has(unhashed(f)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then(async (cache) => {
    const files = FILES.concat(await partsKept());
    await Promise.all(files.map((f) => fill(cache, new URL(f, scope).href)));
  }));
});

// Only now, with no page of the old version open, the old caches go.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((keys) => Promise.all(
      keys.filter((k) => k.startsWith(PREFIX) && k !== CACHE).map((k) => caches.delete(k)))));
});

// Cached files found sound since this worker started (each is checked once per start).
const checked = new Set();

async function serve(request, key) {
  const cache = await caches.open(CACHE);
  const hit = await cache.match(key);
  if (hit && checked.has(key)) return hit;
  if (await sound(key, hit)) {
    checked.add(key);
    return hit;
  }
  if (hit) console.warn('tavrin: the offline copy of ' + key + ' is damaged; fetching it again');
  const fresh = await fetchChecked(key).catch(() => null);
  if (!fresh) return fetch(request);
  await cache.put(key, fresh.clone());
  checked.add(key);
  return fresh;
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  let key = url.href;
  if (request.mode === 'navigate' && (key === scope.href || key === new URL('index.html', scope).href))
    key = scope.href;
  if (!known.has(key)) return;
  event.respondWith(serve(request, key));
});
