// The viewer's worker: the package's reader (inlined above this), reading the File piece by
// piece through FileReaderSync. Posts the report's empty page, progress per block of spectra,
// the views' data as typed arrays and the verify verdict; or, as a second worker, serves the
// profiles of the spectra shown.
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

// The verdict of `pelidor verify` as the report's header says it: whether every block is good,
// and what the check found, in a line.
function integrityOf(verified) {
  const lines = (verified.out + verified.err).split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('File:'));
  return { intact: verified.status === 0 && lines.some((l) => /^Result:\s+clean$/.test(l)), integrity: lines.join('; ') };
}

// A worker of its own serves the profiles, one at a time as they are shown: its heap stays the
// size of one spectrum, where the first worker's has held the whole analysis' lines. It checks
// every block too, in steps, between which the profiles asked for are served.
let served = null;
async function serve(m) {
  if (m.file) {
    served = open(m.file, { name: m.name });
    return;
  }
  const analysis = await served;
  let peaks = null;
  try {
    peaks = analysis.profileToDraw(m.profile + 1);
  } catch (e) {
    peaks = null;  // a profile that cannot be read is drawn as none; the verdict names the damage
  }
  self.postMessage({ type: 'profile', index: m.profile, peaks }, peaks ? [peaks.mz.buffer, peaks.intensity.buffer] : []);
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
  if (event.data.serve) {
    try {
      await serve(event.data);
    } catch (e) {
      self.postMessage({ type: 'profile', index: event.data.profile, peaks: null });
    }
    return;
  }
  const { file, name, live } = event.data;
  const post = (m, transfer) => self.postMessage(m, transfer || []);
  if (event.data.verify) {
    try {
      const verified = await run(file, 'verify', [], { name });
      post({ type: 'verdict', text: verified.out + verified.err, ok: verified.status === 0, ...integrityOf(verified) });
    } catch (e) {
      post({ type: 'error', message: `${name}: ${e && e.message ? e.message : String(e)}` });
    }
    return;
  }
  try {
    // The page's frame first (the report's page with no spectrum yet), then the data as it is
    // read. The verdict comes after the views, from the worker serving profiles: checking every
    // block of a large file takes as long as reading its spectra, and this worker's memory, grown
    // to hold every line spectrum, is given back when the page ends it rather than carried
    // through the check.
    post({ type: 'progress', done: 0, total: 0, text: `Reading the spectra of ${name}…` });
    post({ type: 'page', html: await emptyReportPage(name, live) });
    const data = await reportData(file, {
      name,
      onProgress: (done, total) => post({ type: 'progress', done, total,
                                          text: `Reading the spectra of ${name}: ${done.toLocaleString('en-US')} of ${total.toLocaleString('en-US')}…` }),
    });
    const count = data.rt.length;
    const buffers = ['rt', 'level', 'tic', 'bpi', 'bpmz', 'precursor', 'lineStart', 'lineMz', 'lineIntensity'].map((k) => data[k].buffer);
    post({ type: 'data', data, count }, buffers);
  } catch (e) {
    post({ type: 'error', message: `${name}: ${e && e.message ? e.message : String(e)}` });
  }
};
