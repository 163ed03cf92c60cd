"""The package and the command line are one project: they report the same version."""

from __future__ import annotations

import os
import re
import subprocess
from importlib.metadata import version

import pytest

import pelidor


def test_package_reports_the_version_of_the_command_line() -> None:
    cli = os.environ.get("PELIDOR_CLI")
    if not cli:
        pytest.skip("PELIDOR_CLI does not name the pelidor command line")
    out = subprocess.run([cli, "--version"], check=True, capture_output=True, text=True).stdout
    match = re.match(r"pelidor (\d+\.\d+\.\d+)\b", out)
    assert match, out
    assert pelidor.__version__ == match.group(1) == version("pelidor")
