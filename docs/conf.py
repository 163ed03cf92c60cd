# Sphinx configuration of Pelidor's site. scripts/docs builds it into build/docs/html; the
# references are made from the programs, the package and the sources at every build
# (_ext/pelidor_references.py), so they say what the build says.
import os
import sys
from pathlib import Path

HERE = Path(__file__).resolve().parent
ROOT = HERE.parent
sys.path.insert(0, str(HERE / "_ext"))

project = "Pelidor"
author = "Pelidor developers"
copyright = "Pelidor developers, Apache License 2.0"
try:
    from importlib.metadata import version as _version

    release = _version("pelidor")
except Exception:  # the site can still be read without the package; scripts/docs installs it
    release = ""
version = release

extensions = [
    "myst_nb",
    "sphinx.ext.autodoc",
    "sphinx.ext.napoleon",
    "sphinx.ext.doctest",
    "breathe",
    "pelidor_references",
]

# The site opens from disk with no network: no intersphinx, no fonts or scripts from elsewhere.
html_theme = "furo"
html_title = "Pelidor"
html_static_path = ["_static"]
html_css_files = ["pelidor.css"]
html_copy_source = False
html_show_sourcelink = False

exclude_patterns = ["reference/_generated/*", "_build", "requirements.txt", "tests"]
source_suffix = {".md": "myst-nb", ".rst": "restructuredtext"}
myst_enable_extensions = ["colon_fence", "deflist"]
myst_heading_anchors = 3

# Tutorials run at every build, top to bottom; a cell that raises stops the build.
nb_execution_mode = "force"
nb_execution_raise_on_error = True
nb_execution_timeout = 120
nb_execution_show_tb = True

# The public names live in private modules (pelidor._analysis, ...); users know them as
# pelidor.X, and so do the references, the type hints and the check of the built pages.
try:
    import pelidor

    for _name in pelidor.__all__:
        getattr(pelidor, _name).__module__ = "pelidor"
except ImportError:
    pass

# Every reference to one of our own names must resolve. Names of other libraries cannot be
# resolved without their inventories, which live on the network: those are let through.
nitpicky = True
nitpick_ignore_regex = [
    # Private to the package: the extension's handle (passed between the package's own classes,
    # never made by users) and the type aliases of the selection arguments, whose accepted
    # forms each docstring states.
    (r"py:.*", r"(pelidor\._core\.|_core\.).*"),
    (r"py:.*", r"(pelidor\._selection\.)?(LevelSet|ScanSet|RetentionTimeRange|Progress)"),
    (r"py:.*", r"(np|npt|numpy|pd|pandas|matplotlib|datetime|os|collections\.abc|typing|pyarrow)(\..*)?"),
    (r"py:.*", r"(Any|Iterator|Literal|Sequence|Mapping|Callable|PathLike|Axes|DataFrame|NDArray|ndarray|float64|int64|Series|Path|dask\..*|distributed\..*)"),
]
# The C++ reference documents the access layer's declarations, not the namespaces around them
# or the standard library's types.
nitpick_ignore_regex += [(r"cpp:.*", r"(ZENIT(::CORVANEACCESS)?|u?int\d+_t|std(::.*)?)")]

autodoc_member_order = "bysource"
autodoc_typehints = "description"
autodoc_typehints_format = "short"
autodoc_default_options = {"members": True, "show-inheritance": True}

# The C++ access layer: Doxygen's XML of the public headers, made by scripts/docs.
breathe_projects = {"pelidor": os.environ.get("PELIDOR_DOXYGEN_XML", str(ROOT / "build/docs/doxygen/xml"))}
breathe_default_project = "pelidor"
breathe_domain_by_extension = {"h": "cpp"}

# The examples of the pages run as doctests against a small analysis zelgen writes.
doctest_global_setup = """
import os, subprocess, tempfile
_pelidor_sample = os.path.join(tempfile.mkdtemp(prefix="pelidor-doctest-"), "sample.d")
subprocess.run([os.environ["PELIDOR_ZELGEN"], "--quiet", "-n", "300", _pelidor_sample], check=True)
os.chdir(os.path.dirname(_pelidor_sample))
"""

linkcheck_ignore = [r"https?://.*"]  # internal links only: there is no network to check the rest
