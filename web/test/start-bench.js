#!/usr/bin/env node
// A benchmark, not a test: what the page's main thread does while the game starts, as a first
// visit (settings in IndexedDB, none yet). Each run is a fresh browser context on a 915x412 phone at density 2.6 (as first-frame-bench.js), the
// site served compressed, optionally with the CPU slowed RATE times (CDP
// Emulation.setCPUThrottlingRate). It records, from a `longtask` PerformanceObserver set up
// before the page's first script, every main-thread task over 50 ms until 3 s after the
// game's first frame, the first contentful paint (the loading picture), the page's own
// performance marks of the start (`tt:` ...) and when the game's files were asked for and
// arrived. Prints each run and the medians.
// Usage: start-bench.js [SITE_DIR] [RUNS] [RATE]
'use strict';
const path = require('path');
const { start } = require('../../scripts/serve-web.js');
const { sleep, median, launchChromium } = require('./page.js');

const site = path.resolve(process.argv[2] || 'out/web');
const runs = Number(process.argv[3] || 3);
const rate = Number(process.argv[4] || 1);

async function main() {
  const server = await start(site, 0);
  const { browser, close } = await launchChromium();
  const all = [];
  try {
    for (let r = 0; r < runs; r++) {
      const context = await browser.createBrowserContext();
      const page = await context.newPage();
      await page.emulate({
        viewport: { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true },
        userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
      });
      const cdp = await page.createCDPSession();
      if (rate > 1) await cdp.send('Emulation.setCPUThrottlingRate', { rate });
      await page.evaluateOnNewDocument(() => {
        window.__tasks = [];
        new PerformanceObserver((list) => {
          list.getEntries().forEach((e) => window.__tasks.push([Math.round(e.startTime), Math.round(e.duration)]));
        }).observe({ type: 'longtask', buffered: true });
      });
      await page.goto(`http://127.0.0.1:${server.address().port}/`);
      await page.waitForFunction(() => window.Module && Module.ttFirstFrameMs > 0, { timeout: 120000, polling: 50 });
      await sleep(3000 * Math.max(1, rate / 2));
      const run = await page.evaluate(() => {
        const paint = performance.getEntriesByName('first-contentful-paint')[0];
        const marks = performance.getEntriesByType('mark').filter((m) => /^tt:/.test(m.name));
        return {
          fcp: paint ? Math.round(paint.startTime) : null,
          firstFrame: Math.round(Module.ttFirstFrameMs),
          tasks: window.__tasks,
          marks: marks.map((m) => [m.name.slice(3), Math.round(m.startTime)]),
          files: performance.getEntriesByType('resource').filter((e) => /tidytruck\.(js|wasm|data)$/.test(e.name))
            .map((e) => [e.name.replace(/.*\//, ''), Math.round(e.startTime), Math.round(e.responseEnd)]),
        };
      });
      const after = run.tasks.filter(([at, d]) => at + d > (run.fcp || 0));
      run.longest = after.reduce((m, [, d]) => Math.max(m, d), 0);
      run.blocking = after.reduce((s, [, d]) => s + Math.max(0, d - 50), 0);
      all.push(run);
      console.log(`run ${r + 1}: paint ${run.fcp} ms, first frame ${run.firstFrame} ms, longest task after the paint ${run.longest} ms, blocking ${run.blocking} ms`);
      console.log(`  tasks [start, ms]: ${run.tasks.map(([a, d]) => `[${a}, ${d}]`).join(' ')}`);
      if (run.marks.length) console.log(`  marks: ${run.marks.map(([n, t]) => `${n} ${t}`).join(', ')}`);
      console.log(`  files [asked, arrived]: ${run.files.map(([n, a, b]) => `${n} ${a}-${b}`).join(', ')}`);
      await context.close();
    }
  } finally {
    await close();
    server.close();
  }
  console.log(`median of ${runs} (CPU ${rate}x slower): first frame ${median(all.map((r) => r.firstFrame))} ms, ` +
    `longest task after the paint ${median(all.map((r) => r.longest))} ms, blocking ${median(all.map((r) => r.blocking))} ms`);
}

main().catch((e) => {
  console.error(e.stack);
  process.exit(1);
});
