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
