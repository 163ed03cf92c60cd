// The viewer's page: hands the picked file to the reader in a Web Worker (the page stays
// responsive while it reads) and shows what it returns: the views of `pelidor report`'s page,
// fed with typed arrays rather than a page of text, and the verdict of `pelidor verify`. The worker's code is inline, so that the page works opened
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
  const feed = document.getElementById('feed-source').textContent;
  let worker = null;
  let profiles = null;  // the worker serving the profiles of the analysis shown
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

  // The frame shows the report's page; it tells when it is ready for the data and asks for the
  // profiles as it shows spectra. What is handed to it is moved, not kept here.
  let frameReady = false;
  let waiting = [];  // messages for the frame before it is ready
  let analysisFile = null;
  const toFrame = (message, transfer) => {
    if (frameReady) frame.contentWindow.postMessage(message, '*', transfer || []);
    else waiting.push([message, transfer]);
  };
  window.addEventListener('message', (event) => {
    if (event.source !== frame.contentWindow || !event.data) return;
    if (event.data.type === 'ready') {
      frameReady = true;
      for (const [message, transfer] of waiting) frame.contentWindow.postMessage(message, '*', transfer || []);
      waiting = [];
    } else if (event.data.type === 'profile' && Number.isInteger(event.data.index)) {
      servingWorker().postMessage({ serve: true, profile: event.data.index });
    }
  });

  // The worker that serves the profiles of the spectra shown, and checks every block meanwhile:
  // the check goes in steps, so a profile asked for is served between two of them. Other
  // messages than profiles (the verdict) go to the analysis shown.
  let fromServing = null;  // {message, error} handlers of the analysis shown
  function servingWorker() {
    if (!profiles) {
      profiles = new Worker(workerUrl);
      profiles.onerror = (e) => { if (fromServing) fromServing.error(e); };
      profiles.onmessage = (e) => {
        if (e.data.type !== 'profile') {
          if (fromServing) fromServing.message(e);
          return;
        }
        const peaks = e.data.peaks;
        toFrame({ type: 'profile', index: e.data.index, peaks }, peaks ? [peaks.mz.buffer, peaks.intensity.buffer] : []);
      };
      profiles.postMessage({ serve: true, file: analysisFile.file, name: analysisFile.name });
    }
    return profiles;
  }

  function show(files) {
    const found = analysisOf(files);
    if (!found) return say('No analysis.zel among the files given: drop the analysis folder or its analysis.zel.', true);
    finish();
    if (profiles) profiles.terminate();
    profiles = null;
    fromServing = null;
    analysisFile = found;
    frameReady = false;
    waiting = [];
    verdict.hidden = true;
    frame.hidden = true;
    frame.removeAttribute('srcdoc');
    progress.hidden = false;
    progress.removeAttribute('value');
    say(`Reading ${found.name} (${(found.file.size / 1048576).toFixed(1)} MB)…`);
    window.pelidorProgress = [];
    let count = 0;
    const onMessage = (event) => {
      const m = event.data;
      if (m.type === 'progress') {
        if (m.total > 0) {
          progress.max = m.total;
          progress.value = m.done;
          window.pelidorProgress.push(m.done / m.total);
        } else {
          progress.removeAttribute('value');
        }
        say(m.text);
      } else if (m.type === 'page') {
        frame.hidden = false;
        frame.srcdoc = m.html;
      } else if (m.type === 'data') {
        count = m.count;
        const d = m.data;
        toFrame(m, ['rt', 'level', 'tic', 'bpi', 'bpmz', 'precursor', 'lineStart', 'lineMz', 'lineIntensity'].map((k) => d[k].buffer));
        window.pelidorLastReport = { count };
        // The reader's memory goes with its worker; the one serving profiles checks every block.
        worker.terminate();
        worker = null;
        progress.removeAttribute('value');
        say(`${found.name}: ${count} spectra; checking every block…`);
        fromServing = { message: onMessage, error: onError };
        servingWorker().postMessage({ verify: true, file: found.file, name: found.name });
      } else if (m.type === 'verdict') {
        verdict.hidden = false;
        verdict.textContent = m.text;
        toFrame({ type: 'integrity', intact: m.intact, text: m.text.trim() ? m.integrity : 'cannot be checked' });
        say(`${found.name}: ${count} spectra.`);
        window.pelidorLastVerdict = m;
        finish();
      } else if (m.type === 'error') {
        say(m.message, true);
        frame.hidden = true;
        window.pelidorLastError = m.message;
        finish();
      }
    };
    const onError = (event) => {
      say(`The reader stopped: ${event.message || 'an error in the worker'}`, true);
      window.pelidorLastError = event.message || 'worker error';
      finish();
    };
    worker = new Worker(workerUrl);
    worker.onmessage = onMessage;
    worker.onerror = onError;
    worker.postMessage({ file: found.file, name: found.name, live: `<script>${feed}</` + 'script>' });
  }

  document.getElementById('pick-file').addEventListener('change', (e) => show(Array.from(e.target.files)));
  document.getElementById('pick-folder').addEventListener('change', (e) => show(Array.from(e.target.files)));
  const drop = document.getElementById('drop');
  drop.addEventListener('dragover', (e) => { e.preventDefault(); drop.classList.add('over'); });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  // The analysis.zel inside a dropped folder, named by that folder; null when it holds none.
  // Chromium reads a dropped folder through its handle: a page opened from a file may not read
  // the folder's entries (they fail with an EncodingError there). Other browsers give entries.
  async function analysisInFolder(handle, entry) {
    let file = null;
    let name = null;
    try {
      if (handle && handle.kind === 'directory') {
        name = handle.name;
        file = await (await handle.getFileHandle('analysis.zel')).getFile();
      } else if (entry && entry.isDirectory) {
        name = entry.name;
        const child = await new Promise((resolve, reject) => entry.getFile('analysis.zel', {}, resolve, reject));
        file = await new Promise((resolve, reject) => child.file(resolve, reject));
      }
    } catch (e) {
      return null;  // no analysis.zel in it
    }
    if (file) Object.defineProperty(file, 'relativePath', { value: `${name}/analysis.zel` });
    return file;
  }
  drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    // Everything is taken from the drop while its event lasts: its items are gone after it.
    const items = Array.from(e.dataTransfer.items || []);
    const handles = items.map((item) => (item.getAsFileSystemHandle ? item.getAsFileSystemHandle().catch(() => null) : null));
    const entries = items.map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
    const dropped = Array.from(e.dataTransfer.files);
    const files = [];
    let folders = 0;
    for (let i = 0; i < items.length; i++) {
      const handle = await handles[i];
      const isFolder = (handle && handle.kind === 'directory') || (!handle && entries[i] && entries[i].isDirectory);
      if (!isFolder) continue;
      folders++;
      const file = await analysisInFolder(handle, entries[i]);
      if (file) files.push(file);
    }
    // Files dropped as themselves; a folder without an analysis.zel is not read as one.
    show(files.length > 0 || folders > 0 ? files : dropped);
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
