#!/usr/bin/env node
// The site around the game, in Debian's chromium, headless, each part from a local host of
// its own:
//   wrong values in the address, a table: each is named on the page and nothing starts;
//   settings storage that never answers (IndexedDB's open firing nothing, or only onblocked):
//   the game starts after a short wait, with one warning, its settings kept for the visit;
//   new versions behind a host that sends max-age=3600 (as many do): a deploy caught half-way
//   is not taken, a whole one is taken when the game comes back to its menu, the next at a
//   reload, and each time every file the page runs is of the new version, then offline too.
// Usage: site-test.js [SITE_DIR]
'use strict';
const crypto = require('crypto');
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { sleep, launchChromium, tally } = require('./page.js');

const site = path.resolve(process.argv[2] || 'out/web');
const repo = path.resolve(__dirname, '../..');
const checks = tally();
const check = checks.check;

// --- a static host whose folder can change under it (a deploy) ------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.png': 'image/png',
  '.webmanifest': 'application/manifest+json', '.txt': 'text/plain' };

async function host(cacheControl) {
  const h = { root: site, requests: [] };
  h.server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(h.root, path.normalize(name.endsWith('/') ? name + 'index.html' : name));
    h.requests.push(name);
    if (!file.startsWith(h.root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream', 'Cache-Control': cacheControl });
    res.end(fs.readFileSync(file));
  });
  await new Promise((r) => h.server.listen(0, '127.0.0.1', r));
  h.origin = `http://127.0.0.1:${h.server.address().port}`;
  h.stop = () => new Promise((r) => { h.server.closeAllConnections(); h.server.close(r); });
  return h;
}

async function openPage(context, problems) {
  const page = await context.newPage();
  await page.setViewport({ width: 780, height: 360, deviceScaleFactor: 1, isMobile: true, hasTouch: true, isLandscape: true });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  return page;
}

// Polls fn in the page until it is true; a navigation meanwhile (a reload under a new version)
// is waited through.
async function until(page, fn, timeout, ...args) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    try {
      if (await page.evaluate(fn, ...args)) return true;
    } catch (e) { /* the page is navigating */ }
    await sleep(200);
  }
  return false;
}
const firstFrame = (page, timeout = 60000) => until(page, () => window.Module && Module.ttFirstFrameMs > 0, timeout);

// --- the address's values ---------------------------------------------------------------------

async function queryValues(browser) {
  const h = await host('no-cache');
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, problems);
  const cases = [
    ['scene=-1', /In the address, scene: expected a whole number from 0 to 1000, got "-1"/],
    ['scene=3', /No scene with build index 3/],
    ['scene=2147483648', /scene: expected a whole number from 0 to 1000, got "2147483648"/],
    ['scene=1e3', /scene: expected a whole number from 0 to 1000, got "1e3"/],
    ['scene=', /scene: the value is empty/],
    ['seed=-1', /seed: expected a whole number from 0 to 18446744073709551615, got "-1"/],
    ['seed=1.5', /seed: expected a whole number/],
    ['prefs=disk', /prefs: expected "memory", got "disk"/],
    ['script=..%2Fx', /script: expected a plain name .*got "\.\.\/x"/],
    ['script=nosuch', /In the address, cannot read the script nosuch/],
    ['scene=2&seed=18446744073709551615&prefs=memory', null],  // good values start
  ];
  try {
    for (const [query, message] of cases) {
      await page.goto(`${h.origin}/?${query}`, { waitUntil: 'load' });
      if (message === null) {
        const started = await firstFrame(page, 30000);
        const scene = started && (await page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tt_web_status())).scene));
        check('address', `?${query} starts`, scene === 2, `scene ${scene}`);
        continue;
      }
      const refused = await until(page, () => window.Module && Module.ttRefusal !== undefined, 30000);
      await sleep(500);  // a game that started anyway would have drawn by now
      const seen = await page.evaluate(() => {
        const box = document.getElementById('refused');
        return {
          text: box ? box.innerText : '', shown: !!box && getComputedStyle(box).display !== 'none',
          loadingGone: getComputedStyle(document.getElementById('loading')).display === 'none',
          started: Module.ttFirstFrameMs !== undefined, loop: Module.UTF8ToString(Module._tt_web_status()),
        };
      });
      check('address', `?${query} is named on the page and nothing starts`,
        refused && seen.shown && seen.loadingGone && /cannot start/.test(seen.text) && message.test(seen.text) && !seen.started && seen.loop === '{}',
        JSON.stringify(seen));
    }
  } finally {
    check('address', 'no uncaught exception', problems.length === 0, problems.join(' | '));
    await context.close();
    await h.stop();
  }
}

// --- settings storage that never answers ----------------------------------------------------

