// The viewer's page: hands the picked file to the reader in a Web Worker (the page stays
// responsive while it reads) and shows what it returns: the page `pelidor report` writes, and
// the verdict of `pelidor verify`. The worker's code is inline, so that the page works opened
// from a file as well as from any static server.
(function () {
  'use strict';
  const statusText = document.getElementById('status-text');
  const status = document.getElementById('status');
  const progress = document.getElementById('progress');
  const verdict = document.getElementById('verdict');
  const frame = document.getElementById('report');
  const workerUrl = URL.createObjectURL(new Blob([document.getElementById('worker-source').textContent],
                                                 { type: 'text/javascript' }));
  let worker = null;
  let timer = null;

  function say(text, isError) {
    statusText.textContent = text;
    status.classList.toggle('error', !!isError);
  }

  function finish() {
    if (timer) clearTimeout(timer);
    timer = null;
    progress.hidden = true;
    if (worker) worker.terminate();
    worker = null;
  }

  // A file named analysis.zel inside the picked or dropped files, with its folder's name.
  function analysisOf(files) {
    for (const file of files) {
      const relative = file.webkitRelativePath || file.relativePath || '';
      if (file.name === 'analysis.zel') {
        const parts = relative.split('/');
        return { file, name: parts.length >= 2 ? parts[parts.length - 2] : 'analysis.d' };
      }
    }
    if (files.length === 1) return { file: files[0], name: files[0].name.replace(/\.zel$/i, '') + '.d' };
    return null;
  }

  function show(files) {
    const found = analysisOf(files);
    if (!found) return say('No analysis.zel among the files given: drop the analysis folder or its analysis.zel.', true);
    finish();
    verdict.hidden = true;
    frame.hidden = true;
    progress.hidden = false;
    progress.removeAttribute('value');
    say(`Reading ${found.name} (${(found.file.size / 1048576).toFixed(1)} MB)…`);
    let count = 0;
    worker = new Worker(workerUrl);
    worker.onmessage = (event) => {
      const m = event.data;
      if (m.type === 'progress') {
        progress.max = m.total;
        progress.value = m.done;
        say(m.text);
      } else if (m.type === 'verdict') {
        verdict.hidden = false;
        verdict.textContent = m.text;
        say(`${found.name}: ${count} spectra.`);
        window.pelidorLastVerdict = m;
        finish();
      } else if (m.type === 'report') {
        frame.hidden = false;
        frame.srcdoc = m.html;
        count = m.count;
        window.pelidorLastReport = { count: m.count };  // not the page text: the frame holds it
      } else if (m.type === 'error') {
        say(m.message, true);
        window.pelidorLastError = m.message;
        finish();
      }
    };
    worker.onerror = (event) => {
      say(`The reader stopped: ${event.message || 'an error in the worker'}`, true);
      window.pelidorLastError = event.message || 'worker error';
      finish();
    };
    worker.postMessage({ file: found.file, name: found.name });
  }

  document.getElementById('pick-file').addEventListener('change', (e) => show(Array.from(e.target.files)));
  document.getElementById('pick-folder').addEventListener('change', (e) => show(Array.from(e.target.files)));
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const files = [];
    // A dropped folder comes as an entry to walk; a dropped file as itself.
    const entries = Array.from(e.dataTransfer.items || []).map((item) => item.webkitGetAsEntry && item.webkitGetAsEntry());
    for (const entry of entries) {
      if (entry && entry.isDirectory) {
        const children = await new Promise((resolve) => entry.createReader().readEntries(resolve, () => resolve([])));
        for (const child of children) {
          if (child.isFile && child.name === 'analysis.zel') {
            const file = await new Promise((resolve, reject) => child.file(resolve, reject));
            Object.defineProperty(file, 'relativePath', { value: `${entry.name}/analysis.zel` });
            files.push(file);
          }
        }
      }
    }
    if (files.length === 0) files.push(...Array.from(e.dataTransfer.files));
    show(files);
  });
  // For programs driving the page: asks the reader in a worker of its own, as the page's views
  // do, and resolves with its answer.
  window.pelidorAsk = (question) => new Promise((resolve, reject) => {
    const asked = new Worker(workerUrl);
    asked.onmessage = (event) => {
      asked.terminate();
      if ('error' in event.data) reject(new Error(event.data.error));
      else resolve(event.data.result);
    };
    asked.onerror = (event) => { asked.terminate(); reject(new Error(event.message || 'worker error')); };
    asked.postMessage({ id: 1, ...question });
  });
})();
