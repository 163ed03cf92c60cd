// Pages of `pelidor report` in Debian's chromium: they load with no console error and no request,
// draw their charts, and the chromatogram, the arrow keys and the MS/MS map lead to the spectra
// the analysis holds (compared with `pelidor dump`). scripts/report-test writes the pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const dir = process.env.PELIDOR_REPORT_DIR;
assert.ok(dir, 'PELIDOR_REPORT_DIR names the folder of pages (scripts/report-test sets it)');
const goldenDump = JSON.parse(readFileSync(process.env.PELIDOR_GOLDEN_DUMP, 'utf8'));
const zelgenDump = JSON.parse(readFileSync(join(dir, 'zelgen.dump.json'), 'utf8'));

let browser;
before(async () => {
  // Root has no user namespace sandbox here; the page is our own file.
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
});
after(async () => { await browser?.close(); });

// Opens a page and records what would make it fail: console errors, uncaught exceptions and any
// request other than the page itself and inline data.
async function open(name) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } });
  const url = pathToFileURL(join(dir, name)).href;
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('request', (r) => {
    const u = r.url();
    if (u !== url && !/^(data|blob|about):/.test(u)) problems.push(`request: ${u}`);
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, problems };
}

// The largest peak of a dumped spectrum: its line spectrum, else its profile (as the page's
// chromatograms are made).
function basePeakMz(spectrum) {
  const data = spectrum.line ?? spectrum.profile;
  let best = 0;
  for (let i = 1; i < data.intensity.length; i++) if (data.intensity[i] > data.intensity[best]) best = i;
  return data.mz[best];
}

// Pixels of a chart's canvas that are not background.
async function drawnPixels(page, id) {
  return page.evaluate((id) => {
    const canvas = document.querySelector(`#${id} canvas`);
    const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let drawn = 0;
    for (let i = 0; i < pixels.length; i += 4) if (pixels[i + 3] > 0 && pixels[i] + pixels[i + 1] + pixels[i + 2] < 600) drawn++;
    return drawn;
  }, id);
}

// Where on the screen a chart shows the value pair.
async function screenPoint(page, chart, x, y) {
  await page.locator(`#${chart}`).scrollIntoViewIfNeeded();
  return page.evaluate(({ chart, x, y }) => {
    const u = window.pelidorReport.plots[chart];
    const box = u.over.getBoundingClientRect();
    return { x: box.left + u.valToPos(x, 'x'), y: box.top + (y == null ? box.height / 2 : u.valToPos(y, 'y')) };
  }, { chart, x, y });
}

const shownNumber = (page) => page.inputValue('#spectrum-number').then(Number);
const shownInfo = (page) => page.textContent('#spectrum-info');

// Clicks the MS1 chromatogram at the retention time of the spectrum and checks that it is shown.
async function clickChromatogramAt(page, dump, index) {
  const { x, y } = await screenPoint(page, 'chromatogram', dump.spectra[index].retention_time, null);
  await page.mouse.click(x, y);
  assert.equal(await shownNumber(page), index + 1);
  assert.match(await shownInfo(page), new RegExp(`base peak m/z ${basePeakMz(dump.spectra[index]).toFixed(4)}`));
}

async function clickMapAt(page, dump, index) {
  const spectrum = dump.spectra[index];
  const { x, y } = await screenPoint(page, 'map', spectrum.retention_time, spectrum.precursors.at(-1));
  await page.mouse.click(x, y);
  assert.equal(await shownNumber(page), index + 1);
  assert.match(await shownInfo(page), new RegExp(`precursor m/z ${spectrum.precursors.at(-1).toFixed(4)}`));
}

const levelOf = (s) => s.msms_level + 1;

