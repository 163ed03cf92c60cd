// A large zelgen analysis opened in the viewer page in Debian's chromium: the time until its
// first chromatogram is drawn, against the native `pelidor report` of the same file run
// just before, and the peak memory of the tab (the renderer processes, which hold the page and
// its worker), sampled every 100 ms.
// Usage: node viewer-1gb.mjs <viewer.html> <pelidor> <analysis folder> <work folder>
import { chromium } from '../../tests/wasm/node_modules/playwright-core/index.mjs';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';

const [viewer, pelidor, folder, work] = process.argv.slice(2);
const file = path.join(folder, 'analysis.zel');
console.log(`analysis: ${(fs.statSync(file).size / 1e9).toFixed(2)} GB`);

let start = process.hrtime.bigint();
execFileSync(pelidor, ['report', folder, '-o', path.join(work, 'native-report.html')]);
const native = Number(process.hrtime.bigint() - start) / 1e9;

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
function tabKiB() {
  let sum = 0;
  for (const pid of descendants(process.pid)) {
    try {
      if (!fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').includes('--type=renderer')) continue;
      sum += Number(/VmRSS:\s+(\d+)/.exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
    } catch { /* gone */ }
  }
  return sum;
}

const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
const page = await browser.newPage();
await page.goto(pathToFileURL(viewer).href);
let peak = tabKiB();
const sampler = setInterval(() => { peak = Math.max(peak, tabKiB()); }, 100);
start = process.hrtime.bigint();
await page.setInputFiles('#pick-file', file);
await page.waitForFunction(() => window.pelidorLastReport || window.pelidorLastError, null, { timeout: 0, polling: 200 });
const error = await page.evaluate(() => window.pelidorLastError);
if (error) throw new Error(error);
await page.frameLocator('#report').locator('#chromatogram canvas').first().waitFor({ timeout: 0 });
const wasm = Number(process.hrtime.bigint() - start) / 1e9;
clearInterval(sampler);
peak = Math.max(peak, tabKiB());
await browser.close();
console.log(`native pelidor report: ${native.toFixed(1)} s`);
console.log(`viewer, first chromatogram drawn: ${wasm.toFixed(1)} s (${(wasm / native).toFixed(2)}x; goal within 5x)`);
console.log(`tab memory (renderer RSS), peak: ${(peak / 1024).toFixed(0)} MB (goal below 300 MB)`);
