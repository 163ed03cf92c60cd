// The JavaScript package in Node 20 against the native tool on the same files: dump() text byte
// for byte, spectrum arrays bit for bit, chromatograms and the verify verdict.
// Run by scripts/wasm-test (PELIDOR_CLI, PELIDOR_PACKAGE, PELIDOR_WORK set).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const cli = process.env.PELIDOR_CLI;
const work = process.env.PELIDOR_WORK;
const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const { dump, open, run } = await import(path.join(process.env.PELIDOR_PACKAGE, 'index.js'));

// Every analysis of the test data, and one zelgen analysis of profiles and many spectra.
const analyses = [
  'tests/data/golden/modern.d', 'tests/data/golden/nomethod.d', 'tests/data/golden/zerorun.d',
  'tests/data/golden/legacy', 'tests/data/hostile/deflate-bomb.d', 'tests/data/hostile/profile-amplification.d',
].map((p) => path.join(root, p)).concat([path.join(work, 'zelgen.d')]);

// The native tool run beside the folder, so that it prints the same relative path.
function native(command, folder, args) {
  const result = spawnSync(cli, [command, path.basename(folder), ...args], { cwd: path.dirname(folder), encoding: 'utf8',
                                                                              maxBuffer: 1 << 30 });
  return { status: result.status, out: result.stdout, err: result.stderr };
}

const blobOf = (folder) => fs.openAsBlob(path.join(folder, 'analysis.zel'));

for (const folder of analyses) {
  const name = path.basename(folder);
  test(`dump of ${name} is the native dump, byte for byte`, async () => {
    const blob = await blobOf(folder);
    for (const [options, args] of [[{}, []], [{ variables: true }, ['--variables']], [{ noArrays: true }, ['--no-arrays']]]) {
      const expected = native('dump', folder, [...args, '--threads', '1']);
      const text = await dump(blob, { name, ...options });
      assert.equal(text, expected.out, `options ${JSON.stringify(options)}`);
      const ran = await run(blob, 'dump', args, { name });
      assert.equal(ran.status, expected.status);
      assert.equal(ran.err, expected.err);
    }
  });

  test(`verify and chromatograms of ${name} are the native ones`, async () => {
    const blob = await blobOf(folder);
    const expectedVerify = native('verify', folder, []);
    const verified = await run(blob, 'verify', [], { name });
    assert.deepEqual(verified, expectedVerify);

    let analysis;
    try {
      analysis = await open(blob, { name });
    } catch (e) {
      // An analysis the tool cannot open: the same kind and message as its dump.
      const document = JSON.parse(native('dump', folder, ['--no-arrays']).out);
      assert.equal(e.kind, document.error.kind);
      assert.equal(e.message, document.error.message);
      return;
    }
    try {
      assert.equal(analysis.verify().ok, expectedVerify.status === 0);
      for (const kind of ['tic', 'bpc']) {
        const tsv = native('chromatogram', folder, [`--${kind}`]);
        if (tsv.status !== 0) {
          assert.throws(() => analysis.chromatogram(kind));
          continue;
        }
        const rows = tsv.out.trim().split('\n').slice(1).map((line) => line.split('\t').map(Number));
        const got = analysis.chromatogram(kind);
        assert.deepEqual(Array.from(got.scan), rows.map((r) => r[0]));
        assert.deepEqual(Array.from(got.retentionTime), rows.map((r) => r[1]));
        assert.deepEqual(Array.from(got.intensity), rows.map((r) => r[2]));
      }
      // Extracted ions: one trace per target, the native TSV's rows of that target, bit for bit.
      for (const args of [['--mz', '300', '--mz', '650.5', '--tol', '2000ppm'], ['--mz', '500', '--tol', '250Da', '--max', '--profile']]) {
        const tsv = native('xic', folder, args);
        if (tsv.status !== 0) {
          assert.throws(() => analysis.xic(args));
          continue;
        }
        const rows = tsv.out.trim().split('\n').slice(1).map((line) => line.split('\t'));
        const traces = analysis.xic(args);
        // A target no spectrum gives a value has no rows (an analysis without full scans).
        assert.ok(rows.every((r) => traces.some((t) => t.target === r[0])));
        assert.equal(traces.length, args.filter((a) => a === '--mz').length);
        for (const trace of traces) {
          const mine = rows.filter((r) => r[0] === trace.target);
          assert.ok(trace.retentionTime instanceof Float64Array && trace.intensity instanceof Float64Array);
          assert.deepEqual(Array.from(trace.scan), mine.map((r) => Number(r[1])));
          assert.deepEqual(Array.from(trace.retentionTime), mine.map((r) => Number(r[2])));
          assert.deepEqual(Array.from(trace.intensity), mine.map((r) => Number(r[3])));
        }
      }
      assert.throws(() => analysis.xic(['--mz', '300']), /tol/);
      assert.throws(() => analysis.xic(['--mz', '300', '--tol', '1ppm', '--format', 'tsv']), RangeError);
    } finally {
      analysis.close();
    }
  });
}