async function storageNeverAnswers(browser) {
  const h = await host('no-cache');
  const cases = [
    ['an open that fires nothing', () => { IDBFactory.prototype.open = function () { return {}; }; }],
    ['an open that fires only onblocked', () => {
      IDBFactory.prototype.open = function () {
        const request = {};
        setTimeout(() => { if (request.onblocked) request.onblocked(new Event('blocked')); }, 20);
        return request;
      };
    }],
  ];
  try {
    for (const [what, stub] of cases) {
      const context = await browser.createBrowserContext();
      const problems = [];
      const warnings = [];
      const page = await openPage(context, problems);
      page.on('console', (m) => {
        if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
        if (m.type() === 'warn' && /settings cannot be kept/.test(m.text())) warnings.push(m.text());
      });
      await page.evaluateOnNewDocument(stub);
      await page.goto(`${h.origin}/?scene=1`, { waitUntil: 'load' });
      const drawn = await firstFrame(page, 30000);
      const f0 = drawn ? await page.evaluate(() => Module.ttFrame) : 0;
      await sleep(1000);
      const s = drawn ? await page.evaluate(() => ({ frame: Module.ttFrame, scene: Module.ttScene, visitOnly: !!Module.ttStoreFailed })) : {};
      check('storage', `${what}: the game starts and plays, its settings kept for the visit, after one warning`,
        drawn && s.frame > f0 && s.scene === 1 && s.visitOnly && warnings.length === 1 && /did not answer/.test(warnings[0]) && problems.length === 0,
        `${JSON.stringify(s)}; ${warnings.length} warnings ${warnings.join(' | ')}; ${problems.join(' | ')}`);
      await context.close();
    }
  } finally {
    await h.stop();
  }
}

// --- new versions behind a caching host -----------------------------------------------------

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const RUNS = ['index.html', 'shell.js', 'tidytruck.js', 'tidytruck.wasm', 'tidytruck.data'];

// Another version of the site: each file the page runs changed where it can be without
// rebuilding (a comment; for the wasm a custom section; bytes after the packed files), then the service worker written again.
function makeVersion(dir, label) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.cpSync(site, dir, { recursive: true });
  fs.appendFileSync(path.join(dir, 'index.html'), `<!-- ${label} -->\n`);
  for (const js of ['shell.js', 'tidytruck.js']) fs.appendFileSync(path.join(dir, js), `\n// ${label}\n`);
  fs.appendFileSync(path.join(dir, 'tidytruck.data'), label);  // read by offsets: what follows is not read
  const name = Buffer.from('tidytruck-test');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(label)]);
  fs.appendFileSync(path.join(dir, 'tidytruck.wasm'), Buffer.concat([Buffer.from([0, payload.length]), payload]));
  execFileSync(path.join(repo, 'scripts/write-service-worker'), [dir], { stdio: ['ignore', 'ignore', 'inherit'] });
  const digests = {};
  for (const f of RUNS) digests[f] = sha256(fs.readFileSync(path.join(dir, f)));
  return { dir, label, digests };
}

