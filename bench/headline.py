#!/usr/bin/env python3
"""The headline table of BENCHMARKS.md from one run: each row's target, instructions per evaluation (engine,
lean baseline, ratio) and the timed ratio.

    cmake --preset release          # once; the script builds the targets it needs (--no-build to skip)
    python3 bench/headline.py       # about 2 minutes; prints the markdown table
    python3 bench/headline.py --repetitions 1 --min-time 0.05 --records 2000 --python-records 5000  # smoke run

Rows and what they run:

  per-record rows   corvane_headline_loop (bench/headline_loop.cpp) runs one side of a row of
                    bench/HeadlineRows.cpp N times over the 1,024 cycled records of bench/RecordFixture.h;
                    instructions per evaluation = (Ir at 8,192 - Ir at 4,096) / 4,096 under callgrind. The timed
                    ratio is the median over the repetitions of the `ratio` counter of BM_Headline_<row> in
                    corvane_bench, which times engine and baseline in alternating batches (bench/Interleaved.h).
  report run        corvane_run_bench (bench/run_level.cpp) over invoice lines written by bench/run_level.py:
                    the library (SetEstadoEjecucion, 10 formulas by text, one accumulator) against the lean
                    hand-written loop; instructions counted inside each side's Run alone (callgrind
                    --toggle-collect), 2,000 minus 1,000 records, per record. `corvane eval --records` against
                    the library: the whole process's instructions per record (reading and writing included, as
                    its CPU time is) against the library's Run. Timed: CPU seconds, medians of the repetitions.
  Python            bench/python_loop.py's invoice line: corvane.Record and four held Formulas against plain
                    Python with Decimal; CPU time per record, medians of alternating repetitions (no
                    instruction count: the interpreter's own work would dominate either side's).

Every row first checks that neither side answers an error value and that their outputs agree on every record;
a row that fails says why and is marked FAILED instead of measured. A ratio above its target is marked missed.
Instruction counts are the primary figure: timed ratios move by a third with the machine's load.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the bench folder's scripts are imported, and no cache belongs in the tree
import python_loop  # noqa: E402
import run_level  # noqa: E402

TARGETS = {
    "arithmetic_formula": 2.0, "arithmetic_evaluar": 2.0, "invoice_line": 2.5, "printed": 1.5, "transform": 1.5,
    "accumulator_plan": 1.0, "accumulator_hand": 1.2, "report_library": run_level.TARGETS["library"],
    "report_tool": run_level.TARGETS["tool"], "python": 1.0,
}
TARGETS_BUILT = ["corvane_headline_loop", "corvane_bench", "corvane_run_bench", "corvane", "corvane_python"]
SHORT, LONG = 4096, 8192  # evaluations of the two callgrind runs (multiples of the 1,024-record cycle)


def fail(message):
    sys.exit("headline.py: " + message)


def build(args):
    if not os.path.isdir(args.build):
        fail("no build directory %s: configure first with `cmake --preset release`" % args.build)
    if args.no_build:
        return
    sys.stderr.write("building %s\n" % " ".join(TARGETS_BUILT))
    subprocess.run(["cmake", "--build", args.build, "--target"] + TARGETS_BUILT, check=True,
                   stdout=subprocess.DEVNULL)


def callgrind_instructions(argv, toggle=None):
    """The instructions callgrind counts for one run (only inside functions matching `toggle` when given)."""
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
    if toggle:
        command.append("--toggle-collect=" + toggle)
    done = subprocess.run(command + argv, capture_output=True, text=True, stdin=subprocess.DEVNULL)
    if done.returncode != 0:
        fail("%s exited %d:\n%s" % (" ".join(argv), done.returncode, done.stderr[-2000:]))
    for line in done.stderr.splitlines():
        if " refs:" in line:
            return int(line.split()[-1].replace(",", ""))
    fail("no instruction count from callgrind for " + " ".join(argv))


# ---- Per-record rows ---------------------------------------------------------------------------------------

def row_instructions(loop, row, side):
    short = callgrind_instructions([loop, row, side, str(SHORT)])
    long = callgrind_instructions([loop, row, side, str(LONG)])
    return (long - short) / (LONG - SHORT)


def timed_ratios(args):
    """Median `ratio` counter of each BM_Headline_ row over the repetitions, or the row's error message."""
    command = [os.path.join(args.build, "bench", "corvane_bench"), "--benchmark_filter=^BM_Headline_",
               "--benchmark_repetitions=%d" % args.repetitions, "--benchmark_min_time=%s" % args.min_time,
               "--benchmark_format=json"]
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    ratios = {}
    for b in report["benchmarks"]:
        row = b["run_name"].removeprefix("BM_Headline_")
        if b.get("error_occurred"):
            ratios[row] = "FAILED: " + b.get("error_message", "")
        elif b.get("run_type") == "aggregate" and b.get("aggregate_name") == "median":
            ratios[row] = b["ratio"]
        elif args.repetitions == 1 and b.get("run_type", "iteration") == "iteration":
            ratios[row] = b["ratio"]
    return ratios, report["context"].get("load_avg")


