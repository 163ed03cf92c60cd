// The viewer page in Debian's chromium, opened from a file: what its worker reads equals the
// native tool's output for every golden analysis and hostile file, damaged files give a clear
// message, and the page asks nothing of any host. Run by scripts/wasm-test (PELIDOR_CLI,
// PELIDOR_VIEWER, PELIDOR_WORK set).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const cli = process.env.PELIDOR_CLI;
const work = process.env.PELIDOR_WORK;
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const viewer = pathToFileURL(process.env.PELIDOR_VIEWER).href;
const golden = ['modern.d', 'nomethod.d', 'zerorun.d', 'legacy'].map((n) => path.join(root, 'tests/data/golden', n));
const hostile = ['deflate-bomb.d', 'profile-amplification.d'].map((n) => path.join(root, 'tests/data/hostile', n));

let browser;
let page;
const requests = [];
const consoleErrors = [];

before(async () => {
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
  const context = await browser.newContext();
  context.on('request', (request) => requests.push(request.url()));
  page = await context.newPage();
  page.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  await page.goto(viewer);
});

after(async () => {
  if (browser) await browser.close();
});

function native(command, folder, args) {
  const result = spawnSync(cli, [command, path.basename(folder), ...args],
                           { cwd: path.dirname(folder), encoding: 'utf8', maxBuffer: 1 << 30 });
  return { status: result.status, out: result.stdout, err: result.stderr };
}

// Asks the page's worker about the folder's analysis.zel, handed over as a File.
function ask(folder, question) {
  const bytes = fs.readFileSync(path.join(folder, 'analysis.zel')).toString('base64');
  return page.evaluate(async ({ bytes, name, question }) => {
    const raw = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    const file = new File([raw], 'analysis.zel');
    const result = await window.pelidorAsk({ ...question, file, name });
    // Typed arrays cross back as plain arrays of the same doubles.
    return JSON.parse(JSON.stringify(result, (k, v) => (v instanceof Float64Array ? { f64: Array.from(v) } : v)));
  }, { bytes, name: path.basename(folder), question });
}

test('dump in chromium is the native dump, byte for byte, for every golden and hostile file', async () => {
  for (const folder of [...golden, ...hostile]) {
    for (const [options, args] of [[{}, []], [{ variables: true }, ['--variables']], [{ noArrays: true }, ['--no-arrays']]]) {
      const text = await ask(folder, { op: 'dump', options });
      assert.equal(text, native('dump', folder, [...args, '--threads', '1']).out, `${folder} ${args}`);
    }
  }
});

test('count, TIC, BPC, arrays and the verify verdict through the worker equal the native tool', async () => {
  for (const folder of golden) {
    const expected = JSON.parse(native('dump', folder, []).out);
    if (expected.error) continue;
    const n = expected.spectrum_count;
    const indices = [...new Set([1, 2, Math.ceil(n / 2), n].filter((i) => i >= 1 && i <= n))];
    const got = await ask(folder, { op: 'spectra', indices });
    assert.equal(got.count, n);
    indices.forEach((index, k) => {
      for (const mode of ['line', 'profile']) {
        const want = expected.spectra[index - 1][mode];
        const have = got.spectra[k][mode];
        if (want === null) assert.equal(have, null);
        else assert.deepEqual({ mz: have.mz.f64, intensity: have.intensity.f64 }, want, `${folder} ${index} ${mode}`);
      }
    });
    for (const kind of ['tic', 'bpc']) {
      const rows = native('chromatogram', folder, [`--${kind}`]).out.trim().split('\n').slice(1).map((l) => l.split('\t').map(Number));
      assert.deepEqual(got[kind].intensity.f64, rows.map((r) => r[2]), `${folder} ${kind}`);
      assert.deepEqual(got[kind].retentionTime.f64, rows.map((r) => r[1]));
    }
    const verify = native('verify', folder, []);
    assert.equal(got.verify.ok, verify.status === 0);
    assert.equal(got.verify.text, verify.out);
  }
});

test('the page shows an analysis picked as a file: the report views and the verdict', async () => {
  await page.setInputFiles('#pick-file', path.join(golden[0], 'analysis.zel'));
  await page.waitForFunction(() => window.pelidorLastVerdict || window.pelidorLastError, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.pelidorLastError), undefined);
  assert.match(await page.textContent('#status-text'), /6 spectra/);
  assert.match(await page.textContent('#verdict'), /Result: +clean/);
  const frame = page.frameLocator('#report');
  await frame.locator('#chromatogram canvas').first().waitFor({ timeout: 30000 });
  assert.equal(await frame.locator('#spectrum-count').count(), 1);
  assert.match(await page.textContent('#privacy'), /never sent anywhere/);
});

