// Processes for the live page's tests and benchmark: zelgen --live writing an analysis and
// `pelidor watch` serving it on loopback, and a page of chromium open on it.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { chromium } from 'playwright-core';

const build = new URL('../../../build/release/tools/', import.meta.url).pathname;
export const cli = process.env.PELIDOR_CLI ?? `${build}pelidor/pelidor`;
export const zelgen = process.env.PELIDOR_ZELGEN ?? `${build}zelgen/zelgen`;

// Resolves with the process once a line of its output matches; lines go to onLine as they come,
// with the time they came.
function started(child, pattern, onLine) {
  return new Promise((resolve, reject) => {
    const lines = createInterface({ input: child.stdout });
    let found = false;
    lines.on('line', (line) => {
      onLine?.(line, Date.now());
      if (!found && pattern.test(line)) {
        found = true;
        resolve(line);
      }
    });
    child.on('exit', (code) => { if (!found) reject(new Error(`${child.spawnfile} ended (${code}) before '${pattern}'`)); });
  });
}

// zelgen --live; resolves once the records are written. writer.sessions holds [count, time] of
// every "running: N spectra" line (the time the session's blocks were all on disk).
export async function startWriter(path, ...options) {
  const child = spawn(zelgen, ['--live', '--points', '200', ...options, path], { stdio: ['ignore', 'pipe', 'inherit'] });
  const writer = { child, sessions: [], paused: null, done: null };
  writer.done = new Promise((resolve) => child.on('exit', resolve));
  await started(child, /^running: records written/, (line, at) => {
    const m = /^running: (\d+) spectra$/.exec(line);
    if (m) writer.sessions.push([Number(m[1]), at]);
    if (line.startsWith('paused:')) writer.paused = at;
  });
  return writer;
}

// pelidor watch on 127.0.0.1; resolves with its address once it serves.
export async function startWatch(path, ...options) {
  const child = spawn(cli, ['watch', path, ...options], { stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await started(child, /^watching /);
  const url = /(http:\/\/127\.0\.0\.1:\d+\/)/.exec(line)[1];
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve(code ?? signal)));
  return { child, url, port: Number(new URL(url).port), stop: () => { child.kill('SIGTERM'); return exited; } };
}

export async function launch() {
  // Root has no user namespace sandbox here; the pages are our own.
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox'] });
}

// Opens the page and records what would make it fail: console errors, uncaught exceptions and
// any request to another host.
export async function openPage(browser, url) {
  const page = await browser.newPage({ viewport: { width: 1280, height: 1100 } });
  const problems = [];
  const origin = new URL(url).origin;
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console error: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`uncaught: ${e.message}`));
  page.on('request', (r) => {
    const u = r.url();
    if (!u.startsWith(origin + '/') && !/^(data|blob|about):/.test(u)) problems.push(`request: ${u}`);
  });
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, problems };
}
