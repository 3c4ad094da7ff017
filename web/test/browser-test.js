#!/usr/bin/env node
// Plays the browser build in Debian's chromium, headless, as a landscape phone (2340x1080
// pixels) and a tablet (2048x1536), each from its own local server:
//   the playthrough script to its end (?script=playthrough), with the pictures it takes and
//   a page screenshot of every scene; real touches on the menu; the back gesture; the page
//   hidden and shown; the repair script rating the game, then a reload that still knows it;
//   the server stopped and the page reloaded from the service worker's copy.
// Upright and sideways on a small phone (360x740, density 3) and a tablet (1024x1366, density 2):
//   upright the game is held under a turn-the-phone picture and no touch reaches it; turned with
//   a test card, the rating dialog and the parental gate up, every close control and key lies
//   inside the view's safe area and is at least 48 CSS pixels, and a touch on it works.
// Throughout: no console error, no uncaught exception, no request but the page's own files.
// Given the desktop game, the playthrough's pictures are held against the desktop's own
// recording of the same script at the same size.
// Usage: browser-test.js [SITE_DIR] [OUT_DIR] [DESKTOP_GAME]. Pictures and figures.json go to
// OUT_DIR.
'use strict';
const fs = require('fs');
const { execFileSync } = require('child_process');
const zlib = require('zlib');
const path = require('path');
const { start } = require('../../scripts/serve-web.js');
const { decodePng, differingShare } = require('./png.js');
const { sleep, median, launchChromium, status, dump, point, box, askAbout, tally } = require('./page.js');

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

// The scenes as the game's build file lists them: "N-name.json" is scene N, called name. A scene
// added there is screenshotted and must be reached by the playthrough without a change here.
const SCENES = JSON.parse(fs.readFileSync(path.join(repo, 'assets/scenes/build.json'), 'utf8'));
const sceneIndex = (name) => {
  const i = SCENES.findIndex((file) => file.replace(/^[^-]*-/, '').replace(/\.json$/, '') === name);
  if (i < 0) throw new Error(`assets/scenes/build.json lists no scene called ${name}`);
  return i;
};
const MENU = sceneIndex('menu');
const CLEANING = sceneIndex('cleaning');
const REPAIR = sceneIndex('repair');

const PLAYTHROUGH_LIMIT_MS = 8 * 60 * 1000;
const checks = tally();
const check = checks.check;

// --- the page's side ------------------------------------------------------------------------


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
  await watchInterventions(page, problems);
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
    f.density = await drawnDensity(page, device, f);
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
    check(name, `page screenshots of the ${SCENES.length} scenes`, SCENES.every((_, i) => seenScenes.has(i)), [...seenScenes].join(','));
    const d = await dump(page);
    check(name, 'playthrough ends on the menu', d.scene === MENU, `scene ${d.scene}`);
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
    const expectW = Math.round(device.viewport.width * f.density);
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
    const ms = (x) => Math.round(x * 1000) / 1000;
    f.menuFramesPerWindow = windows.map((w) => w.frames);
    f.menuMainThreadMsPerFrame = ms(median(windows.map((w) => w.task)));
    if (windows[0].cpu !== null) f.menuBrowserCpuMsPerFrame = ms(median(windows.map((w) => w.cpu)));
    console.log(`     ${name}: menu, median of 3 x 7 s (${f.menuFramesPerWindow.join(', ')} frames): CPU a frame: main thread ${f.menuMainThreadMsPerFrame} ms, all browser processes ${f.menuBrowserCpuMsPerFrame} ms`);

    // A person: real touches on the menu, then the back gesture.
    await page.goto(`${origin}/`, { waitUntil: 'load' });
    await firstFrame(page);
    const play = await waitForSteadyPoint(page, 'button1', device.viewport, 20000);
    // The audio device waits for the page's first touch (no sound could play before one).
    const untouched = await status(page);
    let s = null, sounding = null;
    if (play) {
      // A test advertisement may be up: a person closes it first.
      const close = await point(page, 'TestAdCardClose');
      if (close) {
        await page.touchscreen.tap(close.x, close.y);
        // Until the card is gone, not for a guess of how long that takes on this machine.
        const until = Date.now() + 10000;
        while (Date.now() < until && (await point(page, 'TestAdCardClose'))) await sleep(100);
      }
      await page.touchscreen.tap(play.x, play.y);
      s = await waitForStatus(page, (x) => x.scene === CLEANING, 15000);
      sounding = await waitForStatus(page, (x) => x.audio.open && x.audio.playing > 0, 10000);
    }
    check(name, 'a touch on play opens the cleaning scene', s !== null);
    check(name, 'no audio device before the first touch; after it the music sounds',
      !untouched.audio.open && sounding !== null, JSON.stringify({ before: untouched.audio, after: sounding && sounding.audio }));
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
    const menu = s && (await waitForStatus(page, (x) => x.scene === MENU, 10000));
    check(name, 'the back gesture is the game\'s back key (cleaning -> menu)', !!menu && page.url().startsWith(origin));

    await restingThumb(page, cdp, device, origin);

    // Rating: the repair scene's script rates; the flag is still there after a reload.
    await page.goto(`${origin}/?scene=${REPAIR}&script=repair`, { waitUntil: 'load' });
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

