// The viewer's part of the report's page in its frame. The page starts with an analysis of no
// spectrum; the viewer hands it what its worker read (typed arrays, moved rather than copied as
// text: a report of thousands of spectra held as JSON text, parsed and copied, took the tab to
// several hundred megabytes), the profiles one by one as spectra are shown, and the container's
// verdict once every block is checked.
'use strict';
(() => {
  const view = window.pelidorReport;
  const a = view.report.analyses[0];
  const tell = (message) => window.parent.postMessage(message, '*');
  const asked = new Set();

  function fill(d) {
    Object.assign(a.header, d.header, { state: 'being checked' });
    for (const key of ['rt', 'level', 'tic', 'bpi', 'bpmz', 'precursor']) a[key] = Array.from(d[key]);
    const n = a.rt.length;
    a.lines = new Array(n);
    for (let i = 0; i < n; i++) {
      const from = d.lineStart[i], to = d.lineStart[i + 1];
      a.lines[i] = to > from ? [d.lineMz.subarray(from, to), d.lineIntensity.subarray(from, to)] : null;
    }
    // Profiles come as each spectrum is shown (report.js calls fetchProfile for one it lacks).
    a.profiles = [];
    a.fetchProfile = (index) => {
      if (asked.has(index)) return;
      asked.add(index);
      tell({ type: 'profile', index });
    };
    view.grow();
    // As the report starts: on the full scan with the most ions.
    let start = -1;
    for (let i = 0; i < n; i++) if (a.level[i] === view.state.level && (start < 0 || a.tic[i] > a.tic[start])) start = i;
    if (start >= 0) view.showSpectrum(start);
    document.body.dataset.spectra = String(n);
  }

  window.addEventListener('message', (event) => {
    if (event.source !== window.parent) return;
    const m = event.data;
    if (m.type === 'data') {
      fill(m.data);
    } else if (m.type === 'profile') {
      a.profiles[m.index] = m.peaks ? [m.peaks.mz, m.peaks.intensity] : null;
      if (view.state.spectrum === m.index) view.showSpectrum(m.index);
    } else if (m.type === 'integrity') {
      Object.assign(a.header, { state: undefined, intact: m.intact, integrity: m.text });
      view.grow();
    }
  });
  tell({ type: 'ready' });
})();
