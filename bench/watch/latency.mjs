// Latency of `pelidor watch`: from the moment a spectrum's last block is on disk (zelgen --live
// prints "running: N spectra" once a session, and with it spectrum N, is complete) to the moment
// the page in chromium has the spectrum. Two servers follow the same live acquisition in the
// same run: one at the default poll (1 s; the goal is a median under 1 s) and one polling every
// 0.1 s, the floor that reading, sending and drawing cost without waiting for a poll.
// Usage: node bench/watch/latency.mjs [sessions]   (after scripts/build release and the npm ci
// of tests/watch/browser, which scripts/watch-test does; prints median and 95th percentile)
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { launch, openPage, startWatch, startWriter } from '../../tests/watch/browser/live.mjs';

const sessions = Number(process.argv[2] ?? 60);
const perSession = 2;
const work = mkdtempSync(join(tmpdir(), 'pelidor-latency-'));
const path = join(work, 'latency.d');
const browser = await launch();
const runs = [{ name: 'default poll (1 s)', options: [] }, { name: 'poll 0.1 s (floor)', options: ['--poll', '0.1'] }];
try {
  // Session lengths of 700 ms do not divide the 1 s poll: the sessions land at every phase of it.
  const writer = await startWriter(path, '-n', String(sessions * perSession), '--per-session', String(perSession),
                                   '--interval', '700');
  for (const run of runs) {
    run.watch = await startWatch(path, '--port', '0', ...run.options);
    run.page = (await openPage(browser, run.watch.url)).page;
  }
  if ((await writer.done) !== 0) throw new Error('zelgen failed');
  for (const run of runs) {
    // Polled by time: a page in the background gets no animation frames.
    await run.page.waitForFunction((n) => window.pelidorWatch.analysis.rt.length === n, sessions * perSession,
                                   { timeout: 30000, polling: 100 });
    const arrivals = await run.page.evaluate(() => window.pelidorWatch.arrivals);
    // Sessions written before the page connected arrived in its first catch-up: not live.
    const latencies = writer.sessions.map(([n, onDisk]) => arrivals[n - 1] - onDisk).filter((ms, k) => k >= 2);
    latencies.sort((p, q) => p - q);
    const at = (q) => latencies[Math.min(latencies.length - 1, Math.floor(q * latencies.length))];
    run.median = at(0.5);
    console.log(`${run.name}: median ${at(0.5)} ms, p95 ${at(0.95)} ms, max ${latencies.at(-1)} ms over ${latencies.length} sessions`);
  }
  console.log(`goal (median under 1000 ms at the default poll): ${runs[0].median < 1000 ? 'met' : 'NOT met'}; ` +
              `the poll's wait adds ${runs[0].median - runs[1].median} ms to the floor's median`);
} finally {
  for (const run of runs) await run.watch?.stop();
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
