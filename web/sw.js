// The offline copy: every file of the site is cached when the service worker installs, and
// served from the cache first, so the game starts with no network after the first visit.
// scripts/write-service-worker fills in the version (the game's, then one made from the
// files' contents) and every file with the SHA-256 of its contents.
//
// A new version installs beside the old one. Each file is fetched and its contents checked
// against the list: what the browser's HTTP cache holds is used only when it is this
// version's (a host sending max-age would otherwise hand back the old files), else the file
// is fetched again past that cache; a file that still does not match (a host caught half-way
// through a deploy) fails the install, and the next start tries again. The new worker then
// waits until the page asks it to take over (web/shell.js), and serves only its own cache; a
// page that it took over between the page's address and its first script (whose address the
// worker before it answered) is told so and reloads: a page never runs files of two versions.
'use strict';
const VERSION = '@VERSION@';
const FILES = @FILES@;
const CACHE = 'tidytruck-' + VERSION;

const hex = (buffer) => Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, '0')).join('');

async function fetchChecked(name, sha256) {
  for (const mode of ['default', 'reload']) {
    const response = await fetch(new Request(name, { cache: mode }));
    if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
    const body = await response.clone().arrayBuffer();
    if (hex(await crypto.subtle.digest('SHA-256', body)) === sha256) return response;
  }
  throw new Error(`${name} is not the file of version ${VERSION}`);
}

async function install() {
  const responses = await Promise.all(FILES.map((f) => fetchChecked(f.name, f.sha256).then((r) => [f.name, r])));
  const cache = await caches.open(CACHE);
  await Promise.all(responses.map(([name, response]) => cache.put(name, response)));
  // The page's address is index.html.
  await cache.put('./', await cache.match('index.html'));
}

self.addEventListener('install', (event) => {
  event.waitUntil(install());
});

// The pages whose address this worker answered from its cache, while it runs.
const served = new Set();
const canTell = typeof FetchEvent !== 'undefined' && 'resultingClientId' in FetchEvent.prototype;

self.addEventListener('message', (event) => {
  if (!event.data) return;
  if (event.data.tidytruck === 'take-over') self.skipWaiting();
  // A page asks whether its address came from this worker, or from the one before it.
  if (event.data.tidytruck === 'served?' && event.ports[0])
    event.ports[0].postMessage({ version: VERSION, servedThisPage: canTell ? !!event.source && served.has(event.source.id) : null });
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('tidytruck-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's address may carry query parameters (?script=...): it is still index.html.
  const navigation = request.mode === 'navigate';
  if (navigation && event.resultingClientId) served.add(event.resultingClientId);
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(navigation ? './' : request, { ignoreSearch: navigation })
        .then((hit) => hit || (navigation ? cache.match('index.html') : undefined))
        .then((hit) => hit || fetch(request))));
});