// The report's own data of the same analysis, as `pelidor report --profiles` writes it.
function nativeReport(folder) {
  const file = path.join(work, `${path.basename(folder)}.report.html`);
  const written = spawnSync(cli, ['report', folder, '--profiles', '-o', file], { encoding: 'utf8' });
  assert.equal(written.status, 0, written.stderr);
  const html = fs.readFileSync(file, 'utf8');
  const json = /<script type="application\/json" id="report-data">(.*?)<\/script>/s.exec(html)[1];
  return JSON.parse(json).analyses[0];
}

// Numbers as the report's page writes them: m/z and times to 4 decimals, intensities to 6
// digits, by C's rounding (ties to even, where JavaScript's rounds them up): each value must lie
// within half a unit of the last digit written.
function sameAsWritten(values, written, label, digits) {
  assert.equal(values.length, written.length, label);
  values.forEach((v, i) => {
    const unit = digits ? (v === 0 ? 0 : 10 ** (Math.floor(Math.log10(Math.abs(v))) - 5)) : 1e-4;
    assert.ok(Math.abs(v - written[i]) <= unit / 2 * (1 + 1e-9), `${label}[${i}]: ${v} is not ${written[i]}`);
  });
}
const sameDecimals = (values, written, label) => sameAsWritten(values, written, label, false);
const sameDigits = (values, written, label) => sameAsWritten(values, written, label, true);

test('the page feeds the report\'s views from typed arrays: progress per block, every view, profiles on demand', async () => {
  const folder = path.join(work, 'many.d');
  const want = nativeReport(folder);
  await page.evaluate(() => { delete window.pelidorLastVerdict; delete window.pelidorLastError; });
  await page.setInputFiles('#pick-file', path.join(folder, 'analysis.zel'));
  await page.waitForFunction(() => window.pelidorLastVerdict || window.pelidorLastError, null, { timeout: 60000 });
  assert.equal(await page.evaluate(() => window.pelidorLastError), undefined);

  // The bar moved per block of spectra while they were read, not only at the end.
  const steps = await page.evaluate(() => window.pelidorProgress);
  assert.ok(steps.filter((f) => f > 0 && f < 1).length >= 2, `progress: ${steps}`);
  assert.deepEqual([...steps].sort((p, q) => p - q), steps);
  assert.equal(steps[steps.length - 1], 1);

  const frame = page.frame({ url: 'about:srcdoc' });
  await frame.waitForFunction(() => document.body.dataset.spectra && document.querySelector('#chromatogram canvas'));
  // The columns and line spectra the views hold are the report's own, spectrum by spectrum.
  const got = await frame.evaluate(() => {
    const a = window.pelidorReport.report.analyses[0];
    return { rt: a.rt, level: a.level, tic: a.tic, bpi: a.bpi, bpmz: a.bpmz, precursor: a.precursor, levels: a.header.levels,
             name: a.header.name, lines: a.lines.map((l) => (l ? [Array.from(l[0]), Array.from(l[1])] : null)) };
  });
  assert.equal(got.rt.length, want.rt.length);
  assert.deepEqual(got.level, want.level);
  assert.deepEqual(got.levels, want.header.levels);
  // A file picked alone comes without its folder: the reader names it analysis.d.
  assert.equal(got.name, 'analysis.d');
  sameDecimals(got.rt, want.rt, 'rt');
  sameDecimals(got.precursor, want.precursor, 'precursor');
  sameDecimals(got.bpmz, want.bpmz, 'bpmz');
  sameDigits(got.tic, want.tic, 'tic');
  sameDigits(got.bpi, want.bpi, 'bpi');
  got.lines.forEach((l, i) => {
    if (!l) return assert.equal(want.lines[i], null);
    sameDecimals(l[0], want.lines[i][0], `line ${i + 1} m/z`);
    sameDigits(l[1], want.lines[i][1], `line ${i + 1}`);
  });

  // The stepper: the spectrum shown gets its profile from the worker (the report's downsampled
  // points), and so does the next one.
  for (const step of [0, 1]) {
    if (step) await frame.locator('#next').click();
    const shown = await frame.evaluate(() => window.pelidorReport.state.spectrum);
    await frame.waitForFunction((i) => window.pelidorReport.report.analyses[0].profiles[i] !== undefined &&
                                       window.pelidorReport.plots.spectrum.series.length === 3, shown);
    const profile = await frame.evaluate((i) => window.pelidorReport.report.analyses[0].profiles[i].map((v) => Array.from(v)), shown);
    sameDecimals(profile[0], want.profiles[shown][0], `profile of spectrum ${shown + 1} m/z`);
    sameDigits(profile[1], want.profiles[shown][1], `profile of spectrum ${shown + 1}`);
    assert.equal(await frame.textContent('#spectrum-note'), '');
  }
  // The MS/MS map and an extracted ion drawn from the lines the page holds.
  assert.equal(await frame.evaluate(() => window.pelidorReport.plots.map !== null), true);
  await frame.evaluate((mz) => window.pelidorReport.addTarget(String(mz)), want.bpmz[0]);
  assert.equal(await frame.evaluate(() => window.pelidorReport.plots.xic.series.length), 2);
  // The verdict, on the page and in the report's header.
  const verify = native('verify', folder, []);
  assert.equal(await page.textContent('#verdict'), (verify.out + verify.err).replace('many.d/', 'analysis.d/'));
  assert.equal(await frame.textContent('#integrity'), 'container intact');
  assert.match(await frame.evaluate(() => window.pelidorReport.report.analyses[0].header.integrity), /Result: +clean/);
});

