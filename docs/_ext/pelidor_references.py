"""Makes the reference pages that must say what the build says.

At every build, before any page is read:
- the command line from the programs' own ``--help`` (``pelidor``, each of its commands, and
  ``zelgen``), so an option added to a program is on the site the next time it is built;
- the automation server from ``com/Pelidor.idl`` (interfaces, members, dispatch identifiers)
  and the error texts of ``com/Pelidor.rc``, so the page follows the type library clients bind to;
- the R packages from their Rd files (``r/*/man``), rendered by R's own ``tools::Rd2HTML``, so
  the page is the help R users get with ``?openAnalysis``;
- the JavaScript package from its TypeScript declarations (``wasm/package/index.d.ts``).

The programs are found through PELIDOR_CLI and PELIDOR_ZELGEN (scripts/docs sets them), R through
Rscript on PATH. The pages
land in ``reference/_generated/`` and are pulled into the hand-written pages with ``include``.
"""

from __future__ import annotations

import html
import os
import re
import subprocess
import tempfile
from dataclasses import dataclass, field
from pathlib import Path

from sphinx.application import Sphinx
from sphinx.errors import ExtensionError

FENCE = "````"


def run_help(program: str, *args: str) -> str:
    done = subprocess.run([program, *args, "--help"], capture_output=True, text=True, timeout=60)
    if done.returncode != 0:
        raise ExtensionError(f"{program} {' '.join(args)} --help failed ({done.returncode}): {done.stderr}")
    return done.stdout


def command_names(overview: str) -> list[str]:
    """The commands listed under 'Commands:' in ``pelidor --help``, in its order."""
    names: list[str] = []
    listing = False
    for line in overview.splitlines():
        if line.startswith("Commands:"):
            listing = True
            continue
        if listing:
            match = re.match(r"^  (\S+)\s", line)
            if not match:
                break
            names.append(match.group(1))
    return names


def cli_page(pelidor: str, zelgen: str) -> str:
    overview = run_help(pelidor)
    names = command_names(overview)
    if not names:
        raise ExtensionError(f"{pelidor} --help lists no command:\n{overview}")
    parts = [
        "(cli-pelidor)=",
        "## pelidor",
        "",
        f"{FENCE}text",
        overview.rstrip(),
        FENCE,
        "",
    ]
    for name in names:
        parts += [
            f"(cli-{name})=",
            f"### pelidor {name}",
            "",
            f"{FENCE}text",
            run_help(pelidor, name).rstrip(),
            FENCE,
            "",
        ]
    parts += ["(cli-zelgen)=", "## zelgen", "", f"{FENCE}text", run_help(zelgen).rstrip(), FENCE, ""]
    return "\n".join(parts)


@dataclass
class Member:
    name: str
    kind: str  # "property" (read-only) or "method"
    dispid: str
    help: str
    parameters: list[str] = field(default_factory=list)
    returns: str = ""


@dataclass
class Interface:
    name: str
    help: str
    members: list[Member] = field(default_factory=list)


def split_parameters(text: str) -> list[str]:
    """The parameters of a member, split at the commas outside attribute brackets."""
    parameters, depth, current = [], 0, ""
    for character in text:
        depth += {"[": 1, "]": -1}.get(character, 0)
        if character == "," and depth == 0:
            parameters.append(current)
            current = ""
        else:
            current += character
    parameters.append(current)
    return [" ".join(p.split()) for p in parameters if p.strip()]


