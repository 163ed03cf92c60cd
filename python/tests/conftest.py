"""Shared fixtures: the golden analyses of the repository and analyses written by zelgen."""

from __future__ import annotations

import json
import os
import shutil
import subprocess
from pathlib import Path
from typing import Any, Callable

import pytest

REPOSITORY = Path(__file__).resolve().parents[2]
GOLDEN = REPOSITORY / "tests" / "data" / "golden"
GOLDEN_NAMES = sorted(p.name for p in GOLDEN.iterdir() if (p / "analysis.zel").is_file())


def zelgen_path() -> str | None:
    """zelgen from PELIDOR_ZELGEN, else the release build's, else one on PATH."""
    configured = os.environ.get("PELIDOR_ZELGEN")
    if configured:
        if not Path(configured).is_file():
            raise RuntimeError(f"PELIDOR_ZELGEN names no file: {configured}")
        return configured
    built = REPOSITORY / "build" / "release" / "tools" / "zelgen" / "zelgen"
    return str(built) if built.is_file() else shutil.which("zelgen")


@pytest.fixture(params=GOLDEN_NAMES)
def golden(request: pytest.FixtureRequest) -> tuple[Path, dict[str, Any]]:
    """A golden analysis and its expected dump, with @PATH@ standing for the path."""
    path = GOLDEN / request.param
    text = (GOLDEN / f"{request.param}.expected.json").read_text(encoding="utf-8")
    expected = json.loads(text.replace("@PATH@", json.dumps(str(path))[1:-1]))
    return path, expected


@pytest.fixture(scope="session")
def zelgen() -> str:
    found = zelgen_path()
    if found is None:
        pytest.skip("zelgen is not built (set PELIDOR_ZELGEN)")
    return found


@pytest.fixture
def make_analysis(zelgen: str, tmp_path: Path) -> Callable[..., Path]:
    """Writes an analysis with zelgen's options; returns its directory."""

    def make(*options: str, name: str = "run.d") -> Path:
        directory = tmp_path / name
        subprocess.run([zelgen, "--quiet", *options, str(directory)], check=True)
        return directory

    return make
