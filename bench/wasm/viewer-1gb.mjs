// A large zelgen analysis opened in viewer pages in Debian's chromium, round after round: the
// time until its first chromatogram is drawn and until the verify verdict, against the native
// `pelidor report` of the same file run in the same round, and the tab's memory: the summed
// resident size of the renderer processes (the page, its workers and the report's frame),
// sampled every 100 ms (RSS and PSS), its peak up to the chromatogram and up to the verdict, and the page's
// JavaScript heap (CDP Performance.getMetrics) at the end.
// Usage: node viewer-1gb.mjs <pelidor> <analysis folder> <work folder> <label>=<viewer.html>...
// (ROUNDS, default 2, rounds of every viewer; medians printed).
import { chromium } from '../../tests/wasm/node_modules/playwright-core/index.mjs';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [pelidor, folder, work, ...viewers] = process.argv.slice(2);
const rounds = Number(process.env.ROUNDS || 2);
const file = path.join(folder, 'analysis.zel');
console.log(`analysis: ${(fs.statSync(file).size / 1e9).toFixed(2)} GB; ${rounds} rounds`);

function descendants(root) {
  const parent = new Map();
  for (const pid of fs.readdirSync('/proc').filter((p) => /^\d+$/.test(p))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      parent.set(Number(pid), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
    } catch { /* gone */ }
  }
  const out = [];
  for (const pid of parent.keys()) {
    for (let p = pid; p > 1; p = parent.get(p) ?? 1) if (p === root && pid !== root) { out.push(pid); break; }
  }
  return out;
}
// The renderer processes' memory in KiB: resident (RSS) and proportional (PSS, each shared page
// split among the processes sharing it). Chromium starts several renderers even for a blank
// tab, which share most of their pages: their summed RSS counts those pages several times (about
// 350 MB for about:blank on this machine), PSS once.
function tabKiB() {
  const sum = { rss: 0, pss: 0 };
  for (const pid of descendants(process.pid)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      sum.rss += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
      sum.pss += Number(/Pss:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'))[1]);
    } catch { /* gone */ }
  }
  return sum;
}
const most = (a, b) => ({ rss: Math.max(a.rss, b.rss), pss: Math.max(a.pss, b.pss) });
const seconds = (start) => Number(process.hrtime.bigint() - start) / 1e9;

async function openInViewer(viewer) {
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  try {
    const page = await browser.newPage();
    await page.goto(pathToFileURL(viewer).href);
    const idle = tabKiB();
    let peak = idle;
    const sampler = setInterval(() => { peak = most(peak, tabKiB()); }, 100);
    const start = process.hrtime.bigint();
    await page.setInputFiles('#pick-file', file);
    await page.waitForFunction(() => window.pelidorLastReport || window.pelidorLastError, null, { timeout: 0, polling: 200 });
    const error = await page.evaluate(() => window.pelidorLastError);
    if (error) throw new Error(error);
    await page.frameLocator('#report').locator('#chromatogram canvas').first().waitFor({ timeout: 0 });
    const drawn = seconds(start);
    const peakDrawn = most(peak, tabKiB());
    await page.waitForFunction(() => window.pelidorLastVerdict || window.pelidorLastError, null, { timeout: 0, polling: 200 });
    const verdict = seconds(start);
    clearInterval(sampler);
    peak = most(peak, tabKiB());
    const cdp = await page.context().newCDPSession(page);
    await cdp.send('Performance.enable');
    const { metrics } = await cdp.send('Performance.getMetrics');
    const heap = metrics.find((m) => m.name === 'JSHeapUsedSize').value;
    return { drawn, verdict, idle: idle.rss / 1024, peakDrawn: peakDrawn.rss / 1024, peak: peak.rss / 1024,
             idlePss: idle.pss / 1024, peakDrawnPss: peakDrawn.pss / 1024, peakPss: peak.pss / 1024, heap: heap / 1048576 };
  } finally {
    await browser.close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((p, q) => p - q);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};
const results = { native: [] };
for (let round = 1; round <= rounds; round++) {
  const start = process.hrtime.bigint();
  execFileSync(pelidor, ['report', folder, '-o', path.join(work, 'native-report.html')]);
  results.native.push(seconds(start));
  console.log(`round ${round}: native pelidor report ${results.native.at(-1).toFixed(1)} s`);
  for (const entry of viewers) {
    const [label, viewer] = entry.split('=');
    const r = await openInViewer(viewer);
    (results[label] ||= []).push(r);
    console.log(`round ${round}: ${label}: chromatogram ${r.drawn.toFixed(1)} s, verdict ${r.verdict.toFixed(1)} s; ` +
                `renderers' RSS idle ${r.idle.toFixed(0)} MB, peak to chromatogram ${r.peakDrawn.toFixed(0)} MB, to verdict ${r.peak.toFixed(0)} MB; ` +
                `PSS idle ${r.idlePss.toFixed(0)} MB, peak to chromatogram ${r.peakDrawnPss.toFixed(0)} MB, to verdict ${r.peakPss.toFixed(0)} MB; ` +
                `page JS heap at the end ${r.heap.toFixed(1)} MB`);
  }
}
const native = median(results.native);
console.log(`\nmedians (machine shared; native pelidor report ${native.toFixed(1)} s):`);
for (const [label, runs] of Object.entries(results)) {
  if (label === 'native') continue;
  const m = (key) => median(runs.map((r) => r[key]));
  console.log(`${label}: first chromatogram ${m('drawn').toFixed(1)} s (${(m('drawn') / native).toFixed(2)}x native; goal 5x), ` +
              `verdict ${m('verdict').toFixed(1)} s; tab peak (renderers' PSS) ${m('peakDrawnPss').toFixed(0)} MB to the chromatogram, ` +
              `${m('peakPss').toFixed(0)} MB to the verdict (goal below 300 MB; idle page ${m('idlePss').toFixed(0)} MB); ` +
              `summed RSS ${m('peakDrawn').toFixed(0)} / ${m('peak').toFixed(0)} MB (idle ${m('idle').toFixed(0)} MB); ` +
              `page JS heap ${m('heap').toFixed(1)} MB`);
}
