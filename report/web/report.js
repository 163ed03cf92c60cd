// Turns the data of the page into its header and charts. The data is one JSON document (the
// element #report-data): per analysis a header and parallel columns, entry i describing the
// spectrum numbered i + 1, plus its line spectrum and, when written with --profiles, its profile.
// Extracted ion chromatograms are computed here from the line spectra the page already holds, so
// they cost the page no data of its own.
'use strict';
(() => {
  const report = JSON.parse(document.getElementById('report-data').textContent);
  const $ = (id) => document.getElementById(id);
  const LEVEL_COLOURS = ['#1f6fb2', '#d2691e', '#2e8b57', '#8e44ad', '#b8860b'];
  const levelColour = (level) => LEVEL_COLOURS[(level - 1) % LEVEL_COLOURS.length];
  const TRACES = { tic: 'TIC', bpi: 'Base peak' };

  const XIC_COLOURS = ['#c0392b', '#16a085', '#8e44ad', '#d35400', '#2c3e50', '#27ae60', '#b8860b', '#e84393'];

  // xic.targets: the extracted ions asked for, each { mz, tolerance, unit, halfWidth, colour }.
  const state = { analysis: null, level: 1, trace: 'tic', spectrum: -1, xic: { targets: [], mode: 'sum' } };
  const plots = { chromatogram: null, xic: null, spectrum: null, map: null };
  let chromatogramOrder = [];  // spectrum indices of the shown chromatogram, by retention time
  let mapOrder = [];           // spectrum indices of the MS/MS map, by retention time

  // ---- numbers as people read them
  const fixed = (v, digits) => (v == null ? '–' : v.toFixed(digits));
  const intensity = (v) => {
    if (v == null) return '–';
    const a = Math.abs(v);
    return a >= 1e6 || (a > 0 && a < 0.01) ? v.toExponential(3) : v.toLocaleString('en-US', { maximumFractionDigits: 2 });
  };
  const axisIntensity = (u, values) => values.map((v) => {
    const a = Math.abs(v);
    return a >= 1e6 ? v.toExponential(1) : a >= 1e3 ? (v / 1e3) + 'k' : String(v);
  });
  const count = (n) => n.toLocaleString('en-US');

  // ---- shared chart behaviour
  function chartWidth(element) { return Math.max(element.clientWidth, 320); }

  // The chromatogram and the extracted ions share their time axis: a zoom or pan by wheel or
  // Shift+drag moves both (uPlot's cursor sync already carries dragged zooms and resets).
  function setX(u, range) {
    const shared = u === plots.chromatogram || u === plots.xic;
    for (const p of shared ? [plots.chromatogram, plots.xic] : [u]) if (p) p.setScale('x', { ...range });
  }

  // Wheel zooms the x axis around the pointer, Shift+wheel or a sideways wheel pans; Shift+drag
  // pans. A plain drag still selects a range to zoom into, double-click resets.
  function wheelZoomAndPan() {
    return { hooks: { ready: [(u) => {
      const over = u.over;
      over.addEventListener('wheel', (e) => {
        e.preventDefault();
        const { min, max } = u.scales.x;
        const range = max - min;
        if (e.shiftKey || Math.abs(e.deltaX) > Math.abs(e.deltaY)) {
          const shift = range * 0.1 * Math.sign(e.deltaX || e.deltaY);
          setX(u, { min: min + shift, max: max + shift });
          return;
        }
        const at = u.posToVal(e.clientX - over.getBoundingClientRect().left, 'x');
        const factor = e.deltaY < 0 ? 0.8 : 1.25;
        setX(u, { min: at - (at - min) * factor, max: at + (max - at) * factor });
      }, { passive: false });
      over.addEventListener('mousedown', (e) => {
        if (!e.shiftKey) return;
        e.stopImmediatePropagation();
        e.preventDefault();
        const startX = e.clientX;
        const { min, max } = u.scales.x;
        const perPixel = (max - min) / over.clientWidth;
        const move = (m) => {
          const shift = (m.clientX - startX) * perPixel;
          setX(u, { min: min - shift, max: max - shift });
        };
        const up = () => {
          document.removeEventListener('mousemove', move);
          document.removeEventListener('mouseup', up);
        };
        document.addEventListener('mousemove', move);
        document.addEventListener('mouseup', up);
      }, true);
    }] } };
  }

  // Calls fnClick(event) for a click that was not the end of a drag (a zoom or a pan).
  function onPlainClick(u, fnClick) {
    let downX = 0, downY = 0;
    u.over.addEventListener('mousedown', (e) => { downX = e.clientX; downY = e.clientY; }, true);
    u.over.addEventListener('click', (e) => {
      if (Math.abs(e.clientX - downX) < 4 && Math.abs(e.clientY - downY) < 4) fnClick(e);
    });
  }

  const fromZero = (u, min, max) => [0, max > 0 ? max * 1.06 : 1];
  // A little room at both ends, so that the first and last points can be pointed at.
  const padded = (u, min, max) => {
    const pad = (max - min) * 0.015 || 1;
    return [min - pad, max + pad];
  };

  // A vertical line across the plot at x, with a label at its top.
  function markX(u, x, colour, label) {
    if (x == null || x < u.scales.x.min || x > u.scales.x.max) return;
    const ctx = u.ctx;
    const px = Math.round(u.valToPos(x, 'x', true)) + 0.5;
    ctx.save();
    ctx.strokeStyle = colour;
    ctx.setLineDash([5 * devicePixelRatio, 4 * devicePixelRatio]);
    ctx.lineWidth = devicePixelRatio;
    ctx.beginPath();
    ctx.moveTo(px, u.bbox.top);
    ctx.lineTo(px, u.bbox.top + u.bbox.height);
    ctx.stroke();
    if (label) {
      ctx.fillStyle = colour;
      ctx.font = `${11 * devicePixelRatio}px system-ui, sans-serif`;
      const width = ctx.measureText(label).width;
      const left = px + 4 * devicePixelRatio + width > u.bbox.left + u.bbox.width ? px - 4 * devicePixelRatio - width : px + 4 * devicePixelRatio;
      ctx.fillText(label, left, u.bbox.top + 12 * devicePixelRatio);
    }
    ctx.restore();
  }

  // Line spectra are drawn as sticks from the axis up to each peak.
  function sticks(u, seriesIndex, first, last) {
    const path = new Path2D();
    const xs = u.data[0], ys = u.data[seriesIndex];
    const base = Math.round(u.valToPos(0, 'y', true));
    for (let i = first; i <= last; i++) {
      if (ys[i] == null) continue;
      const px = Math.round(u.valToPos(xs[i], 'x', true)) + 0.5;
      path.moveTo(px, base);
      path.lineTo(px, Math.round(u.valToPos(ys[i], 'y', true)));
    }
    return { stroke: path, fill: null, clip: null, band: null, gaps: null, flags: 0 };
  }

  function replacePlot(name, options, data, element) {
    if (plots[name]) plots[name].destroy();
    plots[name] = null;
    element.textContent = '';
    if (!data || data[0].length === 0) return null;
    plots[name] = new uPlot({ width: chartWidth(element), ...options }, data, element);
    return plots[name];
  }

  // ---- header
  function showHeader(a) {
    const h = a.header;
    $('analysis-name').textContent = h.name;
    const badge = $('integrity');
    // A live page names the container's state itself while the acquisition writes it.
    badge.textContent = h.state || (h.intact ? 'container intact' : 'container damaged');
    badge.className = 'badge ' + (h.state ? 'live' : h.intact ? 'good' : 'bad');
    const levels = Object.entries(h.levels).map(([level, n]) => `MS${level}: ${count(n)}`).join(' · ');
    let rtRange = '–';
    if (a.rt.length) {
      let low = Infinity, high = -Infinity;
      for (const t of a.rt) { low = Math.min(low, t); high = Math.max(high, t); }
      rtRange = `${fixed(low, 2)} s to ${fixed(high, 2)} s (${fixed(low / 60, 2)} to ${fixed(high / 60, 2)} min)`;
    }
    const fields = [
      ['Operator', h.operator], ['Sample', h.sample], ['Method', h.method], ['Acquired', h.acquired],
      ['Spectra', `${count(a.rt.length)}${levels ? ' (' + levels + ')' : ''}`], ['Retention time', rtRange],
      ['Container', h.integrity, 'wide'],
    ];
    const list = $('fields');
    list.textContent = '';
    for (const [label, value, wide] of fields) {
      const row = document.createElement('div');
      if (wide) row.className = wide;
      const dt = document.createElement('dt');
      const dd = document.createElement('dd');
      dt.textContent = label;
      dd.textContent = value || '–';
      row.append(dt, dd);
      list.append(row);
    }
  }

  // ---- chromatogram
  function byRetentionTime(a, indices) {
    return indices.sort((i, j) => a.rt[i] - a.rt[j] || i - j);
  }

  function showLevelChoices(a) {
    const box = $('levels');
    box.textContent = '';
    for (const level of Object.keys(a.header.levels).map(Number)) {
      const button = document.createElement('button');
      button.type = 'button';
      button.dataset.level = level;
      button.textContent = `MS${level}`;
      button.addEventListener('click', () => { state.level = level; showChromatogram(); });
      box.append(button);
    }
  }

  // With keep, a chart already drawn takes the new points and keeps its zoom (a page that grows).
  function showChromatogram(keep) {
    const a = state.analysis;
    for (const b of $('levels').children) b.classList.toggle('on', Number(b.dataset.level) === state.level);
    for (const b of $('traces').children) b.classList.toggle('on', b.dataset.trace === state.trace);
    chromatogramOrder = byRetentionTime(a, a.level.map((l, i) => (l === state.level ? i : -1)).filter((i) => i >= 0));
    const values = a[state.trace];
    const data = [chromatogramOrder.map((i) => a.rt[i]), chromatogramOrder.map((i) => values[i])];
    const colour = levelColour(state.level);
    if (keep && plots.chromatogram && data[0].length) {
      plots.chromatogram.setData(data);
      // The extracted ions grow with it; with none there is nothing to redraw.
      if (state.xic.targets.length) showXic();
      return;
    }
    let firstDraw = true;
    const u = replacePlot('chromatogram', {
      height: 260,
      scales: { x: { time: false, range: padded }, y: { range: fromZero } },
      // Shared with the extracted ions: the pointer, a dragged zoom and its reset show on both.
      cursor: { drag: { x: true, y: false }, sync: { key: 'retention-time' } },
      axes: [{ label: 'retention time (s)' }, { label: 'intensity', size: 64, values: axisIntensity }],
      series: [
        { label: 'RT', value: (u, v, s, i) => (i == null ? '–' : `${fixed(v, 2)} s, spectrum ${chromatogramOrder[i] + 1}`) },
        { label: `MS${state.level} ${TRACES[state.trace]}`, stroke: colour, fill: colour + '1f', width: 1.25,
          value: (u, v) => intensity(v), points: { show: false } },
      ],
      hooks: { draw: [(u) => {
        const i = state.spectrum;
        if (i >= 0 && a.level[i] === state.level) markX(u, a.rt[i], '#444', `#${i + 1}`);
        if (firstDraw) { firstDraw = false; performance.mark('pelidor-chromatogram-drawn'); }
      }] },
      plugins: [wheelZoomAndPan()],
    }, data, $('chromatogram'));
    if (u) onPlainClick(u, () => { if (u.cursor.idx != null) showSpectrum(chromatogramOrder[u.cursor.idx]); });
    showXic();
  }

  // ---- extracted ions
  // A target as typed: m/z a positive number, the tolerance a positive number with its unit,
  // ppm of the m/z or Da (as the xic command takes them). Returns { target } or { error } naming
  // the value that cannot be used.
  function parseTarget(mzText, toleranceText) {
    const mzTyped = mzText.trim();
    if (!mzTyped) return { error: 'Type an m/z, or click a peak of the spectrum.' };
    const number = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;
    if (!number.test(mzTyped)) return { error: `m/z '${mzTyped}' is not a number.` };
    const mz = Number(mzTyped);
    if (!(mz > 0) || !Number.isFinite(mz)) return { error: `m/z '${mzTyped}' is not positive.` };
    const tolTyped = toleranceText.trim();
    const parts = /^([+-]?(?:\d+\.?\d*|\.\d+)(?:e[+-]?\d+)?)\s*([a-z]*)$/i.exec(tolTyped);
    if (!parts) return { error: `tolerance '${tolTyped}' is not a number with a unit, such as 10 ppm or 0.02 Da.` };
    const tolerance = Number(parts[1]);
    const unit = parts[2].toLowerCase();
    if (!unit) return { error: `tolerance '${tolTyped}' has no unit: ppm or Da.` };
    if (unit !== 'ppm' && unit !== 'da') return { error: `tolerance '${tolTyped}': unknown unit '${parts[2]}' (ppm or Da).` };
    if (!(tolerance > 0) || !Number.isFinite(tolerance)) return { error: `tolerance '${tolTyped}' is not positive.` };
    const halfWidth = unit === 'ppm' ? mz * tolerance * 1e-6 : tolerance;
    return { target: { mz, tolerance, unit: unit === 'ppm' ? 'ppm' : 'Da', halfWidth } };
  }

  const targetLabel = (t) => `${fixed(t.mz, 4)} ± ${t.tolerance} ${t.unit}`;

  function addTarget(mzText) {
    const { target, error } = parseTarget(mzText, $('xic-tol').value);
    $('xic-error').textContent = error || '';
    if (!target) return;
    const targets = state.xic.targets;
    if (!targets.some((t) => t.mz === target.mz && t.halfWidth === target.halfWidth)) {
      const used = new Set(targets.map((t) => t.colour));
      target.colour = XIC_COLOURS.find((c) => !used.has(c)) || XIC_COLOURS[targets.length % XIC_COLOURS.length];
      targets.push(target);
    }
    showXic();
  }

  // Each spectrum's line spectrum in ascending m/z, made once per analysis when first asked for.
  const sortedLines = new WeakMap();
  function linesOf(a) {
    let lines = sortedLines.get(a);
    if (!lines) sortedLines.set(a, (lines = a.lines.map(sortedPeaks)));
    return lines;
  }

  // First index whose m/z is not below low.
  function lowerBound(mz, low) {
    let first = 0, last = mz.length;
    while (first < last) {
      const middle = (first + last) >> 1;
      if (mz[middle] < low) first = middle + 1; else last = middle;
    }
    return first;
  }

  // Per spectrum in `order`, the sum (or the highest) of the line intensities with m/z inside
  // [m/z - w, m/z + w], added in ascending m/z as the xic command adds them; 0 when no peak falls
  // inside, null for a spectrum without a line spectrum (a gap in the trace, not a zero).
  function extractedIon(a, order, target, mode) {
    const lines = linesOf(a);
    const low = target.mz - target.halfWidth, high = target.mz + target.halfWidth;
    return order.map((i) => {
      const peaks = lines[i];
      if (!peaks) return null;
      const [mz, y] = peaks;
      let value = 0, found = false;
      for (let k = lowerBound(mz, low); k < mz.length && mz[k] <= high; k++) {
        if (y[k] == null) continue;
        value = mode !== 'max' ? value + y[k] : found ? Math.max(value, y[k]) : y[k];
        found = true;
      }
      return value;
    });
  }

  function showTargets() {
    const list = $('xic-targets');
    list.textContent = '';
    state.xic.targets.forEach((t, n) => {
      const item = document.createElement('li');
      const swatch = document.createElement('span');
      swatch.className = 'swatch';
      swatch.style.background = t.colour;
      const label = document.createElement('span');
      label.textContent = targetLabel(t);
      const remove = document.createElement('button');
      remove.type = 'button';
      remove.textContent = '×';
      remove.title = `remove ${targetLabel(t)}`;
      remove.addEventListener('click', () => { state.xic.targets.splice(n, 1); showXic(); });
      item.append(swatch, label, remove);
      list.append(item);
    });
  }

  function showXic() {
    const a = state.analysis;
    const { targets, mode } = state.xic;
    for (const b of $('xic-modes').children) b.classList.toggle('on', b.dataset.mode === mode);
    showTargets();
    const order = chromatogramOrder;
    const missing = order.filter((i) => !a.lines[i]).length;
    let note = '';
    if (!targets.length) note = 'No extracted ion yet.';
    else if (missing) note = `${count(missing)} of ${count(order.length)} MS${state.level} spectra have no line spectrum: the traces have gaps there.`;
    $('xic-note').textContent = note;
    const data = targets.length && order.length
      ? [order.map((i) => a.rt[i]), ...targets.map((t) => extractedIon(a, order, t, mode))] : null;
    const u = replacePlot('xic', {
      height: 220,
      scales: { x: { time: false, range: padded }, y: { range: fromZero } },
      cursor: { drag: { x: true, y: false }, sync: { key: 'retention-time' } },
      axes: [{ label: 'retention time (s)' }, { label: 'intensity', size: 64, values: axisIntensity }],
      series: [
        { label: 'RT', value: (u, v, s, i) => (i == null ? '–' : `${fixed(v, 2)} s, spectrum ${order[i] + 1}`) },
        ...targets.map((t) => ({ label: `MS${state.level} ${mode} ${targetLabel(t)}`, stroke: t.colour, width: 1.25,
          value: (u, v) => intensity(v), points: { show: false } })),
      ],
      hooks: { draw: [(u) => {
        const i = state.spectrum;
        if (i >= 0 && a.level[i] === state.level) markX(u, a.rt[i], '#444', `#${i + 1}`);
      }] },
      plugins: [wheelZoomAndPan()],
    }, data, $('xic'));
    if (u) onPlainClick(u, () => { if (u.cursor.idx != null) showSpectrum(order[u.cursor.idx]); });
  }

  // ---- spectrum
  function sortedPeaks(peaks) {
    if (!peaks) return null;
    const [mz, y] = peaks;
    for (let i = 1; i < mz.length; i++) {
      if (mz[i] < mz[i - 1]) {
        const order = mz.map((_, k) => k).sort((p, q) => mz[p] - mz[q]);
        return [order.map((k) => mz[k]), order.map((k) => y[k])];
      }
    }
    return peaks;
  }

  function showSpectrum(index) {
    const a = state.analysis;
    if (!a.rt.length) return;
    index = Math.max(0, Math.min(a.rt.length - 1, index));
    state.spectrum = index;
    $('spectrum-number').value = index + 1;
    const level = a.level[index];
    const precursor = a.precursor[index] > 0 ? a.precursor[index] : null;
    const line = sortedPeaks(a.lines[index]);
    // A page that is handed profiles as they are shown (the browser viewer's) asks for one it
    // lacks, and shows the spectrum again when it comes.
    const awaited = a.profiles && a.profiles[index] === undefined && typeof a.fetchProfile === 'function';
    if (awaited) a.fetchProfile(index);
    const profile = a.profiles ? sortedPeaks(a.profiles[index]) : null;
    const info = [`MS${level}`, `RT ${fixed(a.rt[index], 2)} s`];
    if (precursor) info.push(`precursor m/z ${fixed(precursor, 4)}`);
    if (line) info.push(`${count(line[0].length)} peaks`);
    if (a.bpi[index] > 0) info.push(`base peak m/z ${fixed(a.bpmz[index], 4)} (${intensity(a.bpi[index])})`);
    $('spectrum-info').textContent = info.join(' · ');

    let data, series;
    const colour = levelColour(level);
    const lineSeries = { label: 'peak', stroke: colour, width: 1, paths: sticks, points: { show: false }, value: (u, v) => intensity(v) };
    const profileSeries = { label: 'profile', stroke: '#7a8799', width: 1, spanGaps: true, points: { show: false }, value: (u, v) => intensity(v) };
    if (line && profile) {
      data = uPlot.join([line, profile]);
      series = [lineSeries, profileSeries];
    } else if (line || profile) {
      data = line || profile;
      series = [line ? lineSeries : profileSeries];
    }
    let note = '';
    if (awaited) note = 'Reading its profile…';
    else if (!line && !profile) note = a.profiles ? 'This spectrum has no stored points.' : 'This spectrum has no line spectrum; its profile is left out of this page (write it with --profiles to include profiles).';
    $('spectrum-note').textContent = note;

    const highs = data ? data[0] : [];
    const low = Math.min(highs[0] ?? 0, precursor ?? Infinity), high = Math.max(highs[highs.length - 1] ?? 0, precursor ?? -Infinity);
    const pad = Math.max((high - low) * 0.03, 1);
    const u = replacePlot('spectrum', {
      height: 300,
      scales: { x: { time: false, range: (u, min, max) => [Math.min(min, low - pad), Math.max(max, high + pad)] }, y: { range: fromZero } },
      cursor: { drag: { x: true, y: false } },
      axes: [{ label: 'm/z' }, { label: 'intensity', size: 64, values: axisIntensity }],
      series: [{ label: 'm/z', value: (u, v) => fixed(v, 4) }, ...(series || [])],
      hooks: { draw: [(u) => { if (precursor) markX(u, precursor, '#b3261e', `precursor ${fixed(precursor, 4)}`); }] },
      plugins: [wheelZoomAndPan()],
    }, data, $('spectrum'));
    // A click near a peak asks for its extracted ion: the nearest line peak on the screen, else
    // the nearest profile point, within a few pixels.
    if (u) onPlainClick(u, () => {
      const candidates = line || profile;
      let best = -1, bestDistance = 8;
      for (let k = 0; k < candidates[0].length; k++) {
        const distance = Math.abs(u.valToPos(candidates[0][k], 'x') - u.cursor.left);
        if (distance < bestDistance || (distance === bestDistance && best >= 0 && candidates[1][k] > candidates[1][best])) {
          bestDistance = distance;
          best = k;
        }
      }
      if (best < 0) return;
      $('xic-mz').value = candidates[0][best];
      addTarget(String(candidates[0][best]));
    });
    if (plots.chromatogram) plots.chromatogram.redraw(false);
    if (plots.xic) plots.xic.redraw(false);
    if (plots.map) plots.map.redraw(false);
  }

  // ---- MS/MS map
  function showMap(keep) {
    const a = state.analysis;
    mapOrder = byRetentionTime(a, a.level.map((l, i) => (l >= 2 && a.precursor[i] > 0 ? i : -1)).filter((i) => i >= 0));
    const levels = [...new Set(mapOrder.map((i) => a.level[i]))].sort((p, q) => p - q);
    const data = [mapOrder.map((i) => a.rt[i]), ...levels.map((l) => mapOrder.map((i) => (a.level[i] === l ? a.precursor[i] : null)))];
    $('map-note').textContent = mapOrder.length ? '' : 'This analysis has no fragment spectra.';
    if (keep && plots.map && mapOrder.length && plots.map.series.length === levels.length + 1) {
      plots.map.setData(data);
      return;
    }
    const u = replacePlot('map', {
      height: 260,
      scales: { x: { time: false, range: padded }, y: { range: padded } },
      cursor: { drag: { x: true, y: true, uni: 20 } },
      axes: [{ label: 'retention time (s)' }, { label: 'precursor m/z', size: 64 }],
      series: [
        { label: 'RT', value: (u, v, s, i) => (i == null ? '–' : `${fixed(v, 2)} s, spectrum ${mapOrder[i] + 1}`) },
        ...levels.map((l) => ({ label: `MS${l} precursor`, stroke: levelColour(l), paths: () => null,
          points: { show: true, size: 6, width: 1, fill: levelColour(l) + '99' }, value: (u, v) => fixed(v, 4) })),
      ],
      hooks: { draw: [(u) => {
        const i = state.spectrum;
        if (i < 0 || a.level[i] < 2) return;
        const ctx = u.ctx, r = 6 * devicePixelRatio;
        ctx.save();
        ctx.strokeStyle = '#111';
        ctx.lineWidth = 2 * devicePixelRatio;
        ctx.beginPath();
        ctx.arc(u.valToPos(a.rt[i], 'x', true), u.valToPos(a.precursor[i], 'y', true), r, 0, 2 * Math.PI);
        ctx.stroke();
        ctx.restore();
      }] },
      plugins: [wheelZoomAndPan()],
    }, mapOrder.length ? data : null, $('map'));
    // The nearest point on the screen, in both directions, within a few pixels.
    if (u) onPlainClick(u, () => {
      let best = -1, bestDistance = 12 * 12;
      for (let k = 0; k < mapOrder.length; k++) {
        const i = mapOrder[k];
        const dx = u.valToPos(a.rt[i], 'x') - u.cursor.left, dy = u.valToPos(a.precursor[i], 'y') - u.cursor.top;
        if (dx * dx + dy * dy < bestDistance) { bestDistance = dx * dx + dy * dy; best = i; }
      }
      if (best >= 0) showSpectrum(best);
    });
  }

  // ---- the analysis shown, and the controls
  function showAnalysis(index) {
    const a = report.analyses[index];
    state.analysis = a;
    state.spectrum = -1;
    state.level = Number(Object.keys(a.header.levels)[0] || 1);
    showHeader(a);
    showLevelChoices(a);
    $('spectrum-count').textContent = `of ${count(a.rt.length)}`;
    $('spectrum-number').max = a.rt.length;
    showChromatogram();
    showMap();
    // Start on the full scan with the most ions: the top of the chromatogram.
    let start = -1;
    for (const i of chromatogramOrder) if (start < 0 || a.tic[i] > a.tic[start]) start = i;
    if (start >= 0) showSpectrum(start);
    else replacePlot('spectrum', {}, null, $('spectrum'));
  }

  const select = $('analysis-select');
  report.analyses.forEach((a, i) => select.add(new Option(a.header.name, i)));
  $('analysis-choice').hidden = report.analyses.length < 2;
  select.addEventListener('change', () => showAnalysis(Number(select.value)));
  for (const b of $('traces').children) b.addEventListener('click', () => { state.trace = b.dataset.trace; showChromatogram(); });
  for (const b of $('xic-modes').children) b.addEventListener('click', () => { state.xic.mode = b.dataset.mode; showXic(); });
  $('xic-form').addEventListener('submit', (e) => { e.preventDefault(); addTarget($('xic-mz').value); });
  $('previous').addEventListener('click', () => showSpectrum(state.spectrum - 1));
  $('next').addEventListener('click', () => showSpectrum(state.spectrum + 1));
  $('spectrum-number').addEventListener('change', (e) => {
    const n = Math.round(Number(e.target.value));
    if (Number.isFinite(n)) showSpectrum(n - 1);
  });
  document.addEventListener('keydown', (e) => {
    if (e.target.closest('input, select, textarea') || e.altKey || e.ctrlKey || e.metaKey) return;
    if (e.key === 'ArrowLeft' || e.key === 'ArrowRight') {
      e.preventDefault();
      showSpectrum(state.spectrum + (e.key === 'ArrowRight' ? 1 : -1));
    }
  });
  let resizeTimer = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(() => {
      for (const [name, u] of Object.entries(plots)) if (u) u.setSize({ width: chartWidth($(name)), height: u.height });
    }, 100);
  });

  if (report.analyses.length) showAnalysis(0);
  // A live page appends spectra to the analysis shown and calls this: the charts take the new
  // points, the spectrum shown stays (the first one is shown when there was none).
  function grow() {
    const a = state.analysis;
    showHeader(a);
    if ([...$('levels').children].map((b) => b.dataset.level).join() !== Object.keys(a.header.levels).join()) {
      showLevelChoices(a);
      if (!(String(state.level) in a.header.levels)) state.level = Number(Object.keys(a.header.levels)[0] || 1);
    }
    $('spectrum-count').textContent = `of ${count(a.rt.length)}`;
    $('spectrum-number').max = a.rt.length;
    showChromatogram(true);
    showMap(true);
  }

  // For scripts that drive the page (its browser tests, a live page): the data, the charts and
  // what is shown.
  window.pelidorReport = { report, plots, state, showSpectrum, grow, addTarget };
  document.body.dataset.ready = 'true';
})();
