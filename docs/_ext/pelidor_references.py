"""Makes the reference pages that must say what the build says.

At every build, before any page is read:
- the command line from the programs' own ``--help`` (``pelidor``, each of its commands, and
  ``zelgen``), so an option added to a program is on the site the next time it is built;
- the automation server from ``com/Pelidor.idl`` (interfaces, members, dispatch identifiers)
  and the error texts of ``com/Pelidor.rc``, so the page follows the type library clients bind to.

The programs are found through PELIDOR_CLI and PELIDOR_ZELGEN (scripts/docs sets them). The pages
land in ``reference/_generated/`` and are pulled into the hand-written pages with ``include``.
"""

from __future__ import annotations

import os
import re
import subprocess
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


def generate(app: Sphinx) -> None:
    root = Path(app.srcdir).parent
    out = Path(app.srcdir) / "reference" / "_generated"
    out.mkdir(parents=True, exist_ok=True)
    pelidor = os.environ.get("PELIDOR_CLI", str(root / "build/release/tools/pelidor/pelidor"))
    zelgen = os.environ.get("PELIDOR_ZELGEN", str(root / "build/release/tools/zelgen/zelgen"))
    for name, text in (("cli.md", cli_page(pelidor, zelgen)), ("automation.md", automation_page(root))):
        target = out / name
        # Rewritten only when it changed, so an unchanged page is not read again.
        if not target.exists() or target.read_text() != text:
            target.write_text(text)


def setup(app: Sphinx) -> dict[str, object]:
    app.connect("builder-inited", generate)
    return {"version": "1", "parallel_read_safe": True, "parallel_write_safe": True}
