#!/usr/bin/env node
// A benchmark, not a test: the browser build's frame rate in Debian's chromium, headless, on a
// phone of 412x915 CSS pixels held sideways (915x412), at a screen density of 1 and of 2.6,
// with the CPU as it is and slowed 4x (CDP's CPU throttling). Two cases: the menu untouched,
// and rubbing (the cleaning scene's dust dragged back and forth with one finger). Each case
// loads the page, lets the pixel budget settle, then counts the frames the game presents
// over a window. Prints a table of medians over RUNS runs and the ratio of 2.6 against 1.
// Usage: frame-rate-bench.js [SITE_DIR] [RUNS] [SECONDS]  (make web builds the site)
'use strict';
const path = require('path');
const { start } = require('../../scripts/serve-web.js');
const { sleep, median, launchChromium, status, point } = require('./page.js');

const site = path.resolve(process.argv[2] || 'out/web');
const runs = Number(process.argv[3] || 3);
const seconds = Number(process.argv[4] || 8);
// Waits until the density has not moved for 4 s (at most 40 s): the budget has settled.
async function settle(page) {
  const until = Date.now() + 40000;
  let last = null, since = Date.now();
  while (Date.now() < until) {
    const s = await status(page);
    if (s.density === undefined) return 'the screen\'s';  // an older build: no budget
    if (s.density !== last) { last = s.density; since = Date.now(); }
    if (Date.now() - since > 4000) break;
    await sleep(250);
  }
  return last;
}

async function measure(browser, origin, density, throttle, scene) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  try {
    await page.emulate({
      viewport: { width: 915, height: 412, deviceScaleFactor: density, isMobile: true, hasTouch: true, isLandscape: true },
      userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: throttle });
    // The page's frames: each display frame the page produced runs its animation callbacks,
    // the game's among them (an older build reports no count of its own).
    await page.evaluateOnNewDocument(() => {
      window.__frames = 0;
      const count = () => { window.__frames++; requestAnimationFrame(count); };
      requestAnimationFrame(count);
    });
    await page.goto(`${origin}/?prefs=memory${scene === 'rubbing' ? '&scene=1' : ''}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.ttFirstFrameMs > 0, { timeout: 120000, polling: 200 });
    let finger = null;
    if (scene === 'rubbing') {
      await sleep(1500);
      const mask = await point(page, 'leftMask');
      await page.touchscreen.tap(mask.x, mask.y);
      await sleep(4000);  // the sponge drops in
      finger = await point(page, 'dust');
      await page.touchscreen.touchStart(finger.x, finger.y);
    } else {
      await sleep(8000);  // the buttons fly in
    }
    // The finger keeps rubbing while the budget settles and while the frames are counted.
    let rubbing = scene === 'rubbing';
    const rub = (async () => {
      for (let i = 0; rubbing; i++) {
        await page.touchscreen.touchMove(finger.x + 120 * Math.sin(i / 6), finger.y + 30 * Math.sin(i / 4));
        await sleep(16);
      }
    })();
    const settled = await settle(page);
    const a = await page.evaluate(() => window.__frames);
    const t0 = Date.now();
    await sleep(seconds * 1000);
    const b = await status(page);
    const fps = (((await page.evaluate(() => window.__frames)) - a) * 1000) / (Date.now() - t0);
    rubbing = false;
    await rub;
    if (finger) await page.touchscreen.touchEnd();
    return { fps, density: settled, scene: b.scene };
  } finally {
    await context.close();
  }
}

async function main() {
  const server = await start(site, 0);
  const origin = `http://127.0.0.1:${server.address().port}`;
  const { browser, close } = await launchChromium();
  const rows = [];
  try {
    for (const scene of ['menu', 'rubbing'])
      for (const throttle of [1, 4]) {
        const fps = { 1: [], 2.6: [] }, densities = [];
        for (let r = 0; r < runs; r++)
          for (const density of [1, 2.6]) {  // side by side, alternating
            const m = await measure(browser, origin, density, throttle, scene);
            fps[density].push(m.fps);
            if (density === 2.6) densities.push(m.density);
            console.error(`  ${scene}, CPU /${throttle}, density ${density}: ${m.fps.toFixed(1)} frames/s (drawn at ${m.density})`);
          }
        rows.push({ scene, throttle, one: median(fps[1]), dense: median(fps[2.6]), drawnAt: densities.join(', ') });
      }
  } finally {
    await close();
    server.close();
  }
  console.log(`| case | CPU | density 1 | density 2.6 | 2.6 / 1 | 2.6 drawn at |`);
  console.log(`|---|---:|---:|---:|---:|---|`);
  for (const r of rows)
    console.log(`| ${r.scene} | ${r.throttle === 1 ? 'as is' : '4x slower'} | ${r.one.toFixed(1)} | ${r.dense.toFixed(1)} | ${(r.dense / r.one).toFixed(2)}x | ${r.drawnAt} |`);
}

main().catch((e) => {
  console.error(e.stack);
  process.exit(1);
});
