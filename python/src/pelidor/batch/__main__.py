"""``python -m pelidor.batch`` (also ``pelidor-batch``): batch conversion and catalogs on Dask."""

from __future__ import annotations

import argparse
import sys
from typing import Sequence

from pelidor import batch

DESCRIPTION = """\
Convert many analyses, or catalog their spectra, on a Dask cluster: one task per analysis.
Without --scheduler a LocalCluster runs one worker process per core on this machine; with it
the work goes to the running cluster at that address (e.g. tcp://head:8786, started by
dask-scheduler, dask-jobqueue or a Kubernetes operator)."""

EPILOG = """\
exit status: 0 every analysis converted (or unchanged since the last run), 1 some failed
(listed on stderr and in the manifest), 2 nothing ran."""


def _parser() -> argparse.ArgumentParser:
    parser = argparse.ArgumentParser(prog="pelidor-batch", description=DESCRIPTION, epilog=EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")

    def common(sub: argparse.ArgumentParser) -> None:
        sub.add_argument("roots", nargs="*", metavar="ROOT", help="folder searched for analysis directories")
        sub.add_argument("--list", dest="list_file", metavar="FILE", help="file naming analysis directories, one a line")
        sub.add_argument("--scheduler", metavar="ADDRESS", help="address of a running Dask scheduler")
        sub.add_argument("--no-progress", action="store_true", help="no progress line even on a terminal")

    convert = commands.add_parser(
        "convert", help="convert analyses to mzML, MGF or Parquet",
        description="Convert every analysis under the roots into OUT, writing manifest.parquet and manifest.csv "
        "there. A rerun converts only inputs whose output, input or options changed.", epilog=EPILOG)
    common(convert)
    convert.add_argument("-o", "--output", required=True, metavar="OUT", help="output folder")
    convert.add_argument("--format", choices=["mzml", "mgf", "parquet"], default="mzml", help="output format (default mzml)")
    convert.add_argument("--indexed", action="store_true", help="indexedmzML (mzml; the default)")
    convert.add_argument("--no-index", action="store_true", help="plain mzML without the offset index (mzml)")
    convert.add_argument("--zlib", action="store_true", help="zlib-compress the arrays (mzml; default: not compressed)")
    convert.add_argument("--no-zlib", action="store_true", help="arrays not compressed (mzml; the default)")
    data = convert.add_mutually_exclusive_group()
    data.add_argument("--line", dest="data", action="store_const", const="line", help="line spectra")
    data.add_argument("--profile", dest="data", action="store_const", const="profile", help="profile spectra")
    convert.add_argument("--ms-level", type=int, metavar="N", help="keep one MS level")
    convert.add_argument("--gzip", action="store_true", help="gzip the files (mzml, mgf)")
    convert.add_argument("--parameters", action="store_true",
                         help="every acquisition parameter of each spectrum as a userParam (mzml)")

    catalog = commands.add_parser(
        "catalog", help="one Parquet dataset of every spectrum, and a table of the analyses",
        description="Write OUT/spectra/ (a Parquet dataset partitioned by analysis) and OUT/analyses.parquet.",
        epilog=EPILOG)
    common(catalog)
    catalog.add_argument("-o", "--output", required=True, metavar="OUT", help="catalog folder")
    catalog.add_argument("--profile", dest="kind", action="store_const", const="profile", default="line",
                         help="points, TIC and base peak over the profiles (default: line spectra)")
    return parser


def main(argv: Sequence[str] | None = None) -> int:
    parser = _parser()
    args = parser.parse_args(argv)
    if not args.roots and not args.list_file:
        parser.error("give at least one ROOT or --list FILE")
    progress = False if args.no_progress else None
    try:
        if args.command == "convert":
            if args.ms_level is not None and args.ms_level < 1:
                parser.error("--ms-level is 1 or more")
            result = batch.convert(
                args.roots, args.output, format=args.format, list_file=args.list_file, indexed=not args.no_index,
                zlib=args.zlib and not args.no_zlib, data=args.data, ms_level=args.ms_level, gzip=args.gzip,
                parameters=args.parameters, scheduler=args.scheduler, progress=progress)
        else:
            result = batch.catalog(args.roots, args.output, list_file=args.list_file, kind=args.kind,
                                   scheduler=args.scheduler, progress=progress)
    except (ValueError, OSError) as error:
        print(f"pelidor-batch: {error}", file=sys.stderr)
        return 2
    if not result.entries:
        print("pelidor-batch: no analysis found", file=sys.stderr)
    for entry in result.failed:
        print(f"pelidor-batch: {entry.get('input') or entry.get('path')}: {entry['status']}: {entry['error']}", file=sys.stderr)
    done = len(result.entries) - len(result.failed)
    print(f"{done} of {len(result.entries)} analyses done, {len(result.failed)} failed")
    return result.exit_status


if __name__ == "__main__":
    sys.exit(main())
