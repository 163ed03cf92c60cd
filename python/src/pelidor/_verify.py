"""Checking an analysis file's checksums, as ``pelidor verify`` does."""

from __future__ import annotations

import os
from dataclasses import dataclass
from typing import Literal

from pelidor import _core


@dataclass(frozen=True)
class Verification:
    """What :func:`verify` found.

    ``status`` is ``"clean"``, ``"damaged"`` (damage the reader gets past: the analysis still
    opens) or ``"unreadable"``. ``damage`` lists one line per damaged part; ``error`` says why
    the file or the analysis cannot be opened.
    """

    path: str
    status: Literal["clean", "damaged", "unreadable"]
    file: str
    sessions: int
    blocks: int
    damage: list[str]
    spectra: int
    error: str

    @property
    def clean(self) -> bool:
        """Whether every checksum matched and the analysis opens."""
        return self.status == "clean"

    def __bool__(self) -> bool:
        return self.clean

    def __str__(self) -> str:
        lines = [f"{self.file}: {self.status}"] + [f"damaged: {line}" for line in self.damage]
        if self.error:
            lines.append(f"error: {self.error}")
        return "\n".join(lines)


def verify(path: str | os.PathLike[str]) -> Verification:
    """Check every checksum of the analysis in ``path`` (reading the whole file) and whether it
    still opens. Never raises for a damaged or missing analysis: see ``status``."""
    path = os.fspath(path)
    found = _core.verify(path)
    error = found["open_error"] if not found["file_opens"] else found["analysis_error"]
    return Verification(
        path=path,
        status=found["status"],
        file=found["file"],
        sessions=found["sessions"],
        blocks=found["blocks"],
        damage=list(found["damage"]),
        spectra=found["spectra"],
        error=error,
    )
