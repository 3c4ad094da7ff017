#!/usr/bin/env node
// Plays the browser build in Debian's chromium, headless, as a landscape phone (2340x1080
// pixels) and a tablet (2048x1536), each from its own local server:
//   the playthrough script to its end (?script=playthrough), with the pictures it takes and
//   a page screenshot of every scene; real touches on the menu; the back gesture; the page
//   hidden and shown; the repair script rating the game, then a reload that still knows it;
//   the server stopped and the page reloaded from the service worker's copy.
// Throughout: no console error, no uncaught exception, no request but the page's own files.
// Given the desktop game, the playthrough's pictures are held against the desktop's own
// recording of the same script at the same size.
// Usage: browser-test.js [SITE_DIR] [OUT_DIR] [DESKTOP_GAME]. Pictures and figures.json go to
// OUT_DIR.
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');
const zlib = require('zlib');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');
const { start } = require('../../scripts/serve-web.js');
const { decodePng, differingShare } = require('./png.js');

const site = path.resolve(process.argv[2] || 'out/web');
const outDir = path.resolve(process.argv[3] || 'out/web-test');
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const desktopGame = process.argv[4] ? path.resolve(process.argv[4]) : null;
const repo = path.resolve(__dirname, '../..');

const DEVICES = [
  {
    name: 'phone',
    viewport: { width: 780, height: 360, deviceScaleFactor: 3, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
  },
  {
    name: 'tablet',
    viewport: { width: 1024, height: 768, deviceScaleFactor: 2, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14; Tablet) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Safari/537.36',
  },
];

const PLAYTHROUGH_LIMIT_MS = 8 * 60 * 1000;
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

let passed = 0;
let failed = 0;
function check(device, what, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${device}: ${what}${detail ? ` (${detail})` : ''}`);
  return ok;
}

// --- the page's side ------------------------------------------------------------------------

const status = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tt_web_status())));
const dump = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tt_web_dump())));
const point = (page, name) =>
  page.evaluate((n) => {
    const bytes = new TextEncoder().encode(n + '\0');
    const at = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, at);
    const answer = JSON.parse(Module.UTF8ToString(Module._tt_web_point(at)));
    Module._free(at);
    return answer;
  }, name);

async function waitFor(page, what, fn, timeout, ...args) {
  try {
    await page.waitForFunction(fn, { timeout, polling: 200 }, ...args);
    return true;
  } catch (e) {
    return false;
  }
}

const firstFrame = (page, timeout = 60000) =>
  waitFor(page, 'first frame', () => window.Module && Module.ttFirstFrameMs > 0, timeout);

async function waitForStatus(page, predicate, timeout) {
  const until = Date.now() + timeout;
  for (;;) {
    const s = await status(page);
    if (predicate(s)) return s;
    if (Date.now() > until) return null;
    await sleep(200);
  }
}

// Decodes each PNG in the page and counts the distinct colours on a grid of samples: a
// blank or black canvas has one or two.
function pictureColours(page, pngs) {
  return page.evaluate(async (list) => {
    const out = [];
    for (const b64 of list) {
      const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const g = canvas.getContext('2d');
      g.drawImage(bitmap, 0, 0);
      const colours = new Set();
      for (let y = 0; y < 24; y++)
        for (let x = 0; x < 24; x++) {
          const d = g.getImageData(Math.floor(((x + 0.5) * bitmap.width) / 24), Math.floor(((y + 0.5) * bitmap.height) / 24), 1, 1).data;
          colours.add((d[0] << 16) | (d[1] << 8) | d[2]);
        }
      out.push({ width: bitmap.width, height: bitmap.height, colours: colours.size });
    }
    return out;
  }, pngs);
}

// CPU seconds (user + system) of the browser and every process under it: the renderer, the
// GPU process that runs software WebGL, the audio service. Linux's /proc; null elsewhere.
function browserCpuSeconds(rootPid) {
  try {
    const tick = 100;  // USER_HZ on Linux
    const stats = new Map();
    for (const d of fs.readdirSync('/proc')) {
      if (!/^\d+$/.test(d)) continue;
      try {
        const text = fs.readFileSync(`/proc/${d}/stat`, 'utf8');
        const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
        stats.set(Number(d), { ppid: Number(fields[1]), cpu: (Number(fields[11]) + Number(fields[12])) / tick });
      } catch (e) { /* gone meanwhile */ }
    }
    let total = 0;
    const queue = [rootPid];
    while (queue.length) {
      const pid = queue.pop();
      const st = stats.get(pid);
      if (st) total += st.cpu;
      for (const [child, c] of stats) if (c.ppid === pid) queue.push(child);
    }
    return total;
  } catch (e) {
    return null;
  }
}

// --- one device -----------------------------------------------------------------------------

async function openPage(context, device, origin, problems) {
  const page = await context.newPage();
  await page.emulate({ viewport: device.viewport, userAgent: device.userAgent });
  page.on('console', (m) => {
    if (m.type() === 'error') problems.push(`console error: ${m.text()}`);
  });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('request', (r) => {
    const url = r.url();
    if (!url.startsWith(origin + '/') && !url.startsWith('data:') && !url.startsWith('blob:'))
      problems.push(`request outside the site: ${url}`);
  });
  // Links are recorded, not followed: the test reaches nothing outside the machine.
  await page.evaluateOnNewDocument(() => {
    window.__opened = [];
    window.open = (url, target, features) => {
      window.__opened.push({ url: String(url), target: String(target), features: String(features) });
      return null;
    };
  });
  return page;
}

async function runDevice(browser, device, figures) {
  const name = device.name;
  const dir = path.join(outDir, name);
  fs.mkdirSync(dir, { recursive: true });
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, device, origin, problems);
  const cdp = await page.createCDPSession();
  await cdp.send('Performance.enable');
  const taskSeconds = async () => {
    const { metrics } = await cdp.send('Performance.getMetrics');
    return metrics.find((m) => m.name === 'TaskDuration').value;
  };
  const f = { device: name, pixels: `${device.viewport.width * device.viewport.deviceScaleFactor}x${device.viewport.height * device.viewport.deviceScaleFactor}` };
  figures.push(f);

  try {
    // The playthrough, from fresh settings (this origin has never been seen).
    await page.goto(`${origin}/?script=playthrough`, { waitUntil: 'load' });
    check(name, 'first frame drawn', await firstFrame(page));
    f.firstFrameMs = await page.evaluate(() => Math.round(Module.ttFirstFrameMs));
    console.log(`     ${name}: first frame ${f.firstFrameMs} ms after the navigation started`);
    const task0 = await taskSeconds();
    const cpu0 = browserCpuSeconds(browser.process().pid);
    const frame0 = (await status(page)).frame;
    const started = Date.now();
    const seenScenes = new Set();
    let done = null;
    while (Date.now() - started < PLAYTHROUGH_LIMIT_MS) {
      const s = await status(page);
      if (!seenScenes.has(s.scene)) {
        seenScenes.add(s.scene);
        await sleep(2500);  // the scene's entrance
        await page.screenshot({ path: path.join(dir, `page-scene-${s.scene}.png`) });
      }
      if (s.scriptDone) {
        done = s;
        break;
      }
      await sleep(250);
    }
    check(name, 'playthrough played to its end', done !== null, done ? `${done.frame} frames` : 'timed out');
    if (done) {
      const task1 = await taskSeconds();
      const cpu1 = browserCpuSeconds(browser.process().pid);
      if (cpu0 !== null && cpu1 !== null) f.browserCpuMsPerFrame = Math.round(((cpu1 - cpu0) * 1000 * 1000) / (done.frame - frame0)) / 1000;
      f.playthroughFrames = done.frame - frame0;
      f.playthroughWallSeconds = Math.round((Date.now() - started) / 100) / 10;
      f.mainThreadMsPerFrame = Math.round(((task1 - task0) * 1000 * 1000) / f.playthroughFrames) / 1000;
    }
    check(name, 'page screenshots of the three scenes', [0, 1, 2].every((s) => seenScenes.has(s)), [...seenScenes].join(','));
    const d = await dump(page);
    check(name, 'playthrough ends on the menu', d.scene === 0, `scene ${d.scene}`);
    const errors = d.log.filter((e) => e.level === 'error');
    check(name, 'no error in the game log', errors.length === 0, errors.map((e) => e.text).join('; '));
    check(name, 'rating prompt closed without rating', d.prefs.isRated === 0, JSON.stringify(d.prefs));

    // The script's own pictures, out of the page's memory.
    const shots = await page.evaluate(() =>
      Module.FS.readdir('/shots').filter((n) => n.endsWith('.png')).sort().map((n) => {
        const bytes = Module.FS.readFile('/shots/' + n);
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return [n, btoa(text)];
      }));
    for (const [n, b64] of shots) fs.writeFileSync(path.join(dir, n), Buffer.from(b64, 'base64'));
    const pictures = await pictureColours(page, shots.map((s) => s[1]));
    const blank = shots.filter((s, i) => pictures[i].colours < 8).map((s) => s[0]);
    const expectW = device.viewport.width * device.viewport.deviceScaleFactor;
    const wrongSize = shots.filter((s, i) => pictures[i].width !== expectW).map((s) => s[0]);
    check(name, 'the script took its pictures', shots.length >= 20, `${shots.length} in ${path.relative(process.cwd(), dir)}`);
    check(name, 'no picture is blank', blank.length === 0, blank.join(', '));
    check(name, 'pictures at the screen\'s pixel size', wrongSize.length === 0, wrongSize.join(', '));
    if (desktopGame) comparePictures(name, dir, f, shots.map((s) => s[0]));

    // Memory after the playthrough.
    f.jsHeapMiB = await page.evaluate(() => Math.round((performance.memory ? performance.memory.usedJSHeapSize : 0) / 10485.76) / 100);
    f.wasmMemoryMiB = await page.evaluate(() => Math.round(Module.HEAPU8.length / 10485.76) / 100);
    f.measuredMemoryMiB = await page.evaluate(async () => {
      if (!self.crossOriginIsolated || !performance.measureUserAgentSpecificMemory) return null;
      const timeout = new Promise((r) => setTimeout(() => r(null), 30000));
      const m = await Promise.race([performance.measureUserAgentSpecificMemory(), timeout]);
      return m ? Math.round(m.bytes / 10485.76) / 100 : null;
    });
    console.log(`     ${name}: ${f.playthroughFrames} frames in ${f.playthroughWallSeconds} s; CPU a frame: main thread ${f.mainThreadMsPerFrame} ms, all browser processes ${f.browserCpuMsPerFrame} ms`);
    console.log(`     ${name}: memory after the playthrough: JS heap ${f.jsHeapMiB} MiB, wasm ${f.wasmMemoryMiB} MiB, measured ${f.measuredMemoryMiB} MiB`);

    // CPU a frame on the menu as a person sees it, untouched: three windows of 7 s, the
    // median, to hold against the desktop window's (BENCHMARKS.md).
    await page.goto(`${origin}/?prefs=memory`, { waitUntil: 'load' });
    await firstFrame(page);
    await sleep(1000);
    const windows = [];
    for (let i = 0; i < 3; i++) {
      const a = { cpu: browserCpuSeconds(browser.process().pid), task: await taskSeconds(), frame: (await status(page)).frame };
      await sleep(7000);
      const b = { cpu: browserCpuSeconds(browser.process().pid), task: await taskSeconds(), frame: (await status(page)).frame };
      const frames = b.frame - a.frame;
      windows.push({ frames, task: ((b.task - a.task) * 1000) / frames, cpu: a.cpu === null ? null : ((b.cpu - a.cpu) * 1000) / frames });
    }
    const median = (xs) => xs.slice().sort((x, y) => x - y)[Math.floor(xs.length / 2)];
    const ms = (x) => Math.round(x * 1000) / 1000;
    f.menuFramesPerWindow = windows.map((w) => w.frames);
    f.menuMainThreadMsPerFrame = ms(median(windows.map((w) => w.task)));
    if (windows[0].cpu !== null) f.menuBrowserCpuMsPerFrame = ms(median(windows.map((w) => w.cpu)));
    console.log(`     ${name}: menu, median of 3 x 7 s (${f.menuFramesPerWindow.join(', ')} frames): CPU a frame: main thread ${f.menuMainThreadMsPerFrame} ms, all browser processes ${f.menuBrowserCpuMsPerFrame} ms`);

    // A person: real touches on the menu, then the back gesture.
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await firstFrame(page);
    const play = await waitForSteadyPoint(page, 'button1', device.viewport, 20000);
    let s = null;
    if (play) {
      // A test advertisement may be up: a person closes it first.
      const close = await point(page, 'TestAdCardClose');
      if (close) {
        await page.touchscreen.tap(close.x, close.y);
        await sleep(700);
      }
      await page.touchscreen.tap(play.x, play.y);
      s = await waitForStatus(page, (x) => x.scene === 1, 15000);
    }
    check(name, 'a touch on play opens the cleaning scene', s !== null);
    // A swipe and a long press: nothing scrolls, zooms or selects.
    const w = device.viewport.width, h = device.viewport.height;
    await page.touchscreen.touchStart(w * 0.5, h * 0.5);
    for (let i = 1; i <= 10; i++) await page.touchscreen.touchMove(w * 0.5, h * (0.5 - i * 0.04));
    await sleep(800);
    await page.touchscreen.touchEnd();
    const still = await page.evaluate(() => ({
      x: window.scrollX, y: window.scrollY, scale: window.visualViewport ? window.visualViewport.scale : 1,
      selected: String(document.getSelection()),
    }));
    check(name, 'the page does not scroll, zoom or select', still.x === 0 && still.y === 0 && still.scale === 1 && still.selected === '', JSON.stringify(still));

    // Hidden: the game stops, its sound pauses; shown again: it goes on.
    await page.touchscreen.touchStart(w * 0.3, h * 0.6);
    await setHidden(page, true);
    const hidden = await status(page);
    await sleep(1000);
    const later = await status(page);
    await page.touchscreen.touchEnd();
    check(name, 'a hidden page is the app in the background', hidden.paused && later.frame === hidden.frame && (!hidden.audio.open || hidden.audio.paused), JSON.stringify(hidden));
    await setHidden(page, false);
    const back = await waitForStatus(page, (x) => !x.paused && x.frame > later.frame + 10, 5000);
    check(name, 'shown again, the game goes on', back !== null && (!back.audio.open || !back.audio.paused));

    await page.evaluate(() => history.back());
    const menu = s && (await waitForStatus(page, (x) => x.scene === 0, 10000));
    check(name, 'the back gesture is the game\'s back key (cleaning -> menu)', !!menu && page.url().startsWith(origin));

    // Rating: the repair scene's script rates; the flag is still there after a reload.
    await page.goto(`${origin}/?scene=2&script=repair`, { waitUntil: 'load' });
    await firstFrame(page);
    const rated = await waitForStatus(page, (x) => x.scriptDone, 3 * 60 * 1000);
    const rd = await dump(page);
    check(name, 'the repair script rated the game', rated !== null && rd.prefs.isRated === 1, JSON.stringify(rd.prefs));
    const opened = await page.evaluate(() => window.__opened);
    check(name, 'the store link opens in a new tab without an opener',
      opened.length === 1 && opened[0].target === '_blank' && /noopener/.test(opened[0].features) && rd.links.length === 1 && opened[0].url === rd.links[0],
      JSON.stringify(opened));
    check(name, 'the settings reached IndexedDB', await waitFor(page, 'persisted', () => Module.ttPersisted > 0, 5000));
    await page.reload({ waitUntil: 'load' });
    await firstFrame(page);
    const again = await dump(page);
    check(name, 'the rating flag survives a reload', again.prefs.isRated === 1, JSON.stringify(again.prefs));

    // Offline: the service worker's copy, with the server gone.
    const controlled = await waitFor(page, 'service worker', () => navigator.serviceWorker && navigator.serviceWorker.controller !== null, 20000);
    check(name, 'a service worker controls the page', controlled);
    server.closeAllConnections();
    await new Promise((r) => server.close(r));
    const response = await page.reload({ waitUntil: 'load' });
    const offline = await firstFrame(page, 30000);
    check(name, 'offline, the reloaded game starts from the service worker', offline && response && response.fromServiceWorker());
    if (offline) {
      const od = await dump(page);
      check(name, 'offline, the settings are still there', od.prefs.isRated === 1);
      await page.screenshot({ path: path.join(dir, 'page-offline.png') });
    }
  } catch (e) {
    check(name, 'the test ran through', false, e.stack);
  } finally {
    check(name, 'no console error, uncaught exception or outside request', problems.length === 0, problems.slice(0, 10).join(' | '));
    server.closeAllConnections();
    server.close();
    await context.close();
  }
}

// The desktop game records the same script at the same size; each of the browser's pictures
// must look like its desktop twin. They are the same but for anti-aliased edges (WebGL
// against SDL's renderer): about 0.2 to 0.6% of the pixels. Buttons still flying in against
// the same buttons at rest differ in about 3%, another scene in 18% or more.
const PICTURE_TOLERANCE = 48;  // per channel, out of 255
const MAX_DIFFERING_SHARE = 0.02;

function comparePictures(name, dir, f, shots) {
  const deskDir = path.join(dir, 'desktop');
  fs.mkdirSync(deskDir, { recursive: true });
  execFileSync(desktopGame, ['--headless', '--script', 'assets/scripts/playthrough.txt', '--record', deskDir,
    '--size', f.pixels, '--prefs', ':memory:'], { cwd: repo, stdio: ['ignore', 'ignore', 'inherit'] });
  const desk = fs.readdirSync(deskDir).filter((n) => n.endsWith('.png')).sort();
  check(name, 'the desktop recorded the same pictures', JSON.stringify(desk) === JSON.stringify(shots),
    `${desk.length} on the desktop, ${shots.length} in the browser`);
  const unlike = [];
  let worst = { share: 0, picture: '' };
  for (const n of shots.filter((s) => desk.includes(s))) {
    let share;
    try {
      share = differingShare(decodePng(path.join(dir, n)), decodePng(path.join(deskDir, n)), PICTURE_TOLERANCE);
    } catch (e) {
      unlike.push(`${n}: ${e.message}`);
      continue;
    }
    if (share === null || share > MAX_DIFFERING_SHARE) unlike.push(`${n}: ${share === null ? 'size' : (share * 100).toFixed(2) + '%'}`);
    if (share !== null && share > worst.share) worst = { share, picture: n };
  }
  f.worstPictureDifference = { picture: worst.picture, percent: Math.round(worst.share * 10000) / 100 };
  check(name, 'every picture decodes and looks like the desktop\'s', unlike.length === 0,
    unlike.length ? unlike.join('; ') : `at most ${(worst.share * 100).toFixed(2)}% of the pixels differ (${worst.picture})`);
}

// The point of an object once it has come to rest on the screen (buttons fly in).
async function waitForSteadyPoint(page, name, viewport, timeout) {
  const until = Date.now() + timeout;
  let last = null;
  while (Date.now() < until) {
    const p = await point(page, name);
    const inside = p && p.x >= 0 && p.y >= 0 && p.x <= viewport.width && p.y <= viewport.height;
    if (inside && last && Math.abs(p.x - last.x) < 0.5 && Math.abs(p.y - last.y) < 0.5) return p;
    last = inside ? p : null;
    await sleep(500);
  }
  return null;
}

// What a switched tab or a locked screen does to the page.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { value: h, configurable: true });
    Object.defineProperty(document, 'visibilityState', { value: h ? 'hidden' : 'visible', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

// --- the site as a whole ----------------------------------------------------------------------

// What a visitor downloads, as stored and as a server compresses it.
function siteSize() {
  const files = [];
  const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).forEach((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else files.push(p);
  });
  walk(site);
  let raw = 0, gzip = 0, brotli = 0;
  for (const f of files) {
    const bytes = fs.readFileSync(f);
    raw += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
    brotli += zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11 } }).length;
  }
  return { files: files.length, raw, gzip, brotli };
}

const BUDGET_BYTES = 2 * 1024 * 1024;

async function checkSite(browser, figures) {
  const size = siteSize();
  figures.site = size;
  const kib = (n) => `${Math.round(n / 1024)} KiB`;
  check('site', 'download within 2 MiB compressed', size.gzip <= BUDGET_BYTES,
    `${size.files} files, ${kib(size.raw)}, gzip ${kib(size.gzip)}, brotli ${kib(size.brotli)}`);
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.goto(`${origin}/manifest.webmanifest`);
    const manifest = JSON.parse(await page.evaluate(() => document.body.innerText));
    const sizes = manifest.icons.map((i) => i.sizes);
    check('site', 'manifest: landscape, full screen, 192 and 512 icons', manifest.orientation === 'landscape' && manifest.display === 'fullscreen' && sizes.includes('192x192') && sizes.includes('512x512'));
    await page.goto(`${origin}/`, { waitUntil: 'domcontentloaded' });
    const icons = await page.evaluate(async (list) => Promise.all(list.map((i) => new Promise((resolve) => {
      const img = new Image();
      img.onload = () => resolve(`${img.naturalWidth}x${img.naturalHeight}` === i.sizes);
      img.onerror = () => resolve(false);
      img.src = i.src;
    }))), manifest.icons);
    check('site', 'every icon loads at its stated size', icons.every(Boolean));

    // A browser that cannot open IndexedDB (some private windows): one warning, and the game
    // plays with its settings kept for the visit.
    const problems = [];
    const warnings = [];
    const privatePage = await openPage(context, DEVICES[0], origin, problems);
    privatePage.on('console', (m) => {
      if (m.type() === 'warn' && /settings cannot be kept/.test(m.text())) warnings.push(m.text());
    });
    await privatePage.evaluateOnNewDocument(() => {
      Object.defineProperty(window, 'indexedDB', { value: undefined, configurable: true });
    });
    await privatePage.goto(`${origin}/?scene=2&script=repair`, { waitUntil: 'load' });
    const drawn = await firstFrame(privatePage);
    const rated = drawn && (await waitForStatus(privatePage, (x) => x.scriptDone, 3 * 60 * 1000));
    const d = drawn ? await dump(privatePage) : { prefs: {} };
    check('site', 'without IndexedDB: one warning, the game plays and keeps the rating for the visit',
      !!rated && d.prefs.isRated === 1 && warnings.length === 1 && problems.length === 0,
      `${warnings.length} warnings; ${problems.join(' | ')}`);

    // The language: the browser's preferences, or the address's ?lang= over them.
    const shown = async (query) => {
      const p = await openPage(context, DEVICES[0], origin, problems);
      await p.evaluateOnNewDocument(() => {
        Object.defineProperty(navigator, 'languages', { get: () => ['pl-PL', 'pl', 'en'], configurable: true });
      });
      await p.goto(`${origin}/${query}`, { waitUntil: 'load' });
      if (!(await firstFrame(p))) return { text: null, lang: null };
      const label = (await dump(p)).objects.find((o) => o.name === 'noticePlayLabel');
      const result = { text: label ? label.text : null, lang: await p.evaluate(() => document.documentElement.lang) };
      await p.close();
      return result;
    };
    const polish = await shown('?prefs=memory');
    const german = await shown('?prefs=memory&lang=de');
    check('site', "the browser's language (pl), or ?lang=de over it",
      polish.text === 'Gramy!' && polish.lang === 'pl' && german.text === "Los geht's!" && german.lang === 'de',
      `${JSON.stringify(polish)} ${JSON.stringify(german)}`);
  } finally {
    await context.close();
    server.close();
  }
}

async function main() {
  if (!fs.existsSync(path.join(site, 'index.html'))) {
    console.error(`browser-test: no site in ${site} (make web)`);
    process.exit(1);
  }
  fs.rmSync(outDir, { recursive: true, force: true });
  fs.mkdirSync(outDir, { recursive: true });
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tidytruck-chromium-'));
  const args = ['--headless', '--disable-gpu', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, args, ignoreDefaultArgs: ['--enable-automation'] });
  const figures = { devices: [] };
  try {
    console.log(`browser-test: ${await browser.version()}, site ${path.relative(process.cwd(), site) || '.'}`);
    await checkSite(browser, figures);
    for (const device of DEVICES) await runDevice(browser, device, figures.devices);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`browser-test: figures in ${path.relative(process.cwd(), path.join(outDir, 'figures.json'))}`);
  console.log(`${passed} passed, ${failed} failed`);
  process.exit(failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e.stack);
  console.log(`${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
