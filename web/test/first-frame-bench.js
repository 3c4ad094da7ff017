#!/usr/bin/env node
// A benchmark, not a test: the game's first frame against the minimal SDL2 page of the same
// toolchain (bench/web/, which make web lays out in out/web-minimal/), each served compressed
// from its own local server, in Debian's chromium, headless, on a 915x412 phone at density
// 2.6: the time from the navigation's start to the first presented frame (Module.ttFirstFrameMs),
// fresh browser contexts, alternating, RUNS times each. Prints the medians and their ratio.
// Usage: first-frame-bench.js [GAME_SITE] [MINIMAL_SITE] [RUNS]
'use strict';
const path = require('path');
const { start } = require('../../scripts/serve-web.js');
const { median, launchChromium } = require('./page.js');

const sites = { game: path.resolve(process.argv[2] || 'out/web'), minimal: path.resolve(process.argv[3] || 'out/web-minimal') };
const runs = Number(process.argv[4] || 7);

async function main() {
  const servers = {}, times = { game: [], minimal: [] };
  for (const [k, dir] of Object.entries(sites)) servers[k] = await start(dir, 0);
  const { browser, close } = await launchChromium();
  try {
    for (let r = 0; r < runs; r++)
      for (const k of ['game', 'minimal']) {
        const context = await browser.createBrowserContext();
        const page = await context.newPage();
        await page.emulate({
          viewport: { width: 915, height: 412, deviceScaleFactor: 2.6, isMobile: true, hasTouch: true, isLandscape: true },
          userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/156.0 Mobile Safari/537.36',
        });
        await page.goto(`http://127.0.0.1:${servers[k].address().port}/${k === 'game' ? '?prefs=memory' : ''}`);
        await page.waitForFunction(() => window.Module && Module.ttFirstFrameMs > 0, { timeout: 60000, polling: 50 });
        times[k].push(await page.evaluate(() => Module.ttFirstFrameMs));
        await context.close();
      }
  } finally {
    await close();
    Object.values(servers).forEach((s) => s.close());
  }
  const g = median(times.game), m = median(times.minimal);
  console.log(`first frame, median of ${runs}: game ${Math.round(g)} ms, minimal page ${Math.round(m)} ms, ratio ${(g / m).toFixed(2)}x`);
  console.log(`  game ${times.game.map(Math.round).join(' ')}; minimal ${times.minimal.map(Math.round).join(' ')}`);
}

main().catch((e) => {
  console.error(e.stack);
  process.exit(1);
});
