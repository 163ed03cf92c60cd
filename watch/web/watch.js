// The live part of the page of `pelidor watch`: the report's views (window.pelidorReport) show an
// analysis that starts with no spectrum; this script takes the spectra the server sends as they
// land, appends them to that analysis and lets the views grow, and shows how the acquisition goes.
// Events from /events: "header" once, "spectra" ({first, rt, level, tic, bpi, bpmz, precursor,
// lines}: the spectra from number first + 1 on) and "health" (state, rate, alerts).
'use strict';
(() => {
  const view = window.pelidorReport;
  const a = view.report.analyses[0];
  const $ = (id) => document.getElementById(id);
  const COLUMNS = ['rt', 'level', 'tic', 'bpi', 'bpmz', 'precursor', 'lines'];

  const panel = document.createElement('section');
  panel.id = 'live';
  panel.innerHTML = `<div class="bar"><h2>Acquisition</h2>
    <span id="live-connection" class="badge"></span>
    <span id="live-count" class="figure"></span><span id="live-rate" class="figure"></span><span id="live-since" class="figure"></span>
    <label class="hint"><input type="checkbox" id="live-follow" checked> show the newest spectrum</label></div>
    <ul id="live-alerts"></ul>`;
  document.querySelector('main').prepend(panel);

  // What tests and the latency benchmark read: when each spectrum reached the page (ms since
  // the epoch), the last health, and whether the stream is open.
  const live = { analysis: a, arrivals: [], health: null, connected: false, events: 0 };
  window.pelidorWatch = live;

  let follow = true;        // show the newest spectrum until the user picks another
  let shownByUs = -1;
  let renderTimer = 0;
  let healthAt = 0;

  $('live-follow').addEventListener('change', (e) => {
    follow = e.target.checked;
    shownByUs = view.state.spectrum;  // what is shown now was the user's pick, not a new one
    render();
  });

  function append(chunk) {
    const have = a.rt.length;
    if (chunk.first > have) return false;  // a gap: the stream must start again from what we hold
    const skip = have - chunk.first;       // spectra sent again after a reconnection
    const now = Date.now();
    for (let i = skip; i < chunk.rt.length; i++) {
      for (const key of COLUMNS) a[key].push(chunk[key][i]);
      const level = chunk.level[i];
      a.header.levels[level] = (a.header.levels[level] || 0) + 1;
      live.arrivals.push(now);
    }
    return true;
  }

  function showHealth() {
    const h = live.health;
    if (!h) return;
    $('live-count').textContent = `${a.rt.length.toLocaleString('en-US')} spectra`;
    $('live-rate').textContent = `${h.perMinute.toLocaleString('en-US')} spectra/min`;
    const since = h.sinceLast == null ? null : h.sinceLast + (Date.now() - healthAt) / 1000;
    $('live-since').textContent = h.finished ? 'acquisition finished' : `last spectrum ${since.toFixed(0)} s ago`;
    const list = $('live-alerts');
    list.textContent = '';
    for (const alert of h.alerts) {
      const item = document.createElement('li');
      item.className = `alert ${alert.kind}`;
      item.dataset.kind = alert.kind;
      item.textContent = alert.text;
      list.append(item);
    }
  }

  function render() {
    renderTimer = 0;
    const h = live.health;
    if (h) {
      a.header.state = h.finished ? undefined : 'being written';
      a.header.intact = h.state === 'intact';
      a.header.integrity = h.integrity;
    }
    // A spectrum shown that we did not show was picked by the user: stop following.
    if (view.state.spectrum !== shownByUs && view.state.spectrum >= 0 && shownByUs >= 0) {
      follow = false;
      $('live-follow').checked = false;
    }
    view.grow();
    if (follow && a.rt.length && view.state.spectrum !== a.rt.length - 1) view.showSpectrum(a.rt.length - 1);
    shownByUs = view.state.spectrum;
    showHealth();
    document.body.dataset.spectra = String(a.rt.length);
  }
  const scheduleRender = () => { if (!renderTimer) renderTimer = setTimeout(render, 30); };

  function setConnection(connected, text) {
    live.connected = connected;
    const badge = $('live-connection');
    badge.textContent = text;
    badge.className = 'badge ' + (connected ? 'good' : 'bad');
  }

  let source = null;
  function connect() {
    // After a refusal the stream is opened anew; it says how many spectra the page holds.
    source = new EventSource(`events?from=${a.rt.length}`);
    source.addEventListener('open', () => setConnection(true, 'connected'));
    source.addEventListener('error', () => {
      if (source.readyState === EventSource.CLOSED) {
        setConnection(false, 'refused: trying again');
        setTimeout(connect, 5000);
      } else {
        setConnection(false, 'reconnecting');
      }
    });
    source.addEventListener('spectra', (e) => {
      live.events++;
      if (!append(JSON.parse(e.data))) {
        source.close();
        connect();
        return;
      }
      scheduleRender();
    });
    source.addEventListener('health', (e) => {
      live.health = JSON.parse(e.data);
      healthAt = Date.now();
      scheduleRender();
    });
  }
  setConnection(false, 'connecting');
  connect();
  setInterval(showHealth, 1000);
})();