// Two fingers through CDP touch events: a thumb rests at the screen's left edge (where a child
// holds the phone) while another finger taps the wash stage open and drags the sponge over
// every spot; the thumb lifts halfway and the rubbing goes on. The wash must end as it does
// with one finger.
const SPOTS = ['thing66', 'thing55', 'thing44', 'thing33', 'thing22', 'thing1100', 'thing77', 'thing88', 'thing99', 'thing101', 'thing111'];

async function restingThumb(page, cdp, device, origin) {
  const name = device.name;
  // touchStart and touchMove list every finger down; touchEnd lists the fingers that lift
  // (none: all of them), as this Chromium reads them.
  const touch = (type, touchPoints) => cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
  const objects = async () => new Map((await dump(page)).objects.map((o) => [o.name, o]));
  const clean = (o) => o && o.tint && o.tint[3] <= 0;
  await page.goto(`${origin}/?scene=1&prefs=memory`, { waitUntil: 'load' });
  await firstFrame(page);
  const thumb = { x: 2, y: device.viewport.height * 0.8, id: 1 };
  let thumbDown = true;
  await touch('touchStart', [thumb]);
  const left = await waitForSteadyPoint(page, 'leftMask', device.viewport, 20000);
  if (!check(name, 'two fingers: the wash stage button is on screen', !!left)) return;
  await touch('touchStart', [thumb, { x: left.x, y: left.y, id: 2 }]);
  await sleep(150);
  await touch('touchEnd', [{ x: left.x, y: left.y, id: 2 }]);
  const dust = await waitForSteadyPoint(page, 'dust', device.viewport, 20000);
  if (!check(name, 'two fingers: with the thumb down, a tap opened the wash and the sponge came', !!dust)) {
    await touch('touchEnd', []);
    return;
  }
  let finger = { x: dust.x, y: dust.y, id: 3 };
  await touch('touchStart', [thumb, finger]);
  const down = () => (thumbDown ? [thumb, finger] : [finger]);
  const rubbed = [];
  for (let i = 0; i < SPOTS.length; i++) {
    const spot = await point(page, SPOTS[i]);
    if (!spot) break;
    // The sponge's origin under the finger goes onto the spot in a few steps, then rubs there.
    const from = { x: finger.x, y: finger.y };
    for (let k = 1; k <= 6; k++) {
      finger = { ...finger, x: from.x + ((spot.x - from.x) * k) / 6, y: from.y + ((spot.y - from.y) * k) / 6 };
      await touch('touchMove', down());
      await sleep(30);
    }
    const until = Date.now() + 8000;
    let done = clean((await objects()).get(SPOTS[i]));
    for (let k = 0; !done && Date.now() < until; k++) {
      finger = { ...finger, x: spot.x + (k % 2 ? 1 : -1) };
      await touch('touchMove', down());
      await sleep(250);
      done = clean((await objects()).get(SPOTS[i]));
    }
    if (done) rubbed.push(SPOTS[i]);
    if (i === 4) {
      // The thumb lifts in the middle of the drag.
      thumbDown = false;
      await touch('touchEnd', [thumb]);
    }
  }
  await touch('touchEnd', []);
  check(name, 'two fingers: every spot rubbed clean, the thumb down for the first five', rubbed.length === SPOTS.length, `clean: ${rubbed.join(', ')}`);
  const offered = await waitFor(page, 'the caps offered', () => {
    const d = JSON.parse(Module.UTF8ToString(Module._tt_web_dump()));
    const mask = d.objects.find((o) => o.name === 'centerMask');
    return mask && mask.button === true;
  }, 15000);
  const log = (await dump(page)).log.filter((e) => e.level === 'error');
  check(name, 'two fingers: the wash ended and offered the caps, with no error', offered && log.length === 0, log.map((e) => e.text).join('; '));
  await page.screenshot({ path: path.join(outDir, name, 'page-two-fingers.png') });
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

// --- upright and sideways ------------------------------------------------------------------------

const UPRIGHT_DEVICES = [
  { name: 'small phone', width: 360, height: 740, deviceScaleFactor: 3,
    userAgent: DEVICES[0].userAgent },
  { name: 'tall tablet', width: 1024, height: 1366, deviceScaleFactor: 2,
    userAgent: DEVICES[1].userAgent },
];

// Turns the device: the page is resized as a phone turned in the hand.
async function turn(page, device, upright) {
  const [w, h] = upright ? [device.width, device.height] : [device.height, device.width];
  await page.setViewport({ width: w, height: h, deviceScaleFactor: device.deviceScaleFactor, isMobile: true,
    hasTouch: true, isLandscape: !upright });
  return waitForStatus(page, (s) => s.upright === upright, 10000);
}

// Every control in `names` lies in the view's safe area and inside the view, 48 CSS px or more.
async function controlsFit(page, device, what, names) {
  const bad = [];
  for (const n of names) {
    const b = await box(page, n);
    if (!b) { bad.push(`${n}: not up`); continue; }
    const [vw, vh] = b.view;
    const inside = b.x0 >= Math.max(0, b.safe[0]) - 0.01 && b.y0 >= Math.max(0, b.safe[1]) - 0.01 &&
      b.x1 <= Math.min(vw, b.safe[2]) + 0.01 && b.y1 <= Math.min(vh, b.safe[3]) + 0.01;
    const large = b.x1 - b.x0 >= 47.99 && b.y1 - b.y0 >= 47.99;
    if (!inside || !large) bad.push(`${n}: ${b.x0.toFixed(1)},${b.y0.toFixed(1)}..${b.x1.toFixed(1)},${b.y1.toFixed(1)} in ${vw}x${vh}`);
  }
  return check(device.name, `${what}: every close control and key inside the safe area, 48 CSS px or more`, bad.length === 0, bad.join('; '));
}

// Upright, the game stands still under the turn picture and a touch reaches nothing.
async function heldUpright(page, device, what, dir) {
  const s = await turn(page, device, true);
  if (!check(device.name, `${what}: upright, the game is held`, s !== null)) return;
  await sleep(600);
  const a = await status(page);
  await page.touchscreen.tap(device.width * 0.5, device.height * 0.5);
  await page.touchscreen.tap(device.width * 0.85, device.height * 0.2);
  await sleep(900);
  const b = await status(page);
  check(device.name, `${what}: upright, no frame runs and the sounds wait`, b.frame === a.frame && b.upright && (!b.audio.open || b.audio.paused), JSON.stringify(b));
  const shot = path.join(dir, `upright-${what.replace(/\W+/g, '-')}.png`);
  await page.screenshot({ path: shot });
  const colours = await pictureColours(page, [fs.readFileSync(shot).toString('base64')]);
  check(device.name, `${what}: upright, the turn picture shows`, colours[0].colours >= 8, `${colours[0].colours} colours`);
}

async function sideways(page, device, what) {
  const before = await status(page);
  const s = await turn(page, device, false);
  const on = s && (await waitForStatus(page, (x) => x.frame > before.frame + 5, 10000));
  check(device.name, `${what}: turned sideways, the game goes on from the frame it stood at`, !!on && s.frame <= before.frame + 20, JSON.stringify(s));
}

async function tapControl(page, name) {
  const b = await box(page, name);
  if (!b) return false;
  await page.touchscreen.tap((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
  await sleep(600);
  return true;
}

async function runUpright(browser, device) {
  const dir = path.join(outDir, device.name.replace(/ /g, '-'));
  fs.mkdirSync(dir, { recursive: true });
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  const problems = [];
  const page = await openPage(context, { viewport: { width: device.width, height: device.height,
    deviceScaleFactor: device.deviceScaleFactor, isMobile: true, hasTouch: true, isLandscape: false },
  userAgent: device.userAgent }, origin, problems);
  const name = device.name;
  try {
    // Opened upright: the repair scene waits, its test card with it.
    await page.goto(`${origin}/?scene=2&prefs=memory`, { waitUntil: 'load' });
    check(name, 'first frame drawn upright', await firstFrame(page));
    await heldUpright(page, device, 'opened upright', dir);
    await sideways(page, device, 'opened upright');
    const card = await waitFor(page, 'card', () => {
      const bytes = new TextEncoder().encode('TestAdCardClose\0');
      const at = Module._malloc(bytes.length);
      Module.HEAPU8.set(bytes, at);
      const answer = Module.UTF8ToString(Module._tt_web_box(at));
      Module._free(at);
      return answer !== 'null';
    }, 15000);
    if (check(name, 'the repair scene\'s test card comes with its close control', card)) {
      await controlsFit(page, device, 'test card, sideways', ['TestAdCardClose']);
      await heldUpright(page, device, 'test card', dir);
      await sideways(page, device, 'test card');
      await controlsFit(page, device, 'test card, turned back', ['TestAdCardClose']);
      await tapControl(page, 'TestAdCardClose');
      check(name, 'a touch on the close control closes the card', (await box(page, 'TestAdCardClose')) === null);
    }

    // The rating dialog, then the parental gate over it, each turned upright and back.
    await page.goto(`${origin}/?scene=2&script=rating&prefs=memory`, { waitUntil: 'load' });
    await firstFrame(page);
    const up = await waitForStatus(page, (x) => x.scriptDone, 20000);
    const rating = ['closeRateButton', 'rateButton', 'star1', 'star2', 'star3', 'star4', 'star5'];
    if (check(name, 'the rating dialog is up', up !== null && (await box(page, 'closeRateButton')) !== null)) {
      await controlsFit(page, device, 'rating dialog, sideways', rating);
      await heldUpright(page, device, 'rating dialog', dir);
      await sideways(page, device, 'rating dialog');
      await controlsFit(page, device, 'rating dialog, turned back', rating);
      await tapControl(page, 'rateButton');
      const gate = ['GateClose'].concat([...Array(10).keys()].map((k) => `GateKey${k}`));
      if (check(name, 'the rate control opens the parental gate', (await box(page, 'GateClose')) !== null)) {
        await controlsFit(page, device, 'parental gate, sideways', gate);
        await heldUpright(page, device, 'parental gate', dir);
        await sideways(page, device, 'parental gate');
        await controlsFit(page, device, 'parental gate, turned back', gate);
        await tapControl(page, 'GateClose');
        check(name, 'a touch on the gate\'s close control closes it', (await box(page, 'GateClose')) === null);
      }
      await tapControl(page, 'closeRateButton');
      check(name, 'a touch on the dialog\'s close control closes it', (await box(page, 'closeRateButton')) === null);
      const opened = await page.evaluate(() => window.__opened);
      check(name, 'nothing left the game past the closed gate', opened.length === 0, JSON.stringify(opened));
    }
  } catch (e) {
    check(name, 'the upright test ran through', false, e.stack);
  } finally {
    check(name, 'no console error, uncaught exception or outside request', problems.length === 0, problems.slice(0, 10).join(' | '));
    server.closeAllConnections();
    server.close();
    await context.close();
  }
}

// --- the site as a whole ----------------------------------------------------------------------

// What a visitor downloads, as stored and as a server compresses it.
function siteSize() {
  const files = [];
  const walk = (dir) => fs.readdirSync(dir, { withFileTypes: true }).forEach((e) => {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) walk(p);
    else if (!/\.(br|gz)$/.test(e.name)) files.push(p);  // the build's compressed copies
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

// The page's canvas fills every shipped sprite as SDL_image's rasteriser does: each SVG at 384
// px wide through both, in the game's own page, alike but for anti-aliased edges (per channel,
// alpha applied). The playthrough's pictures show only the sprites its scenes draw.
async function checkRasterisers(browser) {
  const sprites = [];
  const walk = (dir) => fs.readdirSync(path.join(repo, 'assets', dir), { withFileTypes: true }).forEach((e) =>
    e.isDirectory() ? walk(`${dir}/${e.name}`) : e.name.endsWith('.svg') && sprites.push(`${dir}/${e.name}`));
  walk('sprites');
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  try {
    const page = await openPage(context, DEVICES[0], origin, []);
    await page.goto(`${origin}/?prefs=memory`, { waitUntil: 'load' });
    await firstFrame(page);
    const unlike = [], uncanvassed = [];
    let worst = { share: 0, sprite: '' };
    for (const sprite of sprites) {
      const r = await askAbout(page, '_tt_web_compare_rasterisers', sprite, 384, PICTURE_TOLERANCE);
      if (!r || !r.canvas) uncanvassed.push(sprite);
      if (!r || r.differing === null || r.differing > MAX_DIFFERING_SHARE) unlike.push(`${sprite}: ${r ? r.differing : 'unread'}`);
      else if (r.differing > worst.share) worst = { share: r.differing, sprite };
    }
    check('site', `the canvas fills all ${sprites.length} sprites`, uncanvassed.length === 0, uncanvassed.join(', '));
    check('site', 'each sprite filled by the canvas looks like SDL_image\'s', unlike.length === 0,
      unlike.length ? unlike.join('; ') : `at most ${(worst.share * 100).toFixed(2)}% of the pixels differ (${worst.sprite})`);
  } finally {
    await context.close();
    server.close();
  }
}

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
    await privatePage.goto(`${origin}/?scene=${REPAIR}&script=repair`, { waitUntil: 'load' });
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

// --- dense screens, the browser's own warnings, compression -----------------------------------

// A script's run draws at one density, the screen's own capped by the configuration's
// maxPixelDensity (2): its pictures are that many pixels a CSS pixel. Sets f.pixels to match.
async function drawnDensity(page, device, f) {
  const density = (await status(page)).density;
  const dsf = device.viewport.deviceScaleFactor;
  check(device.name, 'a script draws at the screen density capped at 2', density === Math.min(dsf, 2), `${density} at ${dsf}`);
  f.pixels = `${Math.round(device.viewport.width * density)}x${Math.round(device.viewport.height * density)}`;
  return density;
}

// The browser's own interventions in the console ("Ignored attempt to cancel a touchstart event
// with cancelable=false", a cancel inside a passive listener) count as problems.
async function watchInterventions(page, problems) {
  const cdp = await page.createCDPSession();
  cdp.on('Log.entryAdded', ({ entry }) => {
    if (entry.source === 'intervention' || /attempt to cancel|preventDefault inside passive/i.test(entry.text))
      problems.push(`browser ${entry.source} ${entry.level}: ${entry.text}`);
  });
  await cdp.send('Log.enable');
}

// A phone of 412x915 held sideways at density 2.6 on a CPU slowed 4x: the pixel budget keeps the
// canvas at or under the cap, and rubbing with a resting thumb down and quick taps, while frames
// are slow, brings no warning from the browser (each touch is still the game's).
async function checkDenseAndSlow(browser, figures) {
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const context = await browser.createBrowserContext();
  const problems = [];
  const device = { name: 'dense', viewport: { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true },
    userAgent: DEVICES[0].userAgent };
  try {
    const page = await openPage(context, device, origin, problems);
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 4 });
    await page.goto(`${origin}/?scene=1&prefs=memory`, { waitUntil: 'load' });
    check('dense', 'first frame drawn at density 2.6, CPU 4x slower', await firstFrame(page, 120000));
    await sleep(2000);
    const mask = await point(page, 'leftMask');
    if (mask) await page.touchscreen.tap(mask.x, mask.y);
    await sleep(4000);
    const dust = await point(page, 'dust');
    const a = await status(page);
    if (dust) {
      await page.touchscreen.touchStart(dust.x, dust.y);
      for (let i = 0; i < 150; i++) await page.touchscreen.touchMove(dust.x + 120 * Math.sin(i / 6), dust.y + 30 * Math.sin(i / 4));
      await page.touchscreen.touchEnd();
    }
    for (let i = 0; i < 6; i++) await page.touchscreen.tap(device.viewport.width * (0.2 + i * 0.1), device.viewport.height * 0.9);
    const b = await status(page);
    figures.dense = { density: b.density };
    check('dense', 'the pixel budget stays between 1 and the cap of 2', b.density >= 1 && b.density <= 2, `density ${b.density}`);
    check('dense', 'the rubbing reached the game', !!dust && b.presents > a.presents);
  } catch (e) {
    check('dense', 'the test ran through', false, e.stack);
  } finally {
    check('dense', 'no console error or browser warning (touches it would not let the page cancel)', problems.length === 0, problems.slice(0, 10).join(' | '));
    await context.close();
    server.close();
  }
}

// The build writes NAME.br and NAME.gz beside each file; the server sends the one the browser
// accepts, with its Content-Encoding and Vary, and the plain file to a client that takes none.
async function checkCompression() {
  const http = require('http');
  const server = await start(site, 0);
  const port = server.address().port;
  const get = (file, encoding) => new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/' + file, headers: encoding ? { 'Accept-Encoding': encoding } : {} }, (res) => {
      const parts = [];
      res.on('data', (c) => parts.push(c));
      res.on('end', () => resolve({ headers: res.headers, body: Buffer.concat(parts) }));
    }).on('error', reject);
  });
  const decode = { br: zlib.brotliDecompressSync, gzip: zlib.gunzipSync, undefined: (b) => b };
  try {
    const bad = [];
    for (const file of ['index.html', 'tidytruck.wasm', 'tidytruck.data', 'tidytruck.js', 'sw.js']) {
      const plain = fs.readFileSync(path.join(site, file));
      for (const [accept, want] of [['gzip, deflate, br', 'br'], ['gzip', 'gzip'], ['br;q=0, gzip', 'gzip'], [null, undefined]]) {
        const r = await get(file, accept);
        const enc = r.headers['content-encoding'];
        if (enc !== want || !decode[enc](r.body).equals(plain) || !/accept-encoding/i.test(r.headers.vary || ''))
          bad.push(`${file} for "${accept}": ${enc} (${r.headers['content-type']})`);
      }
    }
    check('site', 'every file is served compressed as the browser accepts (.br, .gz written by the build)', bad.length === 0, bad.join('; '));
  } finally {
    server.close();
  }
}

