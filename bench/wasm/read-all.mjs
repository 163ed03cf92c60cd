// Reads every spectrum of an analysis through the wasm reader in Node, the paths users take:
// the package's spectrum() call per spectrum (profile and line arrays as Float64Arrays), and
// the tool's own chromatogram command run in wasm on one thread. Prints seconds per pass.
// Usage: node read-all.mjs <package dir> <analysis folder> api|command
import path from 'node:path';

const [packageDir, folder, what] = process.argv.slice(2);
const { open, run } = await import(path.join(path.resolve(packageDir), 'index.js'));
const file = path.join(folder, 'analysis.zel');
const start = process.hrtime.bigint();
let points = 0;
if (what === 'api') {
  const analysis = await open(file);
  for (let i = 1; i <= analysis.count; ++i) {
    for (const mode of ['profile', 'line']) {
      const arrays = analysis.spectrum(i, mode);
      if (arrays) points += arrays.mz.length;
    }
  }
  analysis.close();
} else {
  const result = await run(file, 'chromatogram', ['--profile', '--threads', '1']);
  if (result.status !== 0) throw new Error(result.err);
  points = result.out.length;
}
const seconds = Number(process.hrtime.bigint() - start) / 1e9;
console.log(`${seconds.toFixed(3)} ${points}`);
