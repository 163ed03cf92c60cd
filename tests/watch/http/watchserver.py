"""Runs `pelidor watch` and `zelgen --live` for the tests and the load check, and reads the
server's event stream with the standard library only (so these run on any Python 3.11+)."""

from __future__ import annotations

import json
import os
import re
import signal
import socket
import subprocess
import time
from pathlib import Path
from typing import Iterator

REPOSITORY = Path(__file__).resolve().parents[3]
BUILD = REPOSITORY / "build" / "release" / "tools"
CLI = os.environ.get("PELIDOR_CLI", str(BUILD / "pelidor" / "pelidor"))
ZELGEN = os.environ.get("PELIDOR_ZELGEN", str(BUILD / "zelgen" / "zelgen"))


def start_writer(path: Path, *options: str) -> subprocess.Popen[str]:
    """zelgen --live, returned once the records are written (the analysis then opens)."""
    writer = subprocess.Popen([ZELGEN, "--live", "--points", "100", *options, str(path)],
                              stdout=subprocess.PIPE, text=True)
    assert writer.stdout is not None
    line = writer.stdout.readline()
    assert line.startswith("running: records written"), line
    return writer


class Watch:
    """A `pelidor watch` process on a free loopback port (or the port given)."""

    def __init__(self, path: Path, *options: str, port: int = 0) -> None:
        self.process = subprocess.Popen([CLI, "watch", str(path), "--port", str(port), *options],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        assert self.process.stdout is not None
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/", line)
        if not found:
            self.process.kill()
            raise AssertionError(f"no address in {line!r}; stderr: {self.process.stderr.read() if self.process.stderr else ''}")
        self.port = int(found.group(1))

    def stop(self, timeout: float = 10) -> int:
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
        return self.process.wait(timeout=timeout)

    def kill(self) -> None:
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        for pipe in (self.process.stdout, self.process.stderr):
            if pipe is not None:
                pipe.close()

    def descriptors(self) -> int:
        return len(os.listdir(f"/proc/{self.process.pid}/fd"))

    def resident_kib(self) -> int:
        for line in Path(f"/proc/{self.process.pid}/status").read_text().splitlines():
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
        raise AssertionError("no VmRSS")

    def request(self, raw: bytes, timeout: float = 10) -> bytes:
        """Sends the bytes as they are and returns the one answer: its head and its body (by its
        length), or what came before the server closed the connection."""
        with socket.create_connection(("127.0.0.1", self.port), timeout=timeout) as connection:
            try:
                connection.sendall(raw)
            except (BrokenPipeError, ConnectionResetError):
                pass  # refused before it was all sent; the answer may still be there
            answer = b""
            try:
                while b"\r\n\r\n" not in answer:
                    chunk = connection.recv(65536)
                    if not chunk:
                        return answer
                    answer += chunk
                head, _, body = answer.partition(b"\r\n\r\n")
                found = re.search(rb"(?i)\r\ncontent-length: *(\d+)", head)
                length = int(found.group(1)) if found else 0
                while len(body) < length:
                    chunk = connection.recv(65536)
                    if not chunk:
                        break
                    body += chunk
                return head + b"\r\n\r\n" + body
            except ConnectionResetError:
                return answer

    def get(self, path: str = "/", host: str = "127.0.0.1") -> tuple[int, bytes]:
        answer = self.request(f"GET {path} HTTP/1.1\r\nHost: {host}\r\nConnection: close\r\n\r\n".encode())
        return status_of(answer), answer.partition(b"\r\n\r\n")[2]


def status_of(answer: bytes) -> int:
    found = re.match(rb"HTTP/1\.[01] (\d{3}) ", answer)
    return int(found.group(1)) if found else 0


class EventStream:
    """One client of /events: a socket read line by line, the events as (name, data, id)."""

    def __init__(self, port: int, held: int | None = None, timeout: float = 30) -> None:
        self.socket = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        resume = "" if held is None else f"Last-Event-ID: {held}\r\n"
        self.socket.sendall(f"GET /events HTTP/1.1\r\nHost: 127.0.0.1\r\n{resume}\r\n".encode())
        self.file = self.socket.makefile("rb")
        head = b""
        while not head.endswith(b"\r\n\r\n"):
            byte = self.file.read(1)
            if not byte:
                break
            head += byte
        self.status = status_of(head)
        self.chunked = b"transfer-encoding: chunked" in head.lower()
        self._buffer = b""

    def _more(self) -> bool:
        if not self.chunked:
            data = self.file.read1(65536)
            self._buffer += data
            return bool(data)
        size_line = self.file.readline()
        if not size_line:
            return False
        size = int(size_line.strip() or b"0", 16)
        if size == 0:
            return False
        self._buffer += self.file.read(size)
        self.file.readline()
        return True

    def events(self) -> Iterator[tuple[str, str, str | None]]:
        name, data, ident = "message", [], None
        while True:
            while b"\n" not in self._buffer:
                if not self._more():
                    return
            line, _, self._buffer = self._buffer.partition(b"\n")
            text = line.decode()
            if text == "":
                if data:
                    yield name, "\n".join(data), ident
                name, data, ident = "message", [], None
            elif text.startswith(":"):
                continue
            else:
                field, _, value = text.partition(":")
                value = value[1:] if value.startswith(" ") else value
                if field == "event":
                    name = value
                elif field == "data":
                    data.append(value)
                elif field == "id":
                    ident = value

    def close(self) -> None:
        self.file.close()
        self.socket.close()


def read_until_finished(stream: EventStream, deadline: float) -> tuple[list[float], list[int], dict]:
    """The retention times and levels of every spectrum the stream sends, until its health says
    the acquisition finished and every spectrum came; checks each spectrum comes once, in order."""
    rts: list[float] = []
    levels: list[int] = []
    health: dict = {}
    for name, data, ident in stream.events():
        if name == "spectra":
            chunk = json.loads(data)
            assert chunk["first"] == len(rts), (chunk["first"], len(rts))
            rts += chunk["rt"]
            levels += chunk["level"]
            assert ident == str(len(rts))
        elif name == "health":
            health = json.loads(data)
            if health["finished"] and health["count"] == len(rts):
                break
        if time.monotonic() > deadline:
            raise AssertionError(f"not finished in time: {len(rts)} spectra, health {health}")
    return rts, levels, health


def dump(path: Path) -> dict:
    out = subprocess.run([CLI, "dump", "--no-arrays", str(path)], check=True, capture_output=True, text=True).stdout
    return json.loads(out)