// A drop as chromium makes it from a file manager's drag (the DevTools protocol's drag events
// with the folder's path), on a page of its own: playwright's record of the frames of a page
// that had a drop dispatched under it was seen to go wrong afterwards.
async function dropOnNewPage(folder) {
  const context = await browser.newContext();
  context.on('request', (request) => requests.push(request.url()));
  const dropPage = await context.newPage();
  dropPage.on('console', (message) => { if (message.type() === 'error') consoleErrors.push(message.text()); });
  await dropPage.goto(viewer);
  const box = await dropPage.locator('#drop').boundingBox();
  // Inside its border, clear of the pickers in it (a drop on a file input is the input's).
  const at = { x: box.x + 8, y: box.y + 8 };
  const cdp = await context.newCDPSession(dropPage);
  const data = { items: [], files: [folder], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
  return { page: dropPage, close: () => context.close() };
}

// What the page shows of the analysis of a .d folder, once it has read it.
async function shownFolder(shown) {
  await shown.waitForFunction(() => window.pelidorLastVerdict || window.pelidorLastError, null, { timeout: 60000 });
  const frame = shown.frame({ url: 'about:srcdoc' });
  await frame.waitForFunction(() => document.body.dataset.spectra);
  return { error: await shown.evaluate(() => window.pelidorLastError), status: await shown.textContent('#status-text'),
           verdict: await shown.textContent('#verdict'),
           name: await frame.evaluate(() => window.pelidorReport.report.analyses[0].header.name) };
}

// A .d folder as users give it: picked with the folder picker, or dragged from a file manager,
// with other files beside analysis.zel. The report is named after the folder.
test('the page shows an analysis given as its folder, picked or dropped', async () => {
  const folder = path.join(work, 'given.d');
  fs.rmSync(folder, { recursive: true, force: true });
  fs.mkdirSync(folder);
  fs.copyFileSync(path.join(work, 'zelgen.d', 'analysis.zel'), path.join(folder, 'analysis.zel'));
  for (const other of ['acquisition.log', 'method.txt']) fs.writeFileSync(path.join(folder, other), 'not the analysis\n');
  const count = JSON.parse(native('dump', folder, ['--no-arrays']).out).spectrum_count;
  const verify = native('verify', folder, []);
  const want = { error: undefined, status: `given.d: ${count} spectra.`, verdict: verify.out + verify.err, name: 'given.d' };

  await page.evaluate(() => { delete window.pelidorLastVerdict; delete window.pelidorLastError; });
  await page.setInputFiles('#pick-folder', folder);
  assert.deepEqual(await shownFolder(page), want, 'picked');

  const dropped = await dropOnNewPage(folder);
  try {
    assert.deepEqual(await shownFolder(dropped.page), want, 'dropped');
  } finally {
    await dropped.close();
  }
  // A folder with no analysis in it is named as such, not read as a file.
  fs.rmSync(path.join(folder, 'analysis.zel'));
  const empty = await dropOnNewPage(folder);
  try {
    await empty.page.waitForFunction(() => /No analysis\.zel/.test(document.getElementById('status-text').textContent));
  } finally {
    await empty.close();
  }
});

test('damaged and hostile files give a clear message, never a hung page', async () => {
  const damaged = path.join(work, 'damaged.d');
  fs.mkdirSync(damaged, { recursive: true });
  fs.writeFileSync(path.join(damaged, 'analysis.zel'), Buffer.from('no analysis here\n'.repeat(64)));
  for (const folder of [damaged, ...hostile]) {
    await page.evaluate(() => { delete window.pelidorLastVerdict; delete window.pelidorLastError; });
    await page.setInputFiles('#pick-file', path.join(folder, 'analysis.zel'));
    await page.waitForFunction(() => window.pelidorLastVerdict || window.pelidorLastError, null, { timeout: 60000 });
    const text = await page.textContent('#status-text');
    const failed = await page.evaluate(() => window.pelidorLastError !== undefined);
    if (folder === damaged) assert.ok(failed, 'a file that is no analysis is refused');
    if (failed) assert.ok(text.length > 20 && !/undefined|\[object/.test(text), `a message naming the fault: ${text}`);
  }
});

test('the page requested nothing but itself and the objects it made', () => {
  const foreign = requests.filter((url) => !url.startsWith('file://') && !url.startsWith('blob:') && !url.startsWith('data:') &&
                                           !url.startsWith('about:'));
  assert.deepEqual(foreign, []);
  assert.deepEqual(consoleErrors.filter((t) => !/Content Security Policy/.test(t) || /connect/.test(t)), []);
});
