"""Search engines read what `pelidor convert` writes by default and identify the peptides in it.

A `zelgen --peptides` run of proteins written here is converted with no option but the output's
name (run.mzML, run.mgf), and Comet (Debian's comet-ms) and X!Tandem (Debian's tandem-mass)
search both files against those proteins, other proteins that are not in the run, and the
reversed sequences of all as decoys. Each engine must read every MS/MS spectrum (the count its
log gives) and, at 1% FDR by target-decoy, identify at least 90% of the peptide spectra as the
peptide written (zelgen's truth file).

Run by scripts/search-test (the release build's pelidor and zelgen, or PELIDOR_CLI and
PELIDOR_ZELGEN); python3's standard library only.
"""

from __future__ import annotations

import csv
import os
import random
import re
import shutil
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ET
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
PELIDOR = os.environ.get("PELIDOR_CLI", str(ROOT / "build/release/tools/pelidor/pelidor"))
ZELGEN = os.environ.get("PELIDOR_ZELGEN", str(ROOT / "build/release/tools/zelgen/zelgen"))
COMET = "/usr/bin/comet-ms"
TANDEM = "/usr/bin/tandem"
DECOY = "DECOY_"
# Amino acids at about their frequencies in proteins (K and R set the tryptic peptide lengths).
AMINO_ACIDS = "ACDEFGHIKLMNPQRSTVWY"
WEIGHTS = [8.3, 1.4, 5.5, 6.8, 3.9, 7.1, 2.3, 5.9, 5.8, 9.7, 2.4, 4.1, 4.7, 3.9, 5.4, 6.6, 5.3, 6.9, 1.1, 2.9]


def proteins(rng: random.Random, prefix: str, count: int, length: int) -> list[tuple[str, str]]:
    return [(f"{prefix}{i:03d}", "M" + "".join(rng.choices(AMINO_ACIDS, WEIGHTS, k=length - 1))) for i in range(count)]


def write_fasta(path: Path, entries: list[tuple[str, str]]) -> None:
    with path.open("w", encoding="ascii") as out:
        for name, sequence in entries:
            out.write(f">{name}\n")
            for start in range(0, len(sequence), 60):
                out.write(sequence[start:start + 60] + "\n")


def same_peptide(a: str, b: str) -> bool:
    # Neither engine nor mass tells leucine from isoleucine.
    return a.replace("I", "L") == b.replace("I", "L")


def identified_at_fdr(psms: dict[int, tuple[float, str, bool]], fdr: float) -> dict[int, str]:
    """The spectra whose best match (expect value, peptide, is decoy) passes the FDR, by q-value
    from the decoys among the matches at least as good."""
    ranked = sorted(psms.items(), key=lambda item: item[1][0])
    q_values = []
    targets = decoys = 0
    for _, (_, _, decoy) in ranked:
        decoys += decoy
        targets += not decoy
        q_values.append(decoys / max(targets, 1))
    for i in range(len(q_values) - 2, -1, -1):
        q_values[i] = min(q_values[i], q_values[i + 1])
    return {scan: peptide for (scan, (_, peptide, decoy)), q in zip(ranked, q_values) if q <= fdr and not decoy}


COMET_PARAMS = """# comet_version 2019.01 rev. 5
database_name = {database}
decoy_search = 0
num_threads = 2
peptide_mass_tolerance = 20.0
peptide_mass_units = 2
mass_type_parent = 1
mass_type_fragment = 1
precursor_tolerance_type = 1
isotope_error = 0
search_enzyme_number = 1
num_enzyme_termini = 2
allowed_missed_cleavage = 1
variable_mod01 = 0.0 X 0 3 -1 0 0 0.0
max_variable_mods_in_peptide = 0
fragment_bin_tol = 1.0005
fragment_bin_offset = 0.4
theoretical_fragment_ions = 1
use_B_ions = 1
use_Y_ions = 1
output_sqtstream = 0
output_sqtfile = 0
output_txtfile = 1
output_pepxmlfile = 0
output_percolatorfile = 0
print_expect_score = 1
num_output_lines = 1
show_fragment_ions = 0
precursor_charge = 0 0
ms_level = 2
activation_method = ALL
digest_mass_range = 600.0 5000.0
peptide_length_range = 5 63
num_results = 100
max_fragment_charge = 2
max_precursor_charge = 4
clip_nterm_methionine = 0
spectrum_batch_size = 0
decoy_prefix = DECOY_
equal_I_and_L = 1
minimum_peaks = 10
add_C_cysteine = 0.0

[COMET_ENZYME_INFO]
0.  No_enzyme              0      -           -
1.  Trypsin                1      KR          P
"""