# What each member does, in a client's terms; the IDL's help strings only name the members.
MEANINGS = {
    "IMSAnalysis.MSSpectra": "The spectra of the open analysis, a collection counted from 1.",
    "IMSAnalysis.Open": "Opens the analysis in the folder `DataFilePath` (read-only). Fails when the folder "
    "holds no analysis, when its file is corrupt, or when this object already has one open.",
    "IMSAnalysis.OperatorName": "The operator's user name.",
    "IMSAnalysis.AnalysisName": "The name of the analysis folder.",
    "IMSAnalysis.AnalysisDateTime": "The acquisition time as an automation `DATE`, in the zone it was stored in.",
    "IMSAnalysis.SampleName": "The sample's name.",
    "IMSAnalysis.MethodName": "The acquisition method's name.",
    "IMSSpectra.Count": "The number of spectra.",
    "IMSSpectra._NewEnum": "The enumerator behind `For Each` (VBScript) and `foreach` (PowerShell, C#).",
    "IMSSpectra.Item": "The spectrum at `index`, 1 to `Count`; the default member, so `spectra(1)` works.",
    "IMSSpectrum.GetXYValues": "Fills `pXValues` with the m/z and `pYValues` with the intensities "
    "(arrays of doubles) and returns the number of points: the line spectrum for `bProfile` 0, the "
    "profile for 1. A spectrum without data of that kind gives 0 points.",
    "IMSSpectrum.MSMSLevel": "The number of precursor stages: 0 for a full scan, 1 for MS/MS.",
    "IMSSpectrum.RetentionTime": "The retention time in seconds.",
    "IMSSpectrum.GetPrecursors": "Fills `pVal` with the precursor m/z values in stored order and returns "
    "their number (0 for a full scan).",
    "IMSSpectrum.MSSpectrumParameters": "The spectrum's acquisition parameters (instrument type, polarity, "
    "ion source, mass range mode, as recorded).",
    "IMSSpectrumEnumerator.Next": "The next `celt` spectra into `regelt`; `pceltFetched` says how many came.",
    "IMSSpectrumEnumerator.Skip": "Skips `celt` spectra.",
    "IMSSpectrumEnumerator.Reset": "Back to the first spectrum.",
    "IMSSpectrumEnumerator.Clone": "An enumerator at the same place.",
    "IMSSpectrumParameters.Count": "The number of parameters.",
    "IMSSpectrumParameters.Item": "A parameter by its position (1 to `Count`) or by its name; the default member.",
    "IMSSpectrumParameter.GroupName": "The parameter's group.",
    "IMSSpectrumParameter.ParameterName": "The parameter's display name.",
    "IMSSpectrumParameter.ParameterValue": "A number (`Double`) or a text (`String`).",
}


def anchor_of(interface: str, member: str) -> str:
    """The label of a member's section; docs/check_references.py looks for the id made from it."""
    return f"automation-{interface}-{member}".lower()


def parse_idl(text: str) -> tuple[list[Interface], list[tuple[str, str, str]]]:
    """The interfaces with their members, and the classes (name, interface, help)."""
    text = re.sub(r"//[^\n]*", "", text)
    interfaces: list[Interface] = []
    for match in re.finditer(r"\[([^\]]*)\]\s*interface\s+(\w+)\s*:\s*IDispatch\s*\{(.*?)\n\}", text, re.S):
        attributes, name, body = match.groups()
        helptext = re.search(r'helpstring\("([^"]*)"\)', attributes)
        interface = Interface(name, helptext.group(1) if helptext else "")
        for member in re.finditer(r"\[([^\]]*)\]\s*HRESULT\s+(\w+)\s*\((.*?)\);", body, re.S):
            member_attributes, member_name, parameters = member.groups()
            dispid = re.search(r"\bid\(([^)]*)\)", member_attributes)
            member_help = re.search(r'helpstring\("([^"]*)"\)', member_attributes)
            kind = "property" if "propget" in member_attributes else "method"
            entry = Member(member_name, kind, dispid.group(1) if dispid else "",
                           member_help.group(1) if member_help else "")
            for parameter in split_parameters(parameters):
                parameter = " ".join(parameter.split())
                if "retval" in parameter:
                    entry.returns = re.sub(r"\[[^\]]*\]\s*", "", parameter).rsplit(" ", 1)[0].rstrip("*")
                else:
                    entry.parameters.append(parameter)
            interface.members.append(entry)
        interfaces.append(interface)
    classes = []
    for match in re.finditer(r"\[([^\]]*)\]\s*coclass\s+(\w+)\s*\{[^}]*?\[default\]\s*interface\s+(\w+)", text, re.S):
        attributes, name, interface_name = match.groups()
        creatable = "noncreatable" not in attributes
        classes.append((name, interface_name, "created by clients" if creatable else "handed out by other objects"))
    return interfaces, classes


def parse_messages(rc_text: str, ids_text: str) -> list[tuple[str, str, str]]:
    """The string table's error texts: (number, identifier, text)."""
    numbers = dict(re.findall(r"#define\s+(IDS_\w+)\s+(\d+)", ids_text))
    table = re.search(r"STRINGTABLE\s*BEGIN(.*?)END", rc_text, re.S)
    if not table:
        raise ExtensionError("com/Pelidor.rc holds no string table")
    return [(numbers.get(ident, "?"), ident, message)
            for ident, message in re.findall(r'(IDS_ERROR_\w+)\s+"([^"]*)"', table.group(1))]


