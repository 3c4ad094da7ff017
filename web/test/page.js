// What the browser test, the site test and the benchmarks share: Debian's chromium started
// headless with a profile of its own, the questions the page's game answers (its status, its
// state dump, where an object is), the median of a run's figures and the tally of checks.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const median = (xs) => xs.slice().sort((x, y) => x - y)[Math.floor(xs.length / 2)];

// Headless chromium (CHROMIUM, else Debian's) in a fresh profile, with no background
// networking, component updates or sync to disturb a run; `close()` also removes the profile.
// `launchOptions` go to puppeteer as they are (the tests leave out --enable-automation, so
// that the page's history behaves as it does for a child).
async function launchChromium(launchOptions = {}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tidytruck-chromium-'));
  const args = ['--headless', '--disable-gpu', '--enable-unsafe-swiftshader', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args, ...launchOptions,
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { browser, close };
}

// The game's own answers, through the functions the browser build exports for tests.
const status = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tt_web_status())));
const dump = (page) => page.evaluate(() => JSON.parse(Module.UTF8ToString(Module._tt_web_dump())));
// One object's answer, by its name passed as a C string to the exported function `exported`.
// Numbers in `more` follow the name as the function's further arguments.
const askAbout = (page, exported, name, ...more) =>
  page.evaluate((fn, n, numbers) => {
    const bytes = new TextEncoder().encode(n + '\0');
    const at = Module._malloc(bytes.length);
    Module.HEAPU8.set(bytes, at);
    const answer = JSON.parse(Module.UTF8ToString(Module[fn](at, ...numbers)));
    Module._free(at);
    return answer;
  }, exported, name, more);
const point = (page, name) => askAbout(page, '_tt_web_point', name);  // its place on the page
const box = (page, name) => askAbout(page, '_tt_web_box', name);      // its box on the page

// Checks printed as they are made ("ok" or "FAIL", the part, what, a detail), counted for the
// last line and the exit status.
function tally() {
  const t = {
    passed: 0,
    failed: 0,
    check(part, what, ok, detail) {
      if (ok) t.passed++;
      else t.failed++;
      console.log(`${ok ? 'ok  ' : 'FAIL'} ${part}: ${what}${detail ? ` (${detail})` : ''}`);
      return ok;
    },
  };
  return t;
}

module.exports = { sleep, median, launchChromium, status, dump, point, box, askAbout, tally };
