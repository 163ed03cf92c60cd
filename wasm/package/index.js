// Pelidor's reader in WebAssembly: an analysis in a Blob or File (browsers and Node 20), read
// where it lies. In a Web Worker a file is read piece by piece as the reader asks
// (FileReaderSync); elsewhere JavaScript has no synchronous read of a Blob, so its bytes are
// fetched once into JavaScript memory (in Node, a path string is read piece by piece instead).
import createPelidor from './pelidor.mjs';

let modulePromise = null;
let mountCount = 0;

function loadModule() {
  if (!modulePromise) modulePromise = createPelidor();
  return modulePromise;
}

const isNode = typeof process === 'object' && !!process.versions && !!process.versions.node;

// What the file system's nodes read through: a size and slice() (as a Blob has) whose pieces
// read themselves, synchronously.
class BytesSource {
  constructor(size, readAt, readInto) {
    this.size = size;
    this.readAt = readAt;
    this.readInto = readInto || ((position, target) => target.set(new Uint8Array(readAt(position, target.length))));
  }
  slice(start, end) {
    const from = Math.max(0, Math.min(start, this.size));
    const to = Math.max(from, Math.min(end ?? this.size, this.size));
    return { size: to - from, read: () => this.readAt(from, to - from) };
  }
}

// A File read through FileReaderSync. The reader asks for many small ranges (a block's header,
// a short payload) and for large ones (a profile, a window of the container check): a small
// range is served from a piece of CHUNK bytes around it, the last few pieces kept in buffers
// that are reused, and a range of CHUNK bytes or more is read as it is. A piece much larger
// than what is asked for would read the file many times over where its small blocks lie far
// apart (a line spectrum between two large profiles), and every byte read costs memory until
// the worker gets back to its event loop. A piece is read as a binary string, not an
// ArrayBuffer: every ArrayBuffer read is memory outside the JavaScript heap, which a worker busy
// in one long call of the reader never collected (a tab reading the line spectra of a 1 GB file
// went past 1 GB), where strings are the heap's own and collected as it fills.
const CHUNK = 8 << 10;
const CHUNKS_KEPT = 64;

function chunkedSource(blob) {
  const reader = new FileReaderSync();
  const kept = new Map();  // chunk number -> Uint8Array, oldest first
  const readText = (from, to) => reader.readAsBinaryString(blob.slice(from, Math.min(blob.size, to)));
  const chunk = (n) => {
    let bytes = kept.get(n);
    if (bytes) {
      kept.delete(n);
    } else {
      const text = readText(n * CHUNK, (n + 1) * CHUNK);
      let buffer;
      if (kept.size >= CHUNKS_KEPT) {
        const oldest = kept.keys().next().value;
        buffer = kept.get(oldest).buffer;
        kept.delete(oldest);
      } else {
        buffer = new ArrayBuffer(CHUNK);
      }
      bytes = new Uint8Array(buffer, 0, text.length);
      for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
    }
    kept.set(n, bytes);
    return bytes;
  };
  const readInto = (position, target) => {
    if (target.length >= CHUNK) {
      const text = readText(position, position + target.length);
      for (let i = 0; i < text.length; i++) target[i] = text.charCodeAt(i);
      return;
    }
    for (let done = 0; done < target.length;) {
      const at = position + done;
      const bytes = chunk(Math.floor(at / CHUNK));
      const from = at % CHUNK;
      const n = Math.min(target.length - done, bytes.length - from);
      if (n <= 0) break;
      target.set(bytes.subarray(from, from + n), done);
      done += n;
    }
  };
  return new BytesSource(blob.size, (position, length) => {
    const out = new Uint8Array(length);
    readInto(position, out);
    return out.buffer;
  }, readInto);
}

async function sourceOf(blob) {
  if (typeof blob === 'string') {
    if (!isNode) throw new TypeError('pelidor: a path can only be opened in Node; give a Blob or File');
    const fs = await import('node:fs');
    const fd = fs.openSync(blob, 'r');
    const size = fs.fstatSync(fd).size;
    const source = new BytesSource(size, (position, length) => {
      const bytes = new Uint8Array(length);
      let done = 0;
      while (done < length) {
        const n = fs.readSync(fd, bytes, done, length - done, position + done);
        if (n === 0) break;
        done += n;
      }
      return bytes.buffer;
    });
    source.close = () => fs.closeSync(fd);
    return source;
  }
  if (typeof blob !== 'object' || blob === null || typeof blob.size !== 'number' || typeof blob.slice !== 'function')
    throw new TypeError('pelidor: open() takes a Blob or File (or, in Node, a path)');
  if (typeof FileReaderSync !== 'undefined') return chunkedSource(blob);
  const bytes = new Uint8Array(await blob.arrayBuffer());
  return new BytesSource(bytes.length, (position, length) => bytes.slice(position, position + length).buffer,
                         (position, target) => target.set(bytes.subarray(position, position + target.length)));
}

