// The viewer's worker: the package's reader (inlined above this), reading the File piece by
// piece through FileReaderSync. Posts progress, the verify verdict and the report page.
// A question asked by a program driving the page (its tests): {id, op, file, name, ...}.
async function answer(m) {
  switch (m.op) {
    case 'dump': return dump(m.file, { name: m.name, ...m.options });
    case 'run': return run(m.file, m.command, m.args, { name: m.name });
    case 'spectra': {
      const analysis = await open(m.file, { name: m.name });
      try {
        return { count: analysis.count, spectra: m.indices.map((i) => ({ line: analysis.spectrum(i, 'line'), profile: analysis.spectrum(i, 'profile') })),
                 tic: analysis.chromatogram('tic'), bpc: analysis.chromatogram('bpc'), verify: analysis.verify() };
      } finally {
        analysis.close();
      }
    }
    default: throw new Error(`unknown question ${m.op}`);
  }
}

self.onmessage = async (event) => {
  if (event.data.op) {
    try {
      self.postMessage({ id: event.data.id, result: await answer(event.data) });
    } catch (e) {
      self.postMessage({ id: event.data.id, error: e && e.message ? e.message : String(e), kind: e && e.kind });
    }
    return;
  }
  const { file, name } = event.data;
  const post = (m) => self.postMessage(m);
  try {
    // The views first, the verdict after them: checking every block of a large file takes as
    // long as drawing it, and the report's header already says whether the checksums hold.
    post({ type: 'progress', done: 0, total: 3, text: `Reading the spectra of ${name}…` });
    const analysis = await open(file, { name });
    const count = analysis.count;
    analysis.close();
    // Profiles (downsampled to 2,000 points each) only for small files: 5,000 of them made a
    // page of hundreds of megabytes of text, which took the tab past 3 GB.
    const html = await report(file, { name, profiles: file.size < 32 * 1048576 });
    post({ type: 'progress', done: 2, total: 3, text: 'Drawing…' });
    post({ type: 'report', html, count });
    post({ type: 'progress', done: 2, total: 3, text: `${name}: ${count} spectra; checking every block…` });
    const verified = await run(file, 'verify', [], { name });
    post({ type: 'verdict', text: verified.out + verified.err, ok: verified.status === 0 });
  } catch (e) {
    post({ type: 'error', message: `${name}: ${e && e.message ? e.message : String(e)}` });
  }
};
