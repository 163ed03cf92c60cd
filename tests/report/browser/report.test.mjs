// Pages of `pelidor report` in Debian's chromium: they load with no console error and no request,
// draw their charts, and the chromatogram, the arrow keys and the MS/MS map lead to the spectra
// the analysis holds (compared with `pelidor dump`). scripts/report-test writes the pages.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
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