// The folder name the reader sees: a File's own folder when it came with one (a dropped or
// picked .d folder), else options.name, else "analysis.d".
function folderName(blob, options) {
  if (options && options.name) return String(options.name);
  const relative = blob && blob.webkitRelativePath;
  if (relative && relative.includes('/')) {
    const parts = relative.split('/');
    return parts[parts.length - 2];
  }
  if (typeof blob === 'string') {
    const parts = blob.split(/[\\/]+/).filter(Boolean);
    if (parts.length >= 2 && parts[parts.length - 1] === 'analysis.zel') return parts[parts.length - 2];
  }
  return 'analysis.d';
}

// Mounts the file as <folder>/analysis.zel in a folder of its own and makes that the current
// folder, so that the reader sees the relative path <folder>, as the tool run beside it would.
async function mount(blob, options) {
  const Module = await loadModule();
  const source = await sourceOf(blob);
  const folder = folderName(blob, options);
  if (folder.includes('/') || folder === '.' || folder === '..') throw new TypeError(`pelidor: bad folder name '${folder}'`);
  const point = `/analyses/${++mountCount}`;
  Module.FS.mkdirTree(point);
  Module.FS.mount(pieceFs(Module), { folder, source }, point);
  // Runs fn with the mount's folder as the current one: the reader sees the relative path
  // <folder>, and may reopen the file by it while it reads.
  const inFolder = (fn) => {
    Module.FS.chdir(point);
    try {
      return fn();
    } finally {
      Module.FS.chdir('/');
    }
  };
  return {
    Module, folder, point, inFolder,
    run(command, args) {
      return inFolder(() => Module.runCommand(command, toVector(Module, [folder, ...args])));
    },
    unmount() {
      Module.FS.unmount(point);
      Module.FS.rmdir(point);
      if (source.close) source.close();
    },
  };
}

// Emscripten's WORKERFS, mounted outside a worker too: its nodes read a file piece by piece
// through its source's pieces (chunkedSource in a worker, BytesSource elsewhere). One folder, one file.
function pieceFs(Module) {
  const W = Module.WORKERFS;
  return Object.assign({}, W, {
    mount(mount) {
      // Every source is a BytesSource, whose pieces read themselves.
      W.reader = { readAsArrayBuffer: (piece) => piece.read() };
      // Straight into the module's memory, with no buffer of the range in between.
      W.stream_ops.read = (stream, buffer, offset, length, position) => {
        const source = stream.node.contents;
        if (position >= source.size) return 0;
        const n = Math.min(length, source.size - position);
        source.readInto(position, new Uint8Array(buffer.buffer, buffer.byteOffset + offset, n));
        return n;
      };
      const root = W.createNode(null, '/', W.DIR_MODE, 0);
      const folder = W.createNode(root, mount.opts.folder, W.DIR_MODE, 0);
      W.createNode(folder, 'analysis.zel', W.FILE_MODE, 0, mount.opts.source);
      return root;
    },
  });
}

function toVector(Module, strings) {
  const vector = new Module.StringVector();
  for (const s of strings) vector.push_back(String(s));
  return vector;
}

async function runOnce(blob, command, args, options) {
  const mounted = await mount(blob, options);
  try {
    return mounted.run(command, args);
  } finally {
    mounted.unmount();
  }
}

// The text `pelidor dump <folder> [--variables] [--no-arrays]` writes, byte for byte. A file
// that cannot be opened gives the tool's {"path", "error"} document; where the tool would end
// with status 1 (a document cut short by damage) the text is what it wrote, and run() gives
// its status and error lines too.
export async function dump(blob, options = {}) {
  const args = [];
  if (options.noArrays) args.push('--no-arrays');
  if (options.variables) args.push('--variables');
  return (await runOnce(blob, 'dump', args, options)).out;
}

// Runs a reading command of the tool (info, dump, verify, spectrum, spectra, chromatogram, xic,
// report) on the file: {status, out, err} as the tool's exit status and output.
export async function run(blob, command, args = [], options = {}) {
  if (command === 'verify' && args.length === 0) return verifyInSteps(blob, options);
  return runOnce(blob, command, args, options);
}