for (const [name, dumpOf] of [['golden.html', () => goldenDump], ['zelgen.html', () => zelgenDump]]) {
  test(`${name}: loads, draws and leads to the analysis' spectra`, async () => {
    const dump = dumpOf();
    const { page, problems } = await open(name);
    try {
      assert.equal(await page.textContent('#analysis-name'), dump.analysis.name);
      assert.ok(await drawnPixels(page, 'chromatogram') > 500, 'the chromatogram is drawn');
      assert.ok(await drawnPixels(page, 'spectrum') > 100, 'the spectrum is drawn');
      await page.screenshot({ path: join(dir, name.replace('.html', '.png')), fullPage: true });

      // The last full scan, then the arrow key to the spectrum after it.
      const ms1 = dump.spectra.map((s, i) => (levelOf(s) === 1 ? i : -1)).filter((i) => i >= 0);
      const index = ms1.at(-1);
      await clickChromatogramAt(page, dump, index);
      await page.keyboard.press('ArrowRight');
      assert.equal(await shownNumber(page), index + 2);
      await page.keyboard.press('ArrowLeft');
      assert.equal(await shownNumber(page), index + 1);

      // A fragment spectrum from the map.
      const fragment = dump.spectra.findIndex((s, i) => i > ms1[0] && levelOf(s) === 2);
      await clickMapAt(page, dump, fragment);
      assert.ok(await drawnPixels(page, 'map') > 50, 'the map is drawn');
      await page.screenshot({ path: join(dir, name.replace('.html', '-fragment.png')), fullPage: true });
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
}

test('both.html: the selector switches between the analyses', async () => {
  const { page, problems } = await open('both.html');
  try {
    assert.equal(await page.textContent('#analysis-name'), goldenDump.analysis.name);
    await page.selectOption('#analysis-select', '1');
    assert.equal(await page.textContent('#analysis-name'), zelgenDump.analysis.name);
    assert.equal(await page.textContent('#spectrum-count'), `of ${zelgenDump.spectrum_count}`);
    await clickChromatogramAt(page, zelgenDump, 0);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('large.html: 5,000 spectra load and draw (time reported, not judged)', async () => {
  const { page, problems } = await open('large.html');
  try {
    const drawnAt = await page.evaluate(() => performance.getEntriesByName('pelidor-chromatogram-drawn')[0].startTime);
    const readyAt = await page.evaluate(() => performance.timing.domContentLoadedEventEnd - performance.timing.navigationStart);
    console.log(`large.html: chromatogram drawn ${drawnAt.toFixed(0)} ms after navigation (DOMContentLoaded ${readyAt} ms)`);
    assert.ok(await drawnPixels(page, 'chromatogram') > 500);
    await page.screenshot({ path: join(dir, 'large.png'), fullPage: true });
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// ---- extracted ions

// The trace the page should draw for a target, computed independently from the dump: every line
// point of every spectrum of the level, in retention time order, tested against the window. The
// page holds m/z values to 1e-4 and intensities to 6 significant digits, so the window is tested
// on m/z rounded alike and the values are compared to a relative 1e-5.
function expectedTrace(dump, level, mz, halfWidth, mode) {
  const order = dump.spectra.map((s, i) => i).filter((i) => levelOf(dump.spectra[i]) === level)
    .sort((i, j) => dump.spectra[i].retention_time - dump.spectra[j].retention_time || i - j);
  const round4 = (v) => Number(v.toFixed(4));
  return {
    rt: order.map((i) => dump.spectra[i].retention_time),
    values: order.map((i) => {
      const line = dump.spectra[i].line;
      if (!line) return null;
      const inside = line.intensity.filter((y, k) => Math.abs(round4(line.mz[k]) - mz) <= halfWidth * (1 + 1e-12));
      if (mode === 'max') return inside.length ? Math.max(...inside) : 0;
      return inside.reduce((sum, y) => sum + y, 0);
    }),
  };
}

async function xicData(page) {
  return page.evaluate(() => {
    const u = window.pelidorReport.plots.xic;
    return u ? u.data.map((column) => Array.from(column)) : null;
  });
}

function assertTrace(actual, expected, what) {
  assert.equal(actual.length, expected.values.length, `${what}: one value per spectrum`);
  actual.forEach((v, k) => {
    if (expected.values[k] == null) return assert.equal(v, null, `${what}: spectrum without a line spectrum is a gap`);
    assert.ok(Math.abs(v - expected.values[k]) <= 1e-5 * Math.abs(expected.values[k]) + 1e-9,
      `${what}: value ${k} is ${v}, expected ${expected.values[k]}`);
  });
}

async function typeTarget(page, mz, tolerance) {
  await page.fill('#xic-mz', mz);
  await page.fill('#xic-tol', tolerance);
  await page.click('#xic-add');
}

// The highest line peak of the spectrum with the highest base peak of a level.
function strongestPeak(dump, level) {
  let best = null;
  for (const s of dump.spectra) {
    if (levelOf(s) !== level || !s.line) continue;
    s.line.intensity.forEach((y, k) => { if (!best || y > best.y) best = { mz: s.line.mz[k], y, spectrum: s }; });
  }
  return best;
}

test('zelgen.html: typed targets give extracted ion traces equal to the dumped line spectra', async () => {
  const dump = zelgenDump;
  const { page, problems } = await open('zelgen.html');
  try {
    assert.equal(await xicData(page), null, 'no trace before a target is asked for');
    const peak = strongestPeak(dump, 1);
    const mz = Number(peak.mz.toFixed(4));
    // A narrow window around one peak, and a wide one over several points of every spectrum.
    const targets = [[String(mz), '10 ppm', mz * 10e-6], [String(mz), '0.6 Da', 0.6], [(mz - 1).toFixed(4), '0.02da', 0.02]];
    for (const [typed, tolerance] of targets) await typeTarget(page, typed, tolerance);
    assert.equal(await page.textContent('#xic-error'), '');
    assert.equal(await page.locator('#xic-targets li').count(), targets.length);

    for (const mode of ['sum', 'max']) {
      await page.click(`#xic-modes button[data-mode="${mode}"]`);
      for (const level of [1, 2]) {
        await page.click(`#levels button[data-level="${level}"]`);
        const data = await xicData(page);
        targets.forEach(([typed, tolerance, halfWidth], n) => {
          const expected = expectedTrace(dump, level, Number(typed), halfWidth, mode);
          if (n === 0) data[0].forEach((t, k) => assert.ok(Math.abs(t - expected.rt[k]) < 1e-4, 'retention times'));
          assertTrace(data[n + 1], expected, `MS${level} ${mode} ${typed} ± ${tolerance}`);
        });
      }
    }
    // The strongest peak's own spectrum holds at least that peak in the narrow window.
    await page.click('#levels button[data-level="1"]');
    const data = await xicData(page);
    assert.ok(Math.max(...data[1]) >= peak.y * (1 - 1e-5));
    assert.ok(await drawnPixels(page, 'xic') > 300, 'the traces are drawn');
    await page.screenshot({ path: join(dir, 'zelgen-xic.png'), fullPage: true });

    // A zoom dragged on either chart shows on both, and a double-click resets both.
    const ranges = () => page.evaluate(() => ['chromatogram', 'xic'].map((name) => {
      const { min, max } = window.pelidorReport.plots[name].scales.x;
      return [min, max];
    }));
    const full = await ranges();
    for (const chart of ['chromatogram', 'xic']) {
      const box = await page.locator(`#${chart} .u-over`).boundingBox();
      await page.mouse.move(box.x + 200, box.y + 40);
      await page.mouse.down();
      await page.mouse.move(box.x + 400, box.y + 40, { steps: 4 });
      await page.mouse.up();
      const [zoomed, traces] = await ranges();
      assert.deepEqual(traces, zoomed, `zoomed on the ${chart}`);
      assert.ok(zoomed[1] - zoomed[0] < (full[0][1] - full[0][0]) / 2, `zoomed on the ${chart}`);
      await page.mouse.dblclick(box.x + 300, box.y + 40);
      assert.deepEqual(await ranges(), full);
      // The wheel zooms both too.
      await page.mouse.move(box.x + 300, box.y + 40);
      await page.mouse.wheel(0, -200);
      await page.waitForFunction(() => window.pelidorReport.plots.xic.scales.x.max - window.pelidorReport.plots.xic.scales.x.min
        < window.pelidorReport.plots.chromatogram.data[0].at(-1) - window.pelidorReport.plots.chromatogram.data[0][0]);
      const [wheeled, wheeledTraces] = await ranges();
      assert.deepEqual(wheeledTraces, wheeled, `wheel on the ${chart}`);
      await page.mouse.dblclick(box.x + 300, box.y + 40);
    }

    // Removing a target removes its trace only.
    await page.click('#xic-targets li:nth-child(2) button');
    assert.equal((await xicData(page)).length, 1 + targets.length - 1);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('zelgen.html: clicking a peak of the spectrum adds its extracted ion', async () => {
  const dump = zelgenDump;
  const { page, problems } = await open('zelgen.html');
  try {
    // The page opens on the full scan with the highest TIC; its highest line peak stands out.
    const shown = dump.spectra[(await shownNumber(page)) - 1];
    let k = 0;
    shown.line.intensity.forEach((y, j) => { if (y > shown.line.intensity[k]) k = j; });
    const { x, y } = await screenPoint(page, 'spectrum', shown.line.mz[k], shown.line.intensity[k] / 2);
    await page.mouse.click(x, y);
    assert.equal(await page.textContent('#xic-error'), '');
    const mz = Number(shown.line.mz[k].toFixed(4));
    assert.equal(Number(await page.inputValue('#xic-mz')), mz);
    assert.match(await page.textContent('#xic-targets'), new RegExp(`${mz.toFixed(4)} ± 10 ppm`));
    assertTrace((await xicData(page))[1], expectedTrace(dump, 1, mz, mz * 10e-6, 'sum'), 'clicked peak');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('golden.html: a full scan with only a profile is a gap in the trace, not a zero', async () => {
  const dump = goldenDump;
  const { page, problems } = await open('golden.html');
  try {
    const peak = strongestPeak(dump, 1);
    const mz = Number(peak.mz.toFixed(4));
    await typeTarget(page, String(mz), '0.5 Da');
    await page.click('#levels button[data-level="1"]');
    const expected = expectedTrace(dump, 1, mz, 0.5, 'sum');
    assert.ok(expected.values.includes(null), 'the golden analysis has a full scan without a line spectrum');
    assertTrace((await xicData(page))[1], expected, 'golden MS1');
    assert.match(await page.textContent('#xic-note'), /1 of \d+ MS1 spectra have no line spectrum/);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('zelgen.html: a target that cannot be used is refused naming the value, and adds nothing', async () => {
  const { page, problems } = await open('zelgen.html');
  try {
    const cases = [
      ['', '10 ppm', /Type an m\/z/],
      ['abc', '10 ppm', /m\/z 'abc' is not a number/],
      ['-445.1', '10 ppm', /m\/z '-445.1' is not positive/],
      ['0', '10 ppm', /m\/z '0' is not positive/],
      ['445.1', '0 ppm', /tolerance '0 ppm' is not positive/],
      ['445.1', '-0.02 Da', /tolerance '-0.02 Da' is not positive/],
      ['445.1', '5 mmu', /tolerance '5 mmu': unknown unit 'mmu'/],
      ['445.1', '10', /tolerance '10' has no unit/],
      ['445.1', 'ppm', /tolerance 'ppm' is not a number with a unit/],
    ];
    for (const [mz, tolerance, message] of cases) {
      await typeTarget(page, mz, tolerance);
      assert.match(await page.textContent('#xic-error'), message, `${mz} ± ${tolerance}`);
      assert.equal(await page.locator('#xic-targets li').count(), 0);
      assert.equal(await xicData(page), null);
    }
    // A good target clears the message.
    await typeTarget(page, '445.1', '10 ppm');
    assert.equal(await page.textContent('#xic-error'), '');
    assert.equal(await page.locator('#xic-targets li').count(), 1);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('zelgen.html: the traces equal those of `pelidor xic` on the analysis', async () => {
  const cli = process.env.PELIDOR_CLI;
  assert.ok(cli, 'PELIDOR_CLI names the pelidor command line (scripts/report-test sets it)');
  const { page, problems } = await open('zelgen.html');
  try {
    const mz = Number(strongestPeak(zelgenDump, 1).mz.toFixed(4));
    const targets = [[mz, '10ppm'], [Number((mz + 1).toFixed(4)), '0.02da']];
    for (const [m, tolerance] of targets) await typeTarget(page, String(m), tolerance);
    for (const [mode, flags] of [['sum', []], ['max', ['--max']]]) {
      await page.click(`#xic-modes button[data-mode="${mode}"]`);
      for (const level of [1, 2]) {
        await page.click(`#levels button[data-level="${level}"]`);
        const data = await xicData(page);
        targets.forEach(([m, tolerance], n) => {
          const out = execFileSync(cli, ['xic', join(dir, 'zelgen.d'), '--mz', String(m), '--tol', tolerance,
            '--ms-level', String(level), '--format', 'json', ...flags], { encoding: 'utf8' });
          const [trace] = JSON.parse(out).traces;
          data[0].forEach((t, k) => assert.ok(Math.abs(t - trace.retention_time[k]) < 1e-4, 'retention times'));
          assertTrace(data[n + 1], { values: trace.intensity }, `MS${level} ${mode} ${m} ± ${tolerance} against pelidor xic`);
        });
      }
    }
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