// --- the browser's back ------------------------------------------------------------------------

// What the game shows, for telling two states apart: the scene, the parental gate, and every
// active object's name.
async function backState(page, origin) {
  if (!page.url().startsWith(origin + '/?')) return { left: page.url() };
  const d = await dump(page);
  return { scene: d.scene, gate: d.gate.open, objects: d.objects.filter((o) => o.active).map((o) => o.name).sort().join(',') };
}

// In each scene, several backs in a row with no touch between: the browser's back (history,
// as a script without a touch goes back) must do exactly what the game's back key (Escape)
// does, every time, and never leave the page. Each page is opened after another page of the
// site, so a back that leaks leaves the game for it.
async function checkHistoryBack(browser) {
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const problems = [];
  const BACKS = 4;
  try {
    for (const scene of [0, 1, 2]) {
      // The game's back key on one page and the browser's on another, side by side (each in
      // a window of its own, so that neither is a hidden tab).
      const runs = {};
      await Promise.all(['key', 'history'].map(async (how) => {
        const own = await browser.createBrowserContext();
        const page = await openPage(own, DEVICES[0], origin, problems);
        await page.goto(`data:text/html,<title>before the game</title>`);
        await page.goto(`${origin}/?scene=${scene}&prefs=memory&seed=7`, { waitUntil: 'load' });
        await firstFrame(page);
        await sleep(5000);  // the scene's entrance
        await page.keyboard.press('Shift');  // the first touch, which touches nothing
        await sleep(300);
        // The history's entries by their ids: an entry added again (even at the same place)
        // has a new id, and Chrome skips entries added without a touch when the user goes back.
        const cdp = await page.createCDPSession();
        const entries = async () => (await cdp.send('Page.getNavigationHistory')).entries.map((e) => e.id).join(',');
        const before = await entries();
        const states = [];
        for (let i = 0; i < BACKS; i++) {
          if (how === 'key') await page.keyboard.press('Escape');
          else await page.evaluate(() => history.back());
          await sleep(2000);
          states.push(await backState(page, origin));
        }
        runs[how] = { states, before, after: await entries() };
        await own.close();
      }));
      const same = runs.key.states.every((k, i) => JSON.stringify(k) === JSON.stringify(runs.history.states[i]));
      const where = runs.history.states.map((st) => (st.left ? `left for ${st.left}` : `scene ${st.scene}${st.gate ? ' gate' : ''}`)).join(' > ');
      check('back', `scene ${scene}: ${BACKS} browser backs in a row are the game's back key each time`, same && !runs.history.states.some((st) => st.left),
        same ? where : `history: ${where}; key: ${runs.key.states.map((st) => `scene ${st.scene}${st.gate ? ' gate' : ''}`).join(' > ')}`);
      check('back', `scene ${scene}: going back adds no history entry (the one of the first touch stays)`, runs.history.after === runs.history.before,
        `entries ${runs.history.before} before, ${runs.history.after} after`);
    }
  } finally {
    check('back', 'no console error, uncaught exception or outside request', problems.length === 0, problems.slice(0, 10).join(' | '));
    server.close();
  }
}

