// Pelidor's reader in WebAssembly.

/** An analysis file: a Blob or File (browsers and Node 20), or in Node a path. */
export type AnalysisSource = Blob | string;

export interface OpenOptions {
  /** The analysis folder's name the reader sees (and dump prints as its path); by default the
   * picked folder's, else "analysis.d". */
  name?: string;
}

export interface DumpOptions extends OpenOptions {
  /** Add each spectrum's variables, as `pelidor dump --variables`. */
  variables?: boolean;
  /** Leave out the line and profile arrays, as `pelidor dump --no-arrays`. */
  noArrays?: boolean;
}

export interface CommandResult {
  /** The tool's exit status. */
  status: number;
  out: string;
  err: string;
}

export interface SpectrumEntry {
  /** From 1. */
  index: number;
  /** Seconds. */
  retentionTime: number;
  /** 1 for full scans, 2 for MS/MS, as `pelidor spectra` and the R and Python packages count
   * (`pelidor dump`'s msms_level counts precursor stages: one less). */
  msLevel: number;
  precursors: Float64Array;
}

export interface SpectrumArrays {
  mz: Float64Array;
  intensity: Float64Array;
}

export interface Chromatogram {
  scan: Float64Array;
  retentionTime: Float64Array;
  intensity: Float64Array;
}

export interface XicTrace {
  /** The target's name as the tool writes it (its m/z and tolerance, or the targets file's name). */
  target: string;
  mz: number;
  tol: string;
  /** Spectrum numbers (from 1), retention times (s) and intensities, one entry per spectrum read. */
  scan: Float64Array;
  retentionTime: Float64Array;
  intensity: Float64Array;
}

export interface Verdict {
  ok: boolean;
  status: number;
  text: string;
  errors: string;
}

export interface Analysis {
  readonly count: number;
  spectrumIndex(): SpectrumEntry[];
  /** The spectrum numbered index (from 1), or null where it has no data of that mode. */
  spectrum(index: number, mode?: 'line' | 'profile'): SpectrumArrays | null;
  /** `pelidor chromatogram --tic|--bpc [args]`. */
  chromatogram(kind?: 'tic' | 'bpc', args?: string[]): Chromatogram;
  /** The profile of spectrum `index` (from 1) as the report draws it: at most `budget` (2,000)
   * points, every peak's apex kept; null without a profile. */
  profileToDraw(index: number, budget?: number): SpectrumArrays | null;
  /** `pelidor xic <args>` (without --format): one trace per target. */
  xic(args: string[]): XicTrace[];
  /** `pelidor verify [args]`. */
  verify(args?: string[]): Verdict;
  close(): void;
}

/** Opens the analysis; rejects with an Error carrying `kind` (as `pelidor dump` reports it). */
export function open(source: AnalysisSource, options?: OpenOptions): Promise<Analysis>;

/** The JSON text of `pelidor dump`, byte for byte. */
export function dump(source: AnalysisSource, options?: DumpOptions): Promise<string>;

/** Runs a reading command of the tool (info, dump, verify, spectrum, spectra, chromatogram,
 * xic, report) on the analysis. */
export function run(source: AnalysisSource, command: string, args?: string[], options?: OpenOptions): Promise<CommandResult>;

/** The self-contained HTML page `pelidor report [--profiles]` writes. */
export function report(source: AnalysisSource, options?: OpenOptions & { profiles?: boolean }): Promise<string>;

/** What the report's views show of an analysis, as typed arrays: one entry per spectrum in the
 * columns; spectrum i's line peaks are lineMz/lineIntensity[lineStart[i] .. lineStart[i + 1]). */
export interface ReportData {
  /** The report's header: name, operator, sample, method, acquired, integrity ("being checked"), levels. */
  header: { name: string; operator: string; sample: string; method: string; acquired: string; integrity: string;
            intact: boolean; levels: Record<string, number> };
  rt: Float64Array;
  level: Int32Array;
  tic: Float64Array;
  bpi: Float64Array;
  bpmz: Float64Array;
  precursor: Float64Array;
  lineStart: Uint32Array;
  lineMz: Float64Array;
  lineIntensity: Float64Array;
}

/** Reads the report's data; onProgress(done, total) as blocks of spectra are read. */
export function reportData(source: AnalysisSource, options?: OpenOptions & { onProgress?: (done: number, total: number) => void }): Promise<ReportData>;

/** The report's page with an analysis named `name` and no spectrum yet, `liveMarkup` at its end. */
export function emptyReportPage(name: string, liveMarkup?: string): Promise<string>;
