"""Checks the built site against what it documents, so a reference cannot fall behind.

- every command that ``pelidor --help`` lists has its section in the command-line reference,
  and every option its own ``--help`` names appears there; so does every option of ``zelgen``;
- every public name of the ``pelidor`` package (``dir(pelidor)`` without modules and typing
  helpers, and the public methods and properties of its classes) has its entry in the Python
  reference;
- every member of every interface in ``com/Pelidor.idl`` has its entry in the automation
  reference, and every error text of ``com/Pelidor.rc`` is shown there;
- every name the R packages' NAMESPACE files export (functions, classes, methods), as R itself
  reads them, has its entry in the R reference;
- every name the JavaScript package exports (``wasm/package/index.js`` and the declarations of
  ``index.d.ts``, with the members of its interfaces) has its entry in the JavaScript reference;
- every tutorial shows the plots its cells draw, as image files beside the page.

The lists are read afresh here (from the programs, the imported package and the IDL's text),
not from what made the pages. Usage: python check_references.py HTML_DIR (PELIDOR_CLI and
PELIDOR_ZELGEN name the programs). Prints what is missing and exits 1, or a summary line.
"""

from __future__ import annotations

import html
import inspect
import os
import re
import subprocess
import sys
import types
from html.parser import HTMLParser

from docutils.nodes import make_id
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "docs/_ext"))
# The ids the pages give each entry; what must have one is read here, from the sources.
from pelidor_references import R_PACKAGES, js_anchor, r_anchor  # noqa: E402


class Page(HTMLParser):
    """The ids and the text of one built page."""

    def __init__(self, path: Path) -> None:
        super().__init__(convert_charrefs=True)
        self.ids: set[str] = set()
        self.chunks: list[str] = []
        self.feed(path.read_text(encoding="utf-8"))
        self.text = html.unescape("".join(self.chunks))

    def handle_starttag(self, tag: str, attrs: list[tuple[str, str | None]]) -> None:
        for key, value in attrs:
            if key == "id" and value:
                self.ids.add(value)

    def handle_data(self, data: str) -> None:
        self.chunks.append(data)


def help_of(program: str, *args: str) -> str:
    return subprocess.run([program, *args, "--help"], capture_output=True, text=True, check=True).stdout


def cli_missing(page: Page, program: str) -> list[str]:
    overview = help_of(program)
    body = overview.split("Commands:", 1)[1] if "Commands:" in overview else ""
    commands = re.findall(r"^  ([a-z][\w-]*)\s", body, re.M)
    missing = [] if commands else ["pelidor --help lists no command"]
    for command in commands:
        if f"cli-{command}" not in page.ids:
            missing.append(f"command {command}: no section")
        for option in sorted(set(re.findall(r"(?<![\w-])--[a-z][\w-]*", help_of(program, command)))):
            section = page.text.split(f"pelidor {command}", 1)[-1]
            if option not in section:
                missing.append(f"command {command}: option {option}")
    # zelgen's help is the page's last section; its usage line starts it.
    zelgen = os.environ.get("PELIDOR_ZELGEN", str(ROOT / "build/release/tools/zelgen/zelgen"))
    if "cli-zelgen" not in page.ids or "Usage: zelgen" not in page.text:
        missing.append("zelgen: no section")
    else:
        section = page.text.split("Usage: zelgen", 1)[1]
        for option in sorted(set(re.findall(r"(?<![\w-])--[a-z][\w-]*", help_of(zelgen)))):
            if option not in section:
                missing.append(f"zelgen: option {option}")
    return missing


def python_names() -> list[str]:
    import typing

    import pelidor

    names = []
    for name in dir(pelidor):
        value = getattr(pelidor, name)
        if name.startswith("_") or isinstance(value, types.ModuleType) or getattr(typing, name, None) is value:
            continue
        names.append(name)
        if inspect.isclass(value) and value.__module__.startswith("pelidor"):
            for member, attribute in vars(value).items():
                if member.startswith("_"):
                    continue
                if callable(attribute) or isinstance(attribute, property | staticmethod | classmethod):
                    names.append(f"{name}.{member}")
    # Imported when first asked for (it needs pyarrow), so dir() cannot list it.
    names.append("to_parquet")
    return names


def python_missing(page: Page) -> list[str]:
    return [f"pelidor.{name}" for name in python_names() if f"pelidor.{name}" not in page.ids]


def automation_missing(page: Page) -> list[str]:
    idl = re.sub(r"//[^\n]*", "", (ROOT / "com/Pelidor.idl").read_text())
    missing = []
    for interface, body in re.findall(r"interface\s+(\w+)\s*:\s*IDispatch\s*\{(.*?)\n\}", idl, re.S):
        for member in re.findall(r"HRESULT\s+(\w+)\s*\(", body):
            if make_id(f"automation-{interface}-{member}") not in page.ids:
                missing.append(f"{interface}.{member}")
    rc = (ROOT / "com/Pelidor.rc").read_text()
    for text in re.findall(r'IDS_ERROR_\w+\s+"([^"]*)"', rc):
        if text not in page.text:
            missing.append(f"error text {text!r}")
    return missing


