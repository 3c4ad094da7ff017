#!/usr/bin/env node
// A benchmark, not a test: Lighthouse (npm lighthouse, mobile, its simulated 4x slower CPU)
// scores each given site RUNS times, the sites taking turns, each served compressed from its
// own local server in Debian's chromium. Prints every run and the medians: the performance
// score, total blocking time, the longest main-thread task, first and largest contentful
// paint and time to interactive.
// Usage: lighthouse-bench.js RUNS SITE_DIR [SITE_DIR ...]
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFile } = require('child_process');
const { start } = require('../../scripts/serve-web.js');

const runs = Number(process.argv[2] || 3);
const sites = process.argv.slice(3).map((s) => path.resolve(s));
const cli = path.join(__dirname, 'node_modules', 'lighthouse', 'cli', 'index.js');

function lighthouse(url, report) {
  return new Promise((resolve, reject) => {
    execFile(process.execPath, [cli, url, '--output=json', `--output-path=${report}`, '--quiet',
      '--only-categories=performance,accessibility,best-practices', '--chrome-flags=--headless=new --no-sandbox'],
    { env: { ...process.env, CHROME_PATH: process.env.CHROMIUM || '/usr/bin/chromium' }, timeout: 240000 },
    (err) => (err ? reject(err) : resolve(JSON.parse(fs.readFileSync(report, 'utf8')))));
  });
}

async function main() {
  if (!sites.length) throw new Error('usage: lighthouse-bench.js RUNS SITE_DIR [SITE_DIR ...]');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'tidytruck-lighthouse-'));
  const results = sites.map(() => []);
  try {
    for (let r = 0; r < runs; r++)
      for (let i = 0; i < sites.length; i++) {
        const server = await start(sites[i], 0);
        try {
          const l = await lighthouse(`http://127.0.0.1:${server.address().port}/`, path.join(dir, 'report.json'));
          const ms = (a) => Math.round(l.audits[a].numericValue);
          const tasks = (l.audits['long-tasks'].details || {}).items || [];
          const row = {
            performance: Math.round(l.categories.performance.score * 100),
            tbt: ms('total-blocking-time'),
            longest: Math.round(tasks.reduce((m, t) => Math.max(m, t.duration), 0)),
            fcp: ms('first-contentful-paint'), lcp: ms('largest-contentful-paint'), tti: ms('interactive'),
          };
          results[i].push(row);
          console.log(`${path.basename(sites[i])} run ${r + 1}: performance ${row.performance}, TBT ${row.tbt} ms, ` +
            `longest task ${row.longest} ms, FCP ${row.fcp} ms, LCP ${row.lcp} ms, TTI ${row.tti} ms; ` +
            `tasks ${tasks.map((t) => `${Math.round(t.startTime)}+${Math.round(t.duration)}${t.url ? `(${path.basename(String(t.url))})` : ''}`).join(' ')}`);
        } finally {
          server.close();
        }
      }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
  const median = (xs) => xs.slice().sort((x, y) => x - y)[Math.floor(xs.length / 2)];
  sites.forEach((s, i) => {
    const m = (k) => median(results[i].map((r) => r[k]));
    console.log(`${s}: median of ${runs}: performance ${m('performance')}, TBT ${m('tbt')} ms, longest task ${m('longest')} ms, ` +
      `FCP ${m('fcp')} ms, LCP ${m('lcp')} ms, TTI ${m('tti')} ms`);
  });
}

main().catch((e) => {
  console.error(e.stack);
  process.exit(1);
});