def automation_page(root: Path) -> str:
    interfaces, classes = parse_idl((root / "com/Pelidor.idl").read_text())
    if not interfaces:
        raise ExtensionError("com/Pelidor.idl declares no interface")
    messages = parse_messages((root / "com/Pelidor.rc").read_text(), (root / "com/ResourceIds.h").read_text())
    parts = ["## Classes", "", "| Class | Default interface | Made how |", "| --- | --- | --- |"]
    parts += [f"| `{name}` | [{interface}](#{interface.lower()}) | {how} |" for name, interface, how in classes]
    parts.append("")
    for interface in interfaces:
        parts += [f"({interface.name.lower()})=", f"## {interface.name}", "", f"{interface.help}.", ""]
        for member in interface.members:
            parameters = ", ".join(member.parameters)
            signature = f"{member.name}({parameters})" if member.kind == "method" or parameters else member.name
            kind = "property (read-only)" if member.kind == "property" else "method"
            meaning = MEANINGS.get(f"{interface.name}.{member.name}", "")
            parts += [f"({anchor_of(interface.name, member.name)})=", f"### {interface.name}.{member.name}", "",
                      f"{FENCE}text", f"{signature}" + (f" -> {member.returns}" if member.returns else ""),
                      FENCE, "", f"{meaning} *{kind}, dispatch identifier {member.dispid}.*", ""]
    parts += ["(automation-errors)=", "## Error texts", "",
              "A failing member returns a failing HRESULT (`E_FAIL` mostly; `E_POINTER` for a missing",
              "out pointer, `E_INVALIDARG`, `E_OUTOFMEMORY`, `E_UNEXPECTED` where they say more) and sets",
              "the error description that scripts read",
              "as `Err.Description` (VBScript), the exception's message (PowerShell, C#). Its text is",
              "one of these, or the access layer's own message naming the analysis path when an",
              "analysis is missing or corrupt:", "",
              "| Number | Identifier | Text |", "| --- | --- | --- |"]
    parts += [f"| {number} | `{ident}` | {message} |" for number, ident, message in messages]
    parts.append("")
    return "\n".join(parts)


# The R packages, in the order the page shows them.
R_PACKAGES = ("pelidor", "MsBackendPelidor")

# R converts each Rd file with the system macros (\\method, \\S4method...) that R CMD Rdconv
# loads too; links are left out, since they would point into an R installation's help folders.
RD_TO_HTML = r"""
args <- commandArgs(trailingOnly = TRUE)
macros <- tools::loadRdMacros(file.path(R.home("share"), "Rd", "macros", "system.Rd"))
for (f in args[-1]) {
  rd <- tools::parse_Rd(f, macros = macros)
  tools::Rd2HTML(rd, file.path(args[1], sub("[.]Rd$", ".html", basename(f))), no_links = TRUE)
}
"""


def r_anchor(package: str, alias: str) -> str:
    """The id of an Rd alias on the R reference page; docs/check_references.py looks for it.

    Replacement functions and operators become words (``mz<-`` -> ``mz-replace``, ``$<-`` ->
    ``dollar-replace``), so that ``mz`` and ``mz<-`` keep ids of their own.
    """
    slug = alias.replace("<-", "-replace").replace("$", "dollar").replace("[[", "subset2").replace("[", "subset")
    slug = re.sub(r"[^A-Za-z0-9]+", "-", slug).strip("-").lower()
    return f"r-{package.lower()}-{slug}"


def rd_field(text: str, name: str) -> list[str]:
    return [" ".join(value.split()) for value in re.findall(r"^\\" + name + r"\{(.*?)\}\s*$", text, re.M)]


def rd_body(page: str, source: Path) -> str:
    """The help page R wrote, without its head, title bar and title (the section heading says it)."""
    match = re.search(r"<h2>.*?</h2>(.*)</div>\s*</body>", page, re.S)
    if not match:
        raise ExtensionError(f"R wrote no help page for {source}")
    body = re.sub(r"<h3>(.*?)</h3>", r'<p class="rubric">\1</p>', match.group(1))
    return body.strip()


def r_page(root: Path) -> str:
    files = [(package, rd) for package in R_PACKAGES for rd in sorted((root / "r" / package / "man").glob("*.Rd"))]
    if not files:
        raise ExtensionError(f"no Rd files in {root / 'r'}/*/man")
    with tempfile.TemporaryDirectory(prefix="pelidor-rd-") as out:
        done = subprocess.run(["Rscript", "-e", RD_TO_HTML, out, *[str(rd) for _, rd in files]],
                              capture_output=True, text=True, timeout=300)
        if done.returncode != 0:
            raise ExtensionError(f"Rscript could not render the Rd files ({done.returncode}): {done.stderr}")
        pages = {rd: (Path(out) / f"{rd.stem}.html").read_text(encoding="utf-8") for _, rd in files}
    parts: list[str] = []
    for package in R_PACKAGES:
        parts += [f"({r_anchor(package, 'package')})=", f"## {package}", ""]
        for owner, rd in files:
            if owner != package:
                continue
            text = rd.read_text(encoding="utf-8")
            name, title = rd_field(text, "name"), rd_field(text, "title")
            aliases = rd_field(text, "alias")
            if not name or not title:
                raise ExtensionError(f"{rd} has no \\name or \\title")
            spans = "".join(f'<span id="{html.escape(r_anchor(package, alias))}"></span>' for alias in aliases)
            parts += [f"### {name[0]}: {title[0]}", "", f"{FENCE}{{raw}} html",
                      f'<div class="rd">{spans}', rd_body(pages[rd], rd), "</div>", FENCE, ""]
    return "\n".join(parts)