// What the page ran since its last navigation: each file's version, from the bodies it got.
function watchRuns(page, versions) {
  const seen = { files: {} };
  page.on('request', (r) => { if (r.isNavigationRequest() && r.frame() === page.mainFrame()) seen.files = {}; });
  page.on('response', async (r) => {
    const name = new URL(r.url()).pathname.replace(/^\//, '') || 'index.html';
    if (!RUNS.includes(name)) return;
    const files = seen.files;
    try {
      const digest = sha256(await r.buffer());
      const v = versions.find((x) => x.digests[name] === digest);
      files[name] = v ? v.label : 'unknown';
    } catch (e) {
      files[name] = `unread (${e.message})`;
    }
  });
  return seen;
}

const runsWhole = (seen, label) => RUNS.every((f) => seen.files[f] === label);

async function versions(browser) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tidytruck-site-'));
  const v1 = { dir: site, label: 'first', digests: Object.fromEntries(RUNS.map((f) => [f, sha256(fs.readFileSync(path.join(site, f)))])) };
  const v2 = makeVersion(path.join(scratch, 'v2'), 'second');
  const v3 = makeVersion(path.join(scratch, 'v3'), 'third');
  // A deploy caught half-way: the second version's worker and files, but the first's game script.
  const half = makeVersion(path.join(scratch, 'half'), 'second');
  fs.copyFileSync(path.join(v1.dir, 'tidytruck.js'), path.join(half.dir, 'tidytruck.js'));
  fs.copyFileSync(path.join(v2.dir, 'sw.js'), path.join(half.dir, 'sw.js'));
  const h = await host('max-age=3600');
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, problems);
  const seen = watchRuns(page, [v1, v2, v3]);
  const state = () => page.evaluate(() => Module.ttSiteUpdate);
  try {
    await page.goto(`${h.origin}/?prefs=memory`, { waitUntil: 'load' });
    await firstFrame(page);
    check('update', 'first visit: a service worker controls the page', await until(page, () => navigator.serviceWorker.controller !== null, 20000));
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    check('update', 'the first version runs whole', runsWhole(seen, 'first'), JSON.stringify(seen.files));

    h.root = half.dir;
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    const halfState = (await until(page, () => Module.ttSiteUpdate === 'failed', 30000)) ? 'failed' : await state();
    check('update', 'a deploy caught half-way is not installed', halfState === 'failed', halfState);
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    check('update', '... and the page goes on with the first version whole', runsWhole(seen, 'first'), JSON.stringify(seen.files));

    // The whole second version, found at the start of a visit in the cleaning scene and taken
    // when the game comes back to its menu.
    h.root = v2.dir;
    await page.goto(`${h.origin}/?prefs=memory&scene=1`, { waitUntil: 'load' });
    await firstFrame(page);
    // Found at this start, the second version waits while the scene plays; on a loaded machine
    // its worker may be ready before the page's first script, and this start is then of the
    // second version already. Either way the page runs one version whole.
    const ready = await until(page, () => Module.ttSiteUpdate === 'ready' ||
      (Module.ttFirstFrameMs > 0 && Array.from(document.childNodes).some((n) => n.nodeType === 8 && n.nodeValue.includes('second'))), 30000);
    if (ready && (await state()) !== 'ready') await firstFrame(page);
    const waiting = (await state()) === 'ready' && runsWhole(seen, 'first');
    check('update', 'the second version is installed and waits while a scene plays, or was taken whole at this start',
      ready && (waiting || runsWhole(seen, 'second')) && (await page.evaluate(() => Module.ttScene)) === 1, JSON.stringify(seen.files));
    await page.evaluate(() => Module._tt_web_back());  // the back gesture: cleaning -> menu
    const taken = await until(page, () => window.Module && Module.ttFirstFrameMs > 0 && Array.from(document.childNodes).some((n) => n.nodeType === 8 && n.nodeValue.includes('second')), 30000);
    await sleep(500);
    check('update', 'back on the menu, the page runs the second version whole', taken && runsWhole(seen, 'second'), JSON.stringify(seen.files));

    // The third, taken at the next reload.
    h.root = v3.dir;
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    // As with the second: on a loaded machine the third's worker may be ready before this
    // start's first frame, and the start is then of the third version, whole.
    const thirdReady = await until(page, () => Module.ttSiteUpdate === 'ready' ||
      (Module.ttFirstFrameMs > 0 && Array.from(document.childNodes).some((n) => n.nodeType === 8 && n.nodeValue.includes('third'))), 30000);
    check('update', 'the third version is installed while the second plays, or was taken whole at this start',
      thirdReady && (runsWhole(seen, 'second') || runsWhole(seen, 'third')), JSON.stringify(seen.files));
    await page.reload({ waitUntil: 'load' });
    const third = await until(page, () => window.Module && Module.ttFirstFrameMs > 0 && Array.from(document.childNodes).some((n) => n.nodeType === 8 && n.nodeValue.includes('third')), 30000);
    await sleep(500);
    check('update', 'at the next reload the page runs the third version whole', third && runsWhole(seen, 'third'), JSON.stringify(seen.files));

    await h.stop();
    const response = await page.reload({ waitUntil: 'load' });
    const offline = await firstFrame(page, 30000);
    await sleep(500);
    check('update', 'offline, the page runs the third version whole from the service worker',
      offline && response.fromServiceWorker() && runsWhole(seen, 'third'), JSON.stringify(seen.files));
    const caches = await page.evaluate(() => caches.keys());
    check('update', 'one version is kept', caches.length === 1, caches.join(', '));
  } finally {
    check('update', 'no uncaught exception', problems.length === 0, problems.join(' | '));
    await context.close();
    await h.stop().catch(() => {});
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`site-test: no site in ${site} (make web)`);
    process.exit(1);
  }
  const { browser, close } = await launchChromium({ ignoreDefaultArgs: ['--enable-automation'] });
  try {
    console.log(`site-test: ${await browser.version()}, site ${path.relative(process.cwd(), site) || '.'}`);
    const only = process.env.TT_SITE_TEST;  // one part while working on it: address, storage, update
    if (!only || only === 'address') await queryValues(browser);
    if (!only || only === 'storage') await storageNeverAnswers(browser);
    if (!only || only === 'update') await versions(browser);
  } finally {
    await close();
  }
  console.log(`${checks.passed} passed, ${checks.failed} failed`);
  process.exit(checks.failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e.stack);
  console.log(`${checks.passed} passed, ${checks.failed + 1} failed`);
  process.exit(1);
});
