"""`pelidor watch` over HTTP on loopback, against zelgen --live: the page, the event stream, the
alerts in --lines, bad requests, the bound on clients and stopping by signal.

Run by scripts/watch-test (python3 -m unittest); PELIDOR_CLI and PELIDOR_ZELGEN name the programs."""

from __future__ import annotations

import json
import re
import socket
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from watchserver import CLI, ZELGEN, EventStream, Watch, dump, read_until_finished, start_writer, status_of


class WatchTestCase(unittest.TestCase):
    def setUp(self) -> None:
        self._temp = tempfile.TemporaryDirectory()
        self.addCleanup(self._temp.cleanup)
        self.dir = Path(self._temp.name)

    def finished_analysis(self, spectra: int = 30) -> Path:
        path = self.dir / f"done{spectra}.d"
        subprocess.run([ZELGEN, "--quiet", "--points", "200", "-n", str(spectra), str(path)], check=True)
        return path

    def watch(self, path: Path, *options: str) -> Watch:
        watch = Watch(path, *options)
        self.addCleanup(watch.kill)
        return watch


class LiveStream(WatchTestCase):
    def test_every_spectrum_of_a_live_acquisition_reaches_every_stream_once_in_order(self) -> None:
        path = self.dir / "live.d"
        writer = start_writer(path, "-n", "40", "--per-session", "4", "--interval", "80")
        self.addCleanup(writer.kill)
        watch = self.watch(path, "--poll", "0.1")
        early = EventStream(watch.port)
        self.assertEqual(early.status, 200)
        rts, levels, health = read_until_finished(early, time.monotonic() + 60)
        self.assertEqual(writer.wait(timeout=30), 0)
        expected = dump(path)["spectra"]
        self.assertEqual(len(rts), 40)
        self.assertEqual(levels, [s["msms_level"] + 1 for s in expected])
        self.assertEqual(rts, [round(s["retention_time"], 4) for s in expected])
        self.assertEqual(health["state"], "intact")
        # A page that connects after the end, and one that resumes holding 25 spectra.
        late = EventStream(watch.port)
        self.assertEqual(read_until_finished(late, time.monotonic() + 30)[0], rts)
        resumed = EventStream(watch.port, held=25)
        first = next(json.loads(d) for name, d, _ in resumed.events() if name == "spectra")
        self.assertEqual(first["first"], 25)
        for stream in (early, late, resumed):
            stream.close()
        self.assertEqual(watch.stop(), 0)

    def test_the_page_is_one_document_that_asks_only_its_own_server(self) -> None:
        watch = self.watch(self.finished_analysis(), "--poll", "0.1")
        status, page = watch.get("/")
        self.assertEqual(status, 200)
        text = page.decode()
        self.assertIn("<title>done30.d - Pelidor report</title>", text)
        self.assertIn("new EventSource(", text)
        self.assertIn("connect-src 'self'", text)
        self.assertIsNone(re.search(r"""(src|href)\s*=\s*["']?(https?:)?//""", text))

    def test_lines_print_each_spectrum_and_alert_when_the_writer_stalls(self) -> None:
        path = self.dir / "stalling.d"
        writer = start_writer(path, "-n", "12", "--per-session", "3", "--interval", "50",
                              "--pause-after", "6", "--pause", "1500")
        self.addCleanup(writer.kill)
        result = subprocess.run([CLI, "watch", str(path), "--lines", "--poll", "0.1", "--stall", "0.7"],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = [json.loads(line) for line in result.stdout.splitlines()]
        self.assertEqual([line["index"] for line in lines], list(range(12)))
        self.assertEqual([line["scan"] for line in lines], list(range(1, 13)))
        expected = dump(path)["spectra"]
        self.assertEqual([line["rt"] for line in lines], [s["retention_time"] for s in expected])
        self.assertRegex(result.stderr, r"pelidor watch: alert: no new spectrum for \d+ s")


class Refusals(WatchTestCase):
    def test_bad_requests_are_refused_and_the_server_goes_on_serving(self) -> None:
        watch = self.watch(self.finished_analysis(), "--poll", "0.1")
        long_path = "/" + "a" * 20000
        cases = [
            ("unknown path", b"GET /nothing HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404),
            ("the analysis file by name", b"GET /analysis.zel HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404),
            ("a way up", b"GET /../../../../etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404),
            ("a way up, encoded", b"GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404),
            ("an absolute path", b"GET //etc/passwd HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 404),
            ("POST", b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nabc", 405),
            ("PUT", b"PUT /events HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n", 405),
            ("DELETE", b"DELETE / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405),
            ("OPTIONS", b"OPTIONS / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 405),
            ("a body too large", b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 999999999\r\n\r\nabc", 405),
            ("a URL too long", f"GET {long_path} HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n".encode(), 414),
            ("a name made to point here", b"GET / HTTP/1.1\r\nHost: attacker.example\r\n\r\n", 403),
            ("no request line", b"\x00\x01garbage\r\n\r\n", 400),
            ("an unknown method", b"BREW / HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", 400),
            ("a broken Host header", b"GET / HTTP/1.1\r\nHost 127.0.0.1\r\nno colon here\r\n\r\n", 403),
        ]
        for name, raw, expected in cases:
            with self.subTest(name):
                answer = watch.request(raw)
                self.assertEqual(status_of(answer), expected, answer[:200])
                self.assertNotIn(b"root:", answer)
                self.assertEqual(watch.get("/")[0], 200)
        # A header block larger than the server takes, and a client that sends half a request
        # and goes quiet: neither holds the server up.
        huge = b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Fill: " + b"x" * 100000 + b"\r\n\r\n"
        self.assertNotEqual(status_of(watch.request(huge)), 200)
        with socket.create_connection(("127.0.0.1", watch.port)) as quiet:
            quiet.sendall(b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n")
            self.assertEqual(watch.get("/")[0], 200)
        self.assertEqual(watch.stop(), 0)

    def test_a_client_that_stops_reading_holds_up_neither_the_others_nor_the_stop(self) -> None:
        watch = self.watch(self.finished_analysis(3000), "--poll", "0.1")
        baseline = watch.descriptors()
        stuck = socket.socket()
        stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stuck.connect(("127.0.0.1", watch.port))
        stuck.sendall(b"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        time.sleep(0.5)
        for _ in range(2):
            reader = EventStream(watch.port)
            self.assertEqual(len(read_until_finished(reader, time.monotonic() + 60)[0]), 3000)
            reader.close()
        self.assertEqual(watch.get("/health")[0], 200)
        # Gone, its connection is closed and the server holds the descriptors it held before.
        stuck.close()
        deadline = time.monotonic() + 15
        while watch.descriptors() > baseline and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertEqual(watch.descriptors(), baseline)
        # And one that stays stuck does not keep the server from stopping.
        stuck = socket.socket()
        stuck.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 4096)
        stuck.connect(("127.0.0.1", watch.port))
        stuck.sendall(b"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")
        time.sleep(0.5)
        started = time.monotonic()
        self.assertEqual(watch.stop(), 0)
        self.assertLess(time.monotonic() - started, 8)
        stuck.close()

    def test_streams_beyond_the_bound_are_told_to_come_back(self) -> None:
        watch = self.watch(self.finished_analysis(), "--poll", "0.1", "--max-clients", "2")
        first, second = EventStream(watch.port), EventStream(watch.port)
        self.assertEqual((first.status, second.status), (200, 200))
        self.assertEqual(watch.get("/events")[0], 503)
        self.assertEqual(watch.get("/")[0], 200)
        first.close()
        deadline = time.monotonic() + 15
        while watch.get("/events")[0] != 200 and time.monotonic() < deadline:
            time.sleep(0.2)
        self.assertLess(time.monotonic(), deadline)
        second.close()


class Lifetime(WatchTestCase):
    def test_sigterm_closes_every_connection_and_exits_0(self) -> None:
        watch = self.watch(self.finished_analysis(), "--poll", "0.1")
        streams = [EventStream(watch.port) for _ in range(3)]
        for stream in streams:
            read_until_finished(stream, time.monotonic() + 30)
        started = time.monotonic()
        self.assertEqual(watch.stop(), 0)
        self.assertLess(time.monotonic() - started, 8)
        for stream in streams:
            self.assertEqual(list(stream.events()), [])  # the server closed it
            stream.close()
        assert watch.process.stdout is not None
        self.assertIn("stopped", watch.process.stdout.read())

    def test_another_address_is_used_only_when_asked_and_said_so(self) -> None:
        process = subprocess.Popen([CLI, "watch", str(self.finished_analysis()), "--port", "0", "--bind", "127.0.0.2"],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        try:
            assert process.stdout is not None and process.stderr is not None
            self.assertIn("http://127.0.0.2:", process.stdout.readline())
            self.assertIn("other machines may reach", process.stderr.readline())
        finally:
            process.terminate()
            try:
                status = process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
                raise
            process.stdout.close()
            process.stderr.close()
        self.assertEqual(status, 0)

    def test_command_line_errors(self) -> None:
        path = str(self.finished_analysis())
        cases = [
            (["--port", "abc"], 64), (["--port", "70000"], 64), (["--port", "1.5"], 64), (["--poll", "0"], 64),
            (["--tic-fraction", "2"], 64), (["--ms1-run", "2.5"], 64), (["--max-clients", "0"], 64),
            (["--bogus"], 64), ([], 64),
        ]
        for options, expected in cases:
            with self.subTest(options):
                arguments = [CLI, "watch", *options] + ([path] if options else [])
                self.assertEqual(subprocess.run(arguments, capture_output=True, timeout=10).returncode, expected)
        missing = subprocess.run([CLI, "watch", str(self.dir / "missing.d")], capture_output=True, text=True, timeout=10)
        self.assertEqual(missing.returncode, 2, missing.stderr)


if __name__ == "__main__":
    unittest.main()