def per_record_rows(args):
    loop = os.path.join(args.build, "bench", "corvane_headline_loop")
    listed = subprocess.run([loop, "--list"], check=True, capture_output=True, text=True).stdout
    kinds = [line.split("\t") for line in listed.splitlines() if line.strip()]
    timed, load = timed_ratios(args)
    rows = []
    for name, engine, baseline in kinds:
        sys.stderr.write("counting %s\n" % name)
        row = {"name": name, "engine": engine, "baseline": baseline, "timed": timed.get(name)}
        check = subprocess.run([loop, name, "engine", "0"], capture_output=True, text=True)
        if check.returncode != 0:
            row["failed"] = check.stderr.strip()
        else:
            row["engine_ir"] = row_instructions(loop, name, "engine")
            row["baseline_ir"] = row_instructions(loop, name, "baseline")
        rows.append(row)
    return rows, load


# ---- Report run --------------------------------------------------------------------------------------------

def report_rows(args, directory):
    run_bench = os.path.join(args.build, "bench", "corvane_run_bench")
    tool = os.path.join(args.build, "tools", "corvane", "corvane")
    formulas = [json.loads(line) for line in
                subprocess.run([run_bench, "--list"], check=True, capture_output=True, text=True).stdout.splitlines()]
    files = {}
    for records in (1000, 2000, args.records):
        files[records] = os.path.join(directory, "lines_%d.jsonl" % records)
        run_level.write_records(files[records], records)
    tool_argv = lambda n: [tool, "eval", "--json", "--records", files[n], "--"] + formulas  # noqa: E731

    def side_ir(side):
        toggle = "*%sRun::Run*" % side.capitalize()
        counts = [callgrind_instructions([run_bench, "--records", files[n], "--only", side], toggle)
                  for n in (1000, 2000)]
        return (counts[1] - counts[0]) / 1000

    sys.stderr.write("counting the report run\n")
    library_ir, hand_ir = side_ir("library"), side_ir("hand")
    tool_counts = [tool_instructions(tool_argv(n)) for n in (1000, 2000)]
    tool_ir = (tool_counts[1] - tool_counts[0]) / 1000

    library, hand, tool_seconds = [], [], []
    for _ in range(args.repetitions):
        result = run_level.run_measured([run_bench, "--records", files[args.records]], 600)
        if result is None or result[0] != 0:
            return {"failed": "library and hand-written outputs differ (corvane_run_bench exit %s)" %
                              (result and result[0])}
        measured = json.loads(result[1].strip().splitlines()[-1])
        library.append(measured["library_seconds"])
        hand.append(measured["hand_seconds"])
        with open(os.devnull, "w") as sink:
            code, _, seconds, _ = run_level.run_measured(tool_argv(args.records), 600, stdout=sink)
        if code != 0:
            return {"failed": "corvane eval --records exited %d" % code}
        tool_seconds.append(seconds)
    lib, hnd, tl = (statistics.median(v) for v in (library, hand, tool_seconds))
    return {"library_ir": library_ir, "hand_ir": hand_ir, "tool_ir": tool_ir, "library_timed": lib / hnd,
            "tool_timed": tl / lib, "records": args.records}


def tool_instructions(argv):
    """The whole `corvane eval` process under callgrind, its output thrown away."""
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + argv
    with open(os.devnull, "w") as sink:
        done = subprocess.run(command, stdout=sink, stderr=subprocess.PIPE, text=True)
    if done.returncode != 0:
        fail("corvane eval exited %d under callgrind" % done.returncode)
    for line in done.stderr.splitlines():
        if " refs:" in line:
            return int(line.split()[-1].replace(",", ""))
    fail("no instruction count for corvane eval")