test('spectrum arrays and the index are the native dump\'s, bit for bit', async () => {
  for (const folder of analyses.filter((f) => !f.includes('hostile'))) {
    const expected = JSON.parse(native('dump', folder, []).out);
    const analysis = await open(await blobOf(folder), { name: path.basename(folder) });
    try {
      assert.equal(analysis.count, expected.spectrum_count);
      const index = analysis.spectrumIndex();
      const some = [0, 1, Math.floor(expected.spectrum_count / 2), expected.spectrum_count - 1];
      for (const i of new Set(some.filter((i) => i >= 0 && i < expected.spectrum_count))) {
        const spectrum = expected.spectra[i];
        assert.equal(index[i].retentionTime, spectrum.retention_time ?? NaN);
        // The MS level as users count it (1 for full scans), one more than dump's precursor stages.
        assert.equal(index[i].msLevel, spectrum.msms_level + 1);
        assert.deepEqual(Array.from(index[i].precursors), spectrum.precursors);
        for (const mode of ['line', 'profile']) {
          const arrays = analysis.spectrum(i + 1, mode);
          if (spectrum[mode] === null) {
            assert.equal(arrays, null);
            continue;
          }
          assert.ok(arrays.mz instanceof Float64Array);
          assert.deepEqual(Array.from(arrays.mz), spectrum[mode].mz);
          assert.deepEqual(Array.from(arrays.intensity), spectrum[mode].intensity);
        }
      }
      assert.throws(() => analysis.spectrum(0), RangeError);
      assert.throws(() => analysis.spectrum(analysis.count + 1), RangeError);
      assert.throws(() => analysis.spectrum(1, 'centroid'), RangeError);
    } finally {
      analysis.close();
    }
    assert.throws(() => analysis.spectrum(1), /closed/);
  }
});

test('a file that is no analysis is refused with the tool\'s message, and the module goes on', async () => {
  const cases = [
    ['empty', new Blob([])],
    ['text', new Blob(['not an analysis at all\n'.repeat(100)])],
    ['truncated', (await blobOf(analyses[0])).slice(0, 1000)],
  ];
  for (const [label, blob] of cases) {
    const folder = path.join(work, `refused-${label}.d`);
    fs.mkdirSync(folder, { recursive: true });
    fs.writeFileSync(path.join(folder, 'analysis.zel'), Buffer.from(await blob.arrayBuffer()));
    const expected = native('dump', folder, []);
    assert.equal(await dump(blob, { name: path.basename(folder) }), expected.out, label);
    await assert.rejects(open(blob, { name: path.basename(folder) }), (e) => typeof e.kind === 'number' && e.message.length > 0);
  }
  // Still usable afterwards.
  const again = await open(await blobOf(analyses[0]), { name: 'modern.d' });
  assert.equal(again.count, 6);
  again.close();
});

test('in Node a path is read where it lies, and its folder names the analysis', async () => {
  const folder = analyses[0];
  assert.equal(await dump(path.join(folder, 'analysis.zel')), native('dump', folder, ['--threads', '1']).out);
  await assert.rejects(open(42), TypeError);
});