TANDEM_INPUT = """<?xml version="1.0"?>
<bioml>
  <note type="input" label="list path, taxonomy information">{taxonomy}</note>
  <note type="input" label="protein, taxon">test</note>
  <note type="input" label="spectrum, path">{spectra}</note>
  <note type="input" label="output, path">{output}</note>
  <note type="input" label="output, results">all</note>
  <note type="input" label="output, maximum valid expectation value">1000</note>
  <note type="input" label="output, spectra">yes</note>
  <note type="input" label="output, proteins">yes</note>
  <note type="input" label="output, sequences">no</note>
  <note type="input" label="output, path hashing">no</note>
  <note type="input" label="output, histograms">no</note>
  <note type="input" label="spectrum, fragment monoisotopic mass error">0.5</note>
  <note type="input" label="spectrum, fragment monoisotopic mass error units">Daltons</note>
  <note type="input" label="spectrum, parent monoisotopic mass error plus">20</note>
  <note type="input" label="spectrum, parent monoisotopic mass error minus">20</note>
  <note type="input" label="spectrum, parent monoisotopic mass error units">ppm</note>
  <note type="input" label="spectrum, parent monoisotopic mass isotope error">no</note>
  <note type="input" label="spectrum, fragment mass type">monoisotopic</note>
  <note type="input" label="spectrum, maximum parent charge">4</note>
  <note type="input" label="spectrum, use noise suppression">no</note>
  <note type="input" label="spectrum, minimum parent m+h">500.0</note>
  <note type="input" label="spectrum, minimum fragment mz">50.0</note>
  <note type="input" label="spectrum, minimum peaks">5</note>
  <note type="input" label="spectrum, total peaks">100</note>
  <note type="input" label="spectrum, threads">2</note>
  <note type="input" label="protein, cleavage site">[RK]|{{P}}</note>
  <note type="input" label="protein, cleavage semi">no</note>
  <note type="input" label="scoring, maximum missed cleavage sites">1</note>
  <note type="input" label="scoring, b ions">yes</note>
  <note type="input" label="scoring, y ions">yes</note>
  <note type="input" label="scoring, include reverse">no</note>
  <note type="input" label="refine">no</note>
</bioml>
"""

TANDEM_TAXONOMY = """<?xml version="1.0"?>
<bioml label="x! taxon-to-file matching list">
  <taxon label="test"><file format="peptide" URL="{database}" /></taxon>
</bioml>
"""


