"""The completeness check fails for each kind of omission it exists to catch.

Each case takes the site just built (PELIDOR_DOCS_HTML), removes one thing from one page, and
expects check_references.py to name exactly what went missing; the untouched site passes.
"""

from __future__ import annotations

import os
import re
import shutil
import subprocess
import sys
from pathlib import Path

import pytest

DOCS = Path(__file__).resolve().parent.parent
BUILT = Path(os.environ.get("PELIDOR_DOCS_HTML", DOCS.parent / "build/docs/html"))

if not (BUILT / "reference/python.html").is_file():
    pytest.skip(f"no built site in {BUILT} (scripts/docs builds it)", allow_module_level=True)


def check(html: Path) -> subprocess.CompletedProcess[str]:
    return subprocess.run([sys.executable, str(DOCS / "check_references.py"), str(html)],
                          capture_output=True, text=True, env=os.environ.copy())


@pytest.fixture
def site(tmp_path: Path) -> Path:
    copy = tmp_path / "html"
    shutil.copytree(BUILT, copy)
    return copy


def test_the_site_as_built_is_complete() -> None:
    done = check(BUILT)
    assert done.returncode == 0, done.stderr
    assert "references complete" in done.stdout


@pytest.mark.parametrize(
    ("page", "pattern", "replacement", "reported"),
    [
        # A method of a public class left out of the Python reference.
        ("reference/python.html", r'id="pelidor\.Analysis\.follow"', "", "pelidor.Analysis.follow"),
        # A public function left out.
        ("reference/python.html", r'id="pelidor\.verify"', "", "pelidor.verify"),
        # A command of pelidor --help without its section.
        ("reference/cli.html", r'id="cli-xic"', "", "command xic: no section"),
        # An option of a command that its section no longer shows.
        ("reference/cli.html", r"--most-intense", "--most", "command convert: option --most-intense"),
        # An option of zelgen that its section no longer shows.
        ("reference/cli.html", r"--peptides", "--pep", "zelgen: option --peptides"),
        # zelgen's section left out.
        ("reference/cli.html", r'id="cli-zelgen"', "", "zelgen: no section"),
        # An automation member without its entry.
        ("reference/automation.html", r'id="automation-imsspectrum-getxyvalues"', "",
         "IMSSpectrum.GetXYValues"),
        # An error text of the server's string table not shown.
        ("reference/automation.html", r"Index out of range", "", "error text 'Index out of range'"),
        # An R function exported by the NAMESPACE whose Rd alias has no entry.
        ("reference/r.html", r'<span id="r-pelidor-xic"></span>', "", "pelidor: xic"),
        # An exported S4 method of the backend without its entry.
        ("reference/r.html", r'<span id="r-msbackendpelidor-peaksdata-msbackendpelidor-method"></span>', "",
         "MsBackendPelidor: peaksData (method)"),
        # A function of the JavaScript package left out.
        ("reference/javascript.html", r'id="js-dump"', "", "missing from the JavaScript package (reference/javascript.html): dump"),
        # A member of one of its interfaces left out.
        ("reference/javascript.html", r'id="js-type-analysis-spectrum"', "", "Analysis.spectrum"),
        # A tutorial whose plots were not drawn into the page.
        ("tutorials/live.html", r"<img [^>]*>", "", "tutorials/live.html: 0 plots"),
    ],
)
def test_an_omission_is_reported(site: Path, page: str, pattern: str, replacement: str, reported: str) -> None:
    path = site / page
    text, count = re.subn(pattern, replacement, path.read_text(encoding="utf-8"))
    assert count, f"{pattern!r} is not in {page}: the case no longer removes anything"
    path.write_text(text, encoding="utf-8")
    done = check(site)
    assert done.returncode == 1
    assert reported in done.stderr
    # Only what was removed is reported.
    assert len(done.stderr.strip().splitlines()) == 1, done.stderr
