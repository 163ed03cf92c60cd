// The live page of `pelidor watch` in Debian's chromium while zelgen --live writes the analysis:
// the count and the chromatogram grow to the final count, a stall of the writer raises the alert,
// and the page reconnects to a restarted server without losing or repeating a spectrum.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { cli, launch, openPage, startWatch, startWriter } from './live.mjs';

let browser;
const work = mkdtempSync(join(tmpdir(), 'pelidor-watch-'));
before(async () => { browser = await launch(); });
after(async () => { await browser?.close(); rmSync(work, { recursive: true, force: true }); });

const dump = (path) => JSON.parse(execFileSync(cli, ['dump', '--no-arrays', path], { maxBuffer: 1 << 28 })).spectra;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const shown = (page) => page.evaluate(() => window.pelidorWatch.analysis.rt.length);

test('the page grows to the final count and raises the alert while the writer stalls', async () => {
  const path = join(work, 'stalling.d');
  const writer = await startWriter(path, '-n', '60', '--per-session', '3', '--interval', '150',
                                   '--pause-after', '30', '--pause', '3500');
  const watch = await startWatch(path, '--port', '0', '--poll', '0.2', '--stall', '1.5');
  const { page, problems } = await openPage(browser, watch.url);
  try {
    const counts = new Set();
    let alertAt = -1;
    let picked = -1;
    const deadline = Date.now() + 60000;
    for (;;) {
      const state = await page.evaluate(() => ({
        count: window.pelidorWatch.analysis.rt.length,
        finished: window.pelidorWatch.health?.finished === true,
        stall: document.querySelectorAll('#live-alerts li[data-kind="stall"]').length,
      }));
      counts.add(state.count);
      if (state.stall && alertAt < 0) {
        alertAt = state.count;
        // The user steps back one spectrum during the pause: the page stops following the newest.
        await page.keyboard.press('ArrowLeft');
        picked = await page.evaluate(() => window.pelidorReport.state.spectrum);
      }
      if (state.finished && state.count === 60) break;
      assert.ok(Date.now() < deadline, `not finished: ${JSON.stringify(state)}`);
      await sleep(100);
    }
    assert.equal(await writer.done, 0);
    assert.ok(counts.size > 5, `the page grew in steps: ${[...counts]}`);
    assert.ok(alertAt >= 30 && alertAt < 60, `the stall alert came during the pause (at ${alertAt} spectra)`);
    await page.waitForFunction(() => document.querySelectorAll('#live-alerts li[data-kind="stall"]').length === 0);
    // The page draws what arrived a moment later, in one go: wait until it has drawn the last
    // spectrum and the finished acquisition before reading what it shows.
    await page.waitForFunction(() => document.body.dataset.spectra === '60'
                               && document.getElementById('integrity').textContent !== 'being written');

    const expected = dump(path);
    const view = await page.evaluate(() => {
      const { plots, state } = window.pelidorReport;
      return {
        level: state.level,
        x: plots.chromatogram.data[0],
        spectrum: state.spectrum,
        count: document.getElementById('spectrum-count').textContent,
        badge: document.getElementById('integrity').textContent,
        rt: window.pelidorWatch.analysis.rt,
        mapPoints: plots.map.data[0].length,
      };
    });
    assert.deepEqual(view.rt, expected.map((s) => Math.round(s.retention_time * 1e4) / 1e4));
    const ms1 = expected.filter((s) => s.msms_level === 0).map((s) => Math.round(s.retention_time * 1e4) / 1e4);
    assert.equal(view.level, 1);
    assert.deepEqual(view.x, ms1);
    assert.equal(view.mapPoints, expected.filter((s) => s.msms_level > 0).length);
    assert.equal(view.count, 'of 60');
    // The spectrum the user picked stays shown; following again shows the newest.
    assert.ok(picked >= 0 && picked < alertAt, `picked ${picked}`);
    assert.equal(view.spectrum, picked);
    assert.equal(await page.isChecked('#live-follow'), false);
    await page.check('#live-follow');
    await page.waitForFunction(() => window.pelidorReport.state.spectrum === 59);
    assert.equal(view.badge, 'container intact');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
    assert.equal(await watch.stop(), 0);
    writer.child.kill();
  }
});

test('the page reconnects to a restarted server and neither loses nor repeats a spectrum', async () => {
  const path = join(work, 'restart.d');
  const writer = await startWriter(path, '-n', '40', '--per-session', '2', '--interval', '300');
  let watch = await startWatch(path, '--port', '0', '--poll', '0.2');
  const { page, problems } = await openPage(browser, watch.url);
  try {
    await page.waitForFunction(() => window.pelidorWatch.analysis.rt.length >= 6);
    assert.equal(await watch.stop(), 0);
    await page.waitForFunction(() => !window.pelidorWatch.connected);
    const before = await shown(page);
    assert.ok(before < 40, 'stopped while the writer still writes');
    await sleep(1000);  // the writer goes on meanwhile
    watch = await startWatch(path, '--port', String(watch.port), '--poll', '0.2');
    await page.waitForFunction(() => window.pelidorWatch.connected, null, { timeout: 20000 });
    await page.waitForFunction(() => window.pelidorWatch.analysis.rt.length === 40 && window.pelidorWatch.health?.finished,
                               null, { timeout: 60000 });
    assert.equal(await writer.done, 0);
    const rt = await page.evaluate(() => window.pelidorWatch.analysis.rt);
    assert.deepEqual(rt, dump(path).map((s) => Math.round(s.retention_time * 1e4) / 1e4));
    assert.equal(await page.evaluate(() => window.pelidorWatch.arrivals.length), 40);
    // While the server is away the browser reports each refused attempt; nothing else may fail.
    assert.deepEqual(problems.filter((p) => !/ERR_CONNECTION_REFUSED/.test(p)), []);
  } finally {
    await page.close();
    await watch.stop();
    writer.child.kill();
  }
});