# R's own reader of NAMESPACE files: exports, exported S4 classes and exported S4 methods.
R_NAMESPACE = r"""
d <- commandArgs(trailingOnly = TRUE)[1]
ns <- parseNamespaceFile(basename(d), dirname(d))
writeLines(c(sprintf("export %s", ns$exports), sprintf("class %s", ns$exportClasses),
             sprintf("method %s", ns$exportMethods)))
"""


def r_missing(page: Page) -> list[str]:
    missing = []
    for package in R_PACKAGES:
        listed = subprocess.run(["Rscript", "-e", R_NAMESPACE, str(ROOT / "r" / package)],
                                capture_output=True, text=True, check=True).stdout.split("\n")
        entries = [line.split(" ", 1) for line in listed if " " in line]
        classes = [name for kind, name in entries if kind == "class"]
        for kind, name in entries:
            if kind == "export":
                wanted = [r_anchor(package, name)]
            elif kind == "class":
                wanted = [r_anchor(package, f"{name}-class")]
            else:
                wanted = [r_anchor(package, f"{name},{c}-method") for c in classes]
            if not any(anchor in page.ids for anchor in wanted):
                missing.append(f"{package}: {name}" + ("" if kind == "export" else f" ({kind})"))
    return missing


def js_missing(page: Page) -> list[str]:
    package = ROOT / "wasm/package"
    declared = (package / "index.d.ts").read_text(encoding="utf-8")
    names = re.findall(r"^export\s+(?:declare\s+)?(?:async\s+)?(?:function|interface|type|const|class)\s+(\w+)",
                       declared, re.M)
    names += re.findall(r"^export\s+(?:async\s+)?(?:function|const|let|class)\s+(\w+)",
                        (package / "index.js").read_text(encoding="utf-8"), re.M)
    missing = [name for name in dict.fromkeys(names) if js_anchor(name) not in page.ids]
    for interface, body in re.findall(r"^export\s+interface\s+(\w+)[^{]*\{(.*?)\n\}", declared, re.M | re.S):
        body = re.sub(r"/\*.*?\*/", "", body, flags=re.S)
        for member in re.findall(r"^\s*(?:readonly\s+)?(\w+)\??\s*[(:]", body, re.M):
            if js_anchor(interface, member) not in page.ids:
                missing.append(f"{interface}.{member}")
    return missing


# The plots each tutorial draws: a page built without its figures (a kernel whose matplotlib
# backend was not the inline one, a cell whose figure was closed) still builds without a warning.
TUTORIAL_PLOTS = {"tutorials/spectrum.html": 2, "tutorials/chromatograms.html": 2, "tutorials/live.html": 1}


class Images(HTMLParser):
    def __init__(self, path: Path) -> None:
        super().__init__()
        self.sources: list[str] = []
        self.feed(path.read_text(encoding="utf-8"))

    def handle_starttag(self, tag: str, attrs: list[tuple[str, str | None]]) -> None:
        if tag == "img":
            self.sources += [value for key, value in attrs if key == "src" and value]


def plots_missing(out: Path) -> list[str]:
    missing = []
    for page, wanted in TUTORIAL_PLOTS.items():
        pictures = [s for s in Images(out / page).sources if s.endswith(".png") and (out / page).parent.joinpath(s).is_file()]
        if len(pictures) < wanted:
            missing.append(f"{page}: {len(pictures)} plots, {wanted} drawn by its cells")
    return missing


def main() -> int:
    out = Path(sys.argv[1])
    program = os.environ.get("PELIDOR_CLI", str(ROOT / "build/release/tools/pelidor/pelidor"))
    problems = {
        "command line (reference/cli.html)": cli_missing(Page(out / "reference/cli.html"), program),
        "Python (reference/python.html)": python_missing(Page(out / "reference/python.html")),
        "automation server (reference/automation.html)": automation_missing(Page(out / "reference/automation.html")),
        "R packages (reference/r.html)": r_missing(Page(out / "reference/r.html")),
        "JavaScript package (reference/javascript.html)": js_missing(Page(out / "reference/javascript.html")),
        "tutorials": plots_missing(out),
    }
    failed = False
    for where, missing in problems.items():
        for entry in missing:
            print(f"missing from the {where}: {entry}", file=sys.stderr)
            failed = True
    if failed:
        return 1
    print(f"references complete: {len(python_names())} Python names, every command, option and automation member,"
          " every R export and JavaScript name;"
          " every tutorial plot drawn")
    return 0


if __name__ == "__main__":
    sys.exit(main())