# ---- Python ------------------------------------------------------------------------------------------------

def python_row(args):
    sys.path.insert(0, os.path.join(args.build, "python"))
    import corvane
    data = python_loop.invoice_rows()
    differences = python_loop.invoice_line_differences(corvane, data)
    if differences:
        n, engine, plain = differences[0]
        return {"failed": "%d records differ; record %d: engine %r, plain Python %r" % (len(differences), n,
                                                                                       engine, plain)}
    engine_ns, plain_ns = [], []
    for _ in range(args.repetitions):
        engine_ns.append(python_loop.invoice_loop_engine(corvane, data, args.python_records)[0])
        plain_ns.append(python_loop.invoice_loop_by_hand(data, args.python_records)[0])
    return {"timed": statistics.median(engine_ns) / statistics.median(plain_ns),
            "engine_ns": statistics.median(engine_ns), "plain_ns": statistics.median(plain_ns)}


# ---- Table -------------------------------------------------------------------------------------------------

def ratio_cell(ratio, target):
    if not isinstance(ratio, (int, float)):
        return ratio or "-"
    text = "%.2f" % ratio
    return text if ratio <= target else "**%s missed**" % text


def table_line(what, baseline, key, engine_ir=None, baseline_ir=None, timed=None, failed=None):
    target = TARGETS[key]
    if failed:
        return "| %s | %s | <= %.1fx | FAILED: %s | | | |" % (what, baseline, target, failed.replace("|", "/"))
    ir = engine_ir / baseline_ir if engine_ir is not None and baseline_ir else None
    counts = "%s / %s" % (format(round(engine_ir), ","), format(round(baseline_ir), ",")) if ir else "not counted"
    return "| %s | %s | <= %.1fx | %s | %s | %s |" % (what, baseline, target, counts, ratio_cell(ir, target),
                                                     ratio_cell(timed, target))


def print_table(rows, report, python, load, args):
    print("| engine | baseline | target | instructions per evaluation, engine / baseline | instructions ratio "
          "| timed ratio |")
    print("|---|---|---|---|---|---|")
    for row in rows:
        print(table_line(row["engine"], row["baseline"], row["name"], row.get("engine_ir"), row.get("baseline_ir"),
                         row.get("timed"), row.get("failed")))
    if report is not None:
        print(table_line("report run (10 formulas by text + 1 accumulator), library", "lean hand-written loop", "report_library", report.get("library_ir"),
                         report.get("hand_ir"), report.get("library_timed"), report.get("failed")))
        print(table_line("`corvane eval --records` (whole process, per record)", "the library run",
                         "report_tool", report.get("tool_ir"), report.get("library_ir"), report.get("tool_timed"),
                         report.get("failed")))
    if python is not None:
        print(table_line("Python: corvane.Record + 4 Formulas, invoice line", "plain Python with Decimal",
                         "python", None, None, python.get("timed"), python.get("failed")))
    print()
    load = ", ".join("%.1f" % x for x in load) if load else "unknown"
    print("Load average at the timed run: %s." % load)
    if report is not None:
        print("Report run timed over %s records." % report.get("records"))
    if python is not None:
        print("Python timed over %d records per repetition." % args.python_records)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--no-build", action="store_true", help="use the binaries as they are")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", default="0.3", help="Google Benchmark's --benchmark_min_time, seconds")
    parser.add_argument("--records", type=int, default=20000, help="records of the timed report run")
    parser.add_argument("--python-records", type=int, default=50000, help="records per Python repetition")
    parser.add_argument("--skip", default="", help="comma-separated parts to leave out: report, python")
    args = parser.parse_args()
    build(args)
    skip = set(filter(None, args.skip.split(",")))
    rows, load = per_record_rows(args)
    report = None
    if "report" not in skip:
        with tempfile.TemporaryDirectory(prefix="corvane_headline_") as directory:
            report = report_rows(args, directory)
    python = None if "python" in skip else python_row(args)
    print_table(rows, report, python, load, args)
    failed = any("failed" in r for r in rows) or any(p and "failed" in p for p in (report, python))
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