// --- Lighthouse ---------------------------------------------------------------------------------

// One Lighthouse run (npm lighthouse, mobile, Debian's chromium) of the page, recorded in
// figures.json. Its performance figures move with the machine's load, so they are recorded
// and printed; accessibility and best practices do not, and are held to their goals.
async function recordLighthouse(figures) {
  const server = await start(site, 0);
  const url = `http://127.0.0.1:${server.address().port}/`;
  const report = path.join(outDir, 'lighthouse.json');
  const cli = path.join(__dirname, 'node_modules', 'lighthouse', 'cli', 'index.js');
  try {
    await new Promise((resolve, reject) => {
      require('child_process').execFile(process.execPath, [cli, url, '--output=json', `--output-path=${report}`, '--quiet',
        '--only-categories=performance,accessibility,best-practices', '--chrome-flags=--headless=new --no-sandbox'],
      { env: { ...process.env, CHROME_PATH: chromium }, timeout: 180000 }, (err) => (err ? reject(err) : resolve()));
    });
    const r = JSON.parse(fs.readFileSync(report, 'utf8'));
    const score = (c) => Math.round(r.categories[c].score * 100);
    const ms = (a) => Math.round(r.audits[a].numericValue);
    figures.lighthouse = {
      version: r.lighthouseVersion, performance: score('performance'), accessibility: score('accessibility'),
      bestPractices: score('best-practices'), totalBlockingTimeMs: ms('total-blocking-time'),
      firstContentfulPaintMs: ms('first-contentful-paint'), largestContentfulPaintMs: ms('largest-contentful-paint'),
      interactiveMs: ms('interactive'), bootupMs: ms('bootup-time'),
    };
    const l = figures.lighthouse;
    console.log(`     lighthouse ${l.version}: performance ${l.performance}, accessibility ${l.accessibility}, best practices ${l.bestPractices}; ` +
      `total blocking time ${l.totalBlockingTimeMs} ms, LCP ${l.largestContentfulPaintMs} ms, interactive ${l.interactiveMs} ms`);
    check('lighthouse', 'accessibility at least 95 and best practices 100', l.accessibility >= 95 && l.bestPractices === 100,
      `${l.accessibility}, ${l.bestPractices}`);
  } catch (e) {
    check('lighthouse', 'Lighthouse ran', false, e.message);
  } finally {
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
  const { browser, close } = await launchChromium({ ignoreDefaultArgs: ['--enable-automation'] });
  const figures = { devices: [] };
  try {
    console.log(`browser-test: ${await browser.version()}, site ${path.relative(process.cwd(), site) || '.'}`);
    await checkSite(browser, figures);
    await checkRasterisers(browser);
    await checkCompression();
    await checkHistoryBack(browser);
    await checkDenseAndSlow(browser, figures);
    await recordLighthouse(figures);
    for (const device of DEVICES) await runDevice(browser, device, figures.devices);
    for (const device of UPRIGHT_DEVICES) await runUpright(browser, device);
  } finally {
    await close();
  }
  fs.writeFileSync(path.join(outDir, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  console.log(`browser-test: figures in ${path.relative(process.cwd(), path.join(outDir, 'figures.json'))}`);
  console.log(`${checks.passed} passed, ${checks.failed} failed`);
  process.exit(checks.failed === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error(e.stack);
  console.log(`${checks.passed} passed, ${checks.failed + 1} failed`);
  process.exit(1);
});