class SearchEnginesIdentifyTheDefaultOutputs(unittest.TestCase):
    work: Path
    truth: dict[int, str]
    outputs: dict[str, Path]
    database: Path

    @classmethod
    def setUpClass(cls) -> None:
        for program in (PELIDOR, ZELGEN, COMET, TANDEM):
            if not os.access(program, os.X_OK):
                raise AssertionError(f"{program} is missing (scripts/build release; scripts/deps installs the engines)")
        cls.work = Path(tempfile.mkdtemp(prefix="pelidor-search-"))
        rng = random.Random(35)
        sample = proteins(rng, "SAMPLE", 6, 420)
        others = proteins(rng, "OTHER", 60, 420)
        write_fasta(cls.work / "sample.fasta", sample)
        targets = sample + others
        cls.database = cls.work / "search.fasta"
        write_fasta(cls.database, targets + [(DECOY + name, sequence[::-1]) for name, sequence in targets])

        analysis = cls.work / "run.d"
        subprocess.run([ZELGEN, "--quiet", "--peptides", str(cls.work / "sample.fasta"), str(analysis)], check=True)
        with (analysis / "peptides.tsv").open(encoding="ascii") as rows:
            cls.truth = {int(row["scan"]): row["peptide"] for row in csv.DictReader(rows, delimiter="\t")}
        cls.outputs = {}
        for name in ("run.mzML", "run.mgf"):
            # The defaults as users get them: nothing but the file's name.
            subprocess.run([PELIDOR, "convert", str(analysis), "-o", str(cls.work / "out" / name)], check=True,
                           stdout=subprocess.DEVNULL)
            cls.outputs[name] = cls.work / "out" / name

    @classmethod
    def tearDownClass(cls) -> None:
        shutil.rmtree(cls.work, ignore_errors=True)

    def comet(self, spectra: Path) -> tuple[int, dict[int, tuple[float, str, bool]]]:
        folder = self.work / f"comet-{spectra.suffix[1:]}"
        folder.mkdir()
        (folder / "comet.params").write_text(COMET_PARAMS.format(database=self.database), encoding="ascii")
        run = subprocess.run([COMET, f"-P{folder / 'comet.params'}", f"-N{folder / 'result'}", str(spectra)],
                             capture_output=True, text=True, cwd=folder)
        log = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, log)
        self.assertNotIn("will not be read", log)
        psms: dict[int, tuple[float, str, bool]] = {}
        with (folder / "result.txt").open(encoding="ascii") as rows:
            next(rows)  # the version line
            for row in csv.DictReader(rows, delimiter="\t"):
                scan = int(row["scan"])
                expect = float(row["e-value"])
                if scan not in psms or expect < psms[scan][0]:
                    decoy = all(p.startswith(DECOY) for p in row["protein"].split(","))
                    psms[scan] = (expect, row["plain_peptide"], decoy)
        return self.count_from_log(log, r"Load spectra:\s*(\d+)", "comet"), psms

    def tandem(self, spectra: Path) -> tuple[int, dict[int, tuple[float, str, bool]]]:
        folder = self.work / f"tandem-{spectra.suffix[1:]}"
        folder.mkdir()
        (folder / "taxonomy.xml").write_text(TANDEM_TAXONOMY.format(database=self.database), encoding="ascii")
        (folder / "input.xml").write_text(
            TANDEM_INPUT.format(taxonomy=folder / "taxonomy.xml", spectra=spectra, output=folder / "output.xml"),
            encoding="ascii")
        run = subprocess.run([TANDEM, str(folder / "input.xml")], capture_output=True, text=True, cwd=folder)
        log = run.stdout + run.stderr
        self.assertEqual(run.returncode, 0, log)
        psms: dict[int, tuple[float, str, bool]] = {}
        root = ET.parse(folder / "output.xml").getroot()
        for group in root.iter("group"):
            if group.get("type") != "model":
                continue
            # The spectrum's id (mzML) or title (MGF) is the description of its support group.
            description = next((n.text or "" for n in group.iter("note") if n.get("label") == "Description"), "")
            found = re.search(r"scan=(\d+)", description)
            self.assertIsNotNone(found, f"no scan in {description!r}")
            assert found is not None
            scan = int(found.group(1))
            expect = float(group.get("expect", "1000"))
            domains = [(p.get("label", ""), d) for p in group.iter("protein") for d in p.iter("domain")]
            if not domains:
                continue
            peptide = domains[0][1].get("seq", "")
            decoy = all(label.startswith(DECOY) for label, d in domains if d.get("seq") == peptide)
            if scan not in psms or expect < psms[scan][0]:
                psms[scan] = (expect, peptide, decoy)
        return self.count_from_log(log, r"Spectra matching criteria\s*=\s*(\d+)", "tandem"), psms

    def count_from_log(self, log: str, pattern: str, engine: str) -> int:
        found = re.search(pattern, log)
        self.assertIsNotNone(found, f"{engine} gave no spectrum count:\n{log}")
        assert found is not None
        return int(found.group(1))

    def test_every_msms_spectrum_read_and_peptides_identified(self) -> None:
        for engine in (self.comet, self.tandem):
            for name, path in self.outputs.items():
                with self.subTest(engine=engine.__name__, file=name):
                    read, psms = engine(path)
                    # No charge is stated (analyses record none), so the engines search each
                    # spectrum once per charge they try, and their logs count those searches:
                    # Comet 2+ and 3+, X!Tandem 2+ and 3+ in mzML and 1+ to 3+ in MGF.
                    self.assertIn(read, [k * len(self.truth) for k in (1, 2, 3)], "spectra in the engine's log")
                    self.assertEqual(sorted(psms), sorted(self.truth), "the spectra the engine searched")
                    identified = identified_at_fdr(psms, 0.01)
                    right = sum(1 for scan, peptide in self.truth.items()
                                if scan in identified and same_peptide(identified[scan], peptide))
                    print(f"{engine.__name__} {name}: {read} searches in the log, {len(psms)} spectra, {len(identified)} identified at 1% FDR, "
                          f"{right} of {len(self.truth)} as the peptide written", flush=True)
                    self.assertGreaterEqual(right, 0.9 * len(self.truth))


if __name__ == "__main__":
    unittest.main()