// `pelidor verify` a step of blocks at a time, back to the event loop between steps: a check
// reads the whole file, and the pieces read in one long call were freed only after it. Steps
// are sized to take about STEP_MS each, whatever the size of the file's blocks.
const STEP_MS = 50;

async function verifyInSteps(blob, options) {
  const mounted = await mount(blob, options);
  const { Module, inFolder } = mounted;
  let verifying = null;
  try {
    verifying = inFolder(() => new Module.Verifying(mounted.folder));
    for (let blocks = 64; ;) {
      const start = Date.now();
      if (inFolder(() => verifying.step(blocks))) break;
      const took = Date.now() - start;
      if (took < STEP_MS / 2) blocks = Math.min(blocks * 2, 1 << 20);
      else if (took > STEP_MS * 2) blocks = Math.max(blocks >> 1, 1);
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    return inFolder(() => verifying.result());
  } finally {
    if (verifying) verifying.delete();
    mounted.unmount();
  }
}

// The page `pelidor report <folder>` writes (HTML, self-contained), or an Error with the tool's
// message when it cannot be made.
export async function report(blob, options = {}) {
  const mounted = await mount(blob, options);
  const output = `/tmp/pelidor-report-${mountCount}.html`;
  try {
    const args = options.profiles ? ['--profiles'] : [];
    const result = mounted.run('report', [...args, '-o', output]);
    if (result.status !== 0) throw new Error(result.err.trim() || 'pelidor report failed');
    return mounted.Module.FS.readFile(output, { encoding: 'utf8' });
  } finally {
    try { mounted.Module.FS.unlink(output); } catch { /* never written */ }
    mounted.unmount();
  }
}

// Spectra read per step of reportData.
const REPORT_BLOCK = 256;

// What the report's views show of the analysis, as typed arrays (the viewer page's data; a page
// of your own may draw it too): {header, rt, level, tic, bpi, bpmz, precursor} (one entry per
// spectrum) and the line spectra as lineMz and lineIntensity, spectrum i's points from
// lineStart[i] to lineStart[i + 1]. options.onProgress(done, total) is called as blocks of
// spectra are read. The header's integrity is left unchecked ("being checked"): verify() says it.
export async function reportData(blob, options = {}) {
  const mounted = await mount(blob, options);
  const Module = mounted.Module;
  let reading = null;
  try {
    reading = mounted.inFolder(() => Module.openReportReading(mounted.folder));
    if (!(reading instanceof Module.ReportReading)) {
      const message = reading.error;
      reading = null;
      throw new Error(`pelidor report: ${message}`);
    }
    const total = reading.count();
    const tell = (done) => { if (options.onProgress) options.onProgress(done, total); };
    tell(0);
    while (reading.done() < total) {
      try {
        tell(reading.read(REPORT_BLOCK));
      } catch (e) {
        throw new Error(`pelidor report: ${typeof e === 'number' ? Module.exceptionMessage(e) : e.message}`);
      }
      // Back to the event loop between blocks: the pieces of the file read so far are
      // collected there (in a worker inside one long call they piled up).
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    const data = reading.data();
    data.header = JSON.parse(data.header);
    return data;
  } finally {
    if (reading) reading.delete();
    mounted.unmount();
  }
}

// The page `pelidor report` writes, holding an analysis named `name` with no spectrum yet, with
// `liveMarkup` (HTML) at its end: that script fills the page's views (window.pelidorReport).
export async function emptyReportPage(name, liveMarkup = '') {
  return (await loadModule()).emptyReportPage(String(name), String(liveMarkup));
}

function parseTsv(text) {
  const lines = text.split('\n').filter((line) => line.length > 0);
  const header = lines.shift().split('\t');
  return { header, rows: lines.map((line) => line.split('\t')) };
}

function columns(text, names) {
  const { header, rows } = parseTsv(text);
  const out = {};
  for (const [key, name] of Object.entries(names)) {
    const at = header.indexOf(name);
    if (at < 0) throw new Error(`pelidor: no column '${name}' in ${header.join(', ')}`);
    const numbers = new Float64Array(rows.length);
    rows.forEach((row, i) => { numbers[i] = Number(row[at]); });
    out[key] = numbers;
  }
  return out;
}

// A JSON array of numbers as a Float64Array; the tool writes a value that is no number as null.
const numbers = (values) => Float64Array.from(values, (v) => (v === null ? NaN : v));

class Analysis {
  constructor(mounted, handle) {
    this._mounted = mounted;
    this._handle = handle;
    this.count = handle.count();
  }
  _live() {
    if (!this._handle) throw new Error('pelidor: the analysis is closed');
    return this._handle;
  }
  // One entry per spectrum: {index (from 1), retentionTime (s), msLevel, precursors}.
  spectrumIndex() {
    const h = this._live();
    const entries = new Array(this.count);
    for (let i = 0; i < this.count; ++i)
      entries[i] = { index: i + 1, retentionTime: h.retentionTime(i), msLevel: h.msLevel(i), precursors: h.precursors(i) };
    return entries;
  }
  // The spectrum numbered `index` (from 1): {mz, intensity} as Float64Arrays, or null where it
  // has no such data; mode 'line' (default) or 'profile'.
  spectrum(index, mode = 'line') {
    if (!Number.isInteger(index) || index < 1 || index > this.count)
      throw new RangeError(`pelidor: spectrum ${index} is not among 1..${this.count}`);
    if (mode !== 'line' && mode !== 'profile') throw new RangeError(`pelidor: mode is 'line' or 'profile', not '${mode}'`);
    return this._call(() => this._live().arrays(index - 1, mode === 'profile'));
  }
  // The profile of the spectrum numbered `index` (from 1) as the report draws it: at most
  // `budget` points with every peak's apex kept, {mz, intensity} as Float64Arrays, or null.
  profileToDraw(index, budget = 2000) {
    if (!Number.isInteger(index) || index < 1 || index > this.count)
      throw new RangeError(`pelidor: spectrum ${index} is not among 1..${this.count}`);
    if (!Number.isInteger(budget) || budget < 2) throw new RangeError(`pelidor: a budget of ${budget} points cannot draw a profile`);
    return this._call(() => this._live().drawnProfile(index - 1, budget));
  }
  _call(fn) {
    try {
      return fn();
    } catch (e) {
      if (typeof e === 'number') throw new Error(this._mounted.Module.exceptionMessage(e));
      throw e;
    }
  }
  _command(command, args) {
    this._live();
    const result = this._mounted.run(command, args);
    if (result.status !== 0) throw new Error(result.err.trim() || `pelidor ${command} failed`);
    return result.out;
  }
  // The total ion current ('tic', the default) or base peak ('bpc') chromatogram of `pelidor
  // chromatogram`, {scan, retentionTime, intensity} as Float64Arrays, with the command's
  // selection options as arguments (e.g. ['--ms-level', '1']).
  chromatogram(kind = 'tic', args = []) {
    if (kind !== 'tic' && kind !== 'bpc') throw new RangeError(`pelidor: a chromatogram is 'tic' or 'bpc', not '${kind}'`);
    return columns(this._command('chromatogram', [`--${kind}`, ...args]), {
      scan: 'scan', retentionTime: 'retention_time', intensity: 'intensity',
    });
  }
  // Extracted-ion chromatograms (`pelidor xic` with its arguments, e.g. ['--mz', '445.12',
  // '--tol', '10ppm']): one trace per target, {target, mz, tol, scan, retentionTime,
  // intensity}, the last three Float64Arrays of one entry per spectrum read. The tool's JSON
  // writes every number in its shortest exact form, so the arrays hold the tool's own values.
  xic(args = []) {
    if (args.includes('--format')) throw new RangeError('pelidor: xic() chooses the output form itself; leave out --format');
    const { traces } = JSON.parse(this._command('xic', [...args, '--format', 'json']));
    return traces.map((t) => ({
      target: t.target, mz: t.mz, tol: t.tol,
      scan: Float64Array.from(t.scan), retentionTime: numbers(t.retention_time), intensity: numbers(t.intensity),
    }));
  }
  // The verdict of `pelidor verify`: {ok, text}.
  verify(args = []) {
    const result = this._mounted.run('verify', args);
    return { ok: result.status === 0, status: result.status, text: result.out, errors: result.err };
  }
  close() {
    if (this._handle) this._handle.delete();
    this._handle = null;
    this._mounted.unmount();
  }
}

// Opens the analysis in the Blob or File; rejects with the reader's message when it cannot be
// opened (error.kind as `pelidor dump` reports it).
export async function open(blob, options = {}) {
  const mounted = await mount(blob, options);
  const opened = mounted.inFolder(() => mounted.Module.openAnalysis(mounted.folder));
  if (!(opened instanceof mounted.Module.Analysis)) {
    mounted.unmount();
    const error = new Error(opened.message);
    error.kind = opened.kind;
    throw error;
  }
  return new Analysis(mounted, opened);
}
