#!/usr/bin/env python3
"""Load on loopback: many pages on one `pelidor watch` while zelgen --live writes the analysis.

Every client must see every spectrum once, in order, as the finished file holds them; the
server's resident memory must stay flat once the clients are connected (no more than the
analysis' own growth allows); its descriptors must be back at their baseline once the clients
have gone; and SIGTERM must stop it with status 0. Bounded: the clients are counted, the writer
runs for the seconds given, and everything stops by itself at a deadline.

Usage: watch_load.py [--clients N] [--seconds S]   (exit status 0 when everything held)"""

from __future__ import annotations

import argparse
import json
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

from watchserver import EventStream, Watch, dump, read_until_finished, start_writer

# Spectra per second the writer adds: sessions of 5 every 250 ms.
PER_SESSION, INTERVAL_MS = 5, 250
# Memory the server may gain after the clients are connected, beyond what the spectra read
# meanwhile take (columns and line spectra: well under 2 KiB each here).
FLAT_SLACK_KIB = 16 * 1024
PER_SPECTRUM_KIB = 2


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--clients", type=int, default=50)
    parser.add_argument("--seconds", type=float, default=60)
    args = parser.parse_args()
    if not 1 <= args.clients <= 200 or not 1 <= args.seconds <= 600:
        parser.error("at most 200 clients and 600 seconds")
    spectra = max(10, int(args.seconds * 1000 / INTERVAL_MS) * PER_SESSION)

    with tempfile.TemporaryDirectory() as temp:
        path = Path(temp) / "load.d"
        writer = start_writer(path, "-n", str(spectra), "--per-session", str(PER_SESSION), "--interval", str(INTERVAL_MS))
        watch = Watch(path, "--max-clients", str(args.clients + 8))
        try:
            return run(args, spectra, path, writer, watch)
        finally:
            watch.kill()
            writer.kill()
            writer.wait()


def run(args: argparse.Namespace, spectra: int, path: Path, writer: subprocess.Popen[str], watch: Watch) -> int:
    deadline = time.monotonic() + args.seconds + 60
    fds_before = watch.descriptors()
    results: list[tuple[int, list[float]] | str] = [""] * args.clients
    streams: list[EventStream | None] = [None] * args.clients

    def client(k: int) -> None:
        # Spread over the first fifth of the run: late ones catch up on what they missed.
        time.sleep(args.seconds * 0.2 * k / args.clients)
        try:
            stream = EventStream(watch.port, timeout=30)
            streams[k] = stream
            if stream.status != 200:
                results[k] = f"status {stream.status}"
                return
            rts, _, _ = read_until_finished(stream, deadline)
            results[k] = (k, rts)
        except Exception as error:  # noqa: BLE001 - reported with the client's number
            results[k] = f"{type(error).__name__}: {error}"

    threads = [threading.Thread(target=client, args=(k,), daemon=True) for k in range(args.clients)]
    for thread in threads:
        thread.start()
    samples: list[tuple[float, int, int]] = []  # seconds, resident KiB, spectra published
    started = time.monotonic()
    while any(thread.is_alive() for thread in threads) and time.monotonic() < deadline:
        health_count = 0
        try:
            health_count = int(json.loads(watch.get("/health")[1] or b"{}").get("count", 0))
        except ValueError:
            pass
        samples.append((time.monotonic() - started, watch.resident_kib(), health_count))
        time.sleep(1)
    for thread in threads:
        thread.join(timeout=max(0.0, deadline - time.monotonic()))
    writer_status = writer.wait(timeout=30)
    expected = [round(s["retention_time"], 4) for s in dump(path)["spectra"]]

    failures: list[str] = []
    if writer_status != 0:
        failures.append(f"zelgen ended with {writer_status}")
    if len(expected) != spectra:
        failures.append(f"the file holds {len(expected)} spectra, not {spectra}")
    for k, result in enumerate(results):
        if isinstance(result, str):
            failures.append(f"client {k}: {result or 'did not finish'}")
        elif result[1] != expected:
            failures.append(f"client {k}: {len(result[1])} spectra, not the {len(expected)} of the file")

    # Flat: from the moment every client is connected (a fifth of the run) to the end, the
    # server grows by no more than the spectra it took in meanwhile.
    connected = [s for s in samples if s[0] >= args.seconds * 0.2 + 1] or samples[-1:]
    first, peak = connected[0], max(connected, key=lambda s: s[1])
    allowed = FLAT_SLACK_KIB + PER_SPECTRUM_KIB * (spectra - first[2])
    if peak[1] - first[1] > allowed:
        failures.append(f"resident memory grew {peak[1] - first[1]} KiB after the clients connected "
                        f"(allowed {allowed} KiB)")

    for stream in streams:
        if stream is not None:
            stream.close()
    settle = time.monotonic() + 15
    while watch.descriptors() > fds_before and time.monotonic() < settle:
        time.sleep(0.2)
    fds_after = watch.descriptors()
    # Once the acquisition has ended the follower lets go of the analysis file (the final check
    # reads it afresh), so one descriptor fewer than while it was written is the baseline too.
    if not fds_before - 1 <= fds_after <= fds_before:
        failures.append(f"descriptors: {fds_after} after the clients left, {fds_before} before")
    stop_status = watch.stop()
    if stop_status != 0:
        failures.append(f"SIGTERM: exit status {stop_status}")

    print(f"{args.clients} clients, {args.seconds:g} s, {spectra} spectra; "
          f"resident memory {first[1] // 1024} MiB when all were connected, at most {peak[1] // 1024} MiB after "
          f"(from {samples[0][1] // 1024} MiB before); descriptors {fds_before} before, {fds_after} after")
    for failure in failures:
        print(f"FAILED: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