@dataclass
class Declaration:
    kind: str  # "function", "interface" or "type"
    name: str
    doc: str
    text: str
    members: list[tuple[str, str, str]] = field(default_factory=list)  # (name, doc, text)


def doc_text(comment: str | None) -> str:
    """A /** ... */ comment as one paragraph of text."""
    if not comment:
        return ""
    lines = [re.sub(r"^\s*\*\s?", "", line) for line in comment.strip().splitlines()]
    return " ".join(" ".join(lines).split())


def parse_declarations(text: str) -> list[Declaration]:
    """The exported declarations of a .d.ts file, with their /** */ comments, in file order.

    A function or type ends at the first ';' that ends a line (an inline object type may hold
    braces); an interface at the '}' that starts a line.
    """
    declarations = []
    head = re.compile(r"(?:/\*\*(?P<doc>(?:(?!\*/).)*)\*/\s*)?^export\s+(?P<kind>function|interface|type)\s+(?P<name>\w+)",
                      re.S | re.M)
    for match in head.finditer(text):
        kind, name, doc = match.group("kind"), match.group("name"), doc_text(match.group("doc"))
        rest = text[match.end():]
        if kind == "interface":
            body = re.match(r"([^{]*)\{(.*?)\n\}", rest, re.S)
            if not body:
                raise ExtensionError(f"interface {name}: no body")
            declaration = Declaration(kind, name, doc, " ".join(f"interface {name}{body.group(1)}".split()))
            for member in re.finditer(r"(?:/\*\*(?P<doc>(?:(?!\*/).)*)\*/\s*)?^\s*(?P<text>(?:readonly\s+)?(?P<name>\w+)\??\s*[(:].*?);[ \t]*$",
                                      body.group(2), re.S | re.M):
                declaration.members.append((member.group("name"), doc_text(member.group("doc")),
                                            " ".join(member.group("text").split())))
        else:
            end = re.match(r"(.*?);[ \t]*$", rest, re.S | re.M)
            if not end:
                raise ExtensionError(f"{kind} {name}: no end")
            declaration = Declaration(kind, name, doc, " ".join(f"{kind} {name}{end.group(1)};".split()))
        declarations.append(declaration)
    return declarations


def js_anchor(*names: str) -> str:
    """The id of a declaration (or of an interface's member) on the JavaScript reference page.

    Ids are not told apart by case (a function reportData and its result's type ReportData), so a
    type's, capitalised as TypeScript's are, says that it is one."""
    kind = "type-" if names[0][:1].isupper() else ""
    return "js-" + kind + "-".join(name.lower() for name in names)


def js_page(root: Path) -> str:
    source = root / "wasm/package/index.d.ts"
    if not source.is_file():
        raise ExtensionError(f"no {source}")
    declarations = parse_declarations(source.read_text(encoding="utf-8"))
    if not declarations:
        raise ExtensionError(f"{source} exports nothing")
    parts: list[str] = []
    for heading, kinds in (("Functions", ("function",)), ("Types", ("interface", "type"))):
        parts += [f"## {heading}", ""]
        for d in (d for d in declarations if d.kind in kinds):
            parts += [f"({js_anchor(d.name)})=", f"### {d.name}", "", f"{FENCE}ts", d.text, FENCE, ""]
            if d.doc:
                parts += [d.doc, ""]
            # A member is a line of its own, its signature then what it means: an interface reads
            # as one short block.
            for member, doc, text in d.members:
                parts += [f"({js_anchor(d.name, member)})=", f"`{text}`" + (f": {doc}" if doc else ""), ""]
    return "\n".join(parts)


def generate(app: Sphinx) -> None:
    root = Path(app.srcdir).parent
    out = Path(app.srcdir) / "reference" / "_generated"
    out.mkdir(parents=True, exist_ok=True)
    pelidor = os.environ.get("PELIDOR_CLI", str(root / "build/release/tools/pelidor/pelidor"))
    zelgen = os.environ.get("PELIDOR_ZELGEN", str(root / "build/release/tools/zelgen/zelgen"))
    pages = (("cli.md", cli_page(pelidor, zelgen)), ("automation.md", automation_page(root)),
             ("r.md", r_page(root)), ("javascript.md", js_page(root)))
    for name, text in pages:
        target = out / name
        # Rewritten only when it changed, so an unchanged page is not read again.
        if not target.exists() or target.read_text() != text:
            target.write_text(text)


def setup(app: Sphinx) -> dict[str, object]:
    app.connect("builder-inited", generate)
    return {"version": "1", "parallel_read_safe": True, "parallel_write_safe": True}
