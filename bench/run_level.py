#!/usr/bin/env python3
"""Whole report runs over invoice lines: the library, a hand-written loop and `corvane eval --records`.

    cmake --preset release && cmake --build --preset release --target corvane corvane_run_bench
    python3 bench/run_level.py                       # 1,000 to 1,000,000 records, table and JSON
    python3 bench/run_level.py --sizes 200 --no-shares --budget 10     # a smoke run (seconds)
    python3 bench/run_level.py --memory                 # corvane eval --records: bytes per record held

For every size the script writes a JSON Lines file of invoice lines (10 fields: invoice number, date,
customer code and name, article, description, quantity, price, VAT rate and base; customers come in runs of
consecutive lines, as invoices group them) and runs:

  library   corvane_run_bench: per record SetEstadoEjecucion (index, count, previous and next records, the
            records being the options' aRegistrosDetalleRuntime), every template formula by its text through
            EvaluarFormula, and the conditional total through its simple accumulator;
  hand      the same outputs computed by a lean hand-written C++ loop (exact lookups, doubles, snprintf) in the
            same process and run, compared with the library's on a sample of records (the script fails on any
            difference);
  tool      corvane eval --records FILE --json with the same formulas, output to /dev/null.

All times are CPU time (user + system) per record; the tool's include reading and parsing the file and
writing the results, the library's and the hand loop's start after the records are parsed. Peak RSS is
ru_maxrss (the library's and the hand loop's include the parsed records). The growth exponent between two
sizes is the slope of log(time) against log(records). With --shares (the default) the library run is repeated
with one formula at a time at up to 100,000 records, giving each formula's time per record (minus the run with
the execution state alone) and its own exponent.

A size is skipped, and reported as such, when the time predicted from the smaller sizes (at the measured
exponent, or 2 when there is none yet) exceeds the budget (--budget, 60 s), so the script ends in reasonable
time even while some formula grows quadratically; a run that still overruns is stopped at twice the budget.
"""
import argparse
import json
import math
import os
import random
import signal
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_BUILD = os.path.join(ROOT, "build", "release")
TARGETS = {"library": 2.5, "tool": 2.0, "exponent": 1.1}  # library/hand, tool/library, growth exponent


# ---- Data ---------------------------------------------------------------------------------------------------

CUSTOMERS = [("C%04d" % k, name) for k, name in enumerate(
    ["Dulces Tarvino SLU", "Ferreteria Ulmo", "Bodegas Arnal", "Talleres Quiroga SA", "Papeleria Sena",
     "Hostal La Vega", "Muebles Orbe", "Panaderia Olmo", "Farmacia Lucena", "Transportes Ibar"] * 50)]
ARTICLES = ["Tornillo M6 zincado", "Caja carton 40x30", "Aceite oliva 5 L", "Papel A4 500 hojas",
            "Harina trigo 25 kg", "Cable 2,5 mm rollo", "Guantes nitrilo talla M", "Bombilla LED 9 W"]
RATES = [21, 21, 21, 10, 4]


def write_records(path, count, seed=7):
    """Invoice lines with varying values; customers in runs of 1 to 12 consecutive lines."""
    rng = random.Random(seed)
    invoice, line_in_group, group_length = 100000, 0, 0
    customer = CUSTOMERS[0]
    day = 0
    with open(path, "w", encoding="utf-8") as out:
        for _ in range(count):
            if line_in_group >= group_length:
                customer = rng.choice(CUSTOMERS)
                group_length, line_in_group = rng.randint(1, 12), 0
                invoice += 1
                day = (day + rng.randint(0, 2)) % 365
            line_in_group += 1
            qty = rng.randint(1, 40)
            price_cents = rng.randint(5, 250000)
            price = "%d.%02d" % (price_cents // 100, price_cents % 100)
            base_cents = qty * price_cents
            base = "%d.%02d" % (base_cents // 100, base_cents % 100)
            month, mday = 1 + day // 31 % 12, 1 + day % 28
            article = rng.randrange(len(ARTICLES))
            out.write('{"L.NUMFAC": %d, "L.FECHA": {"$date": "2026-%02d-%02d"}, "L.CODCLI": "%s", '
                      '"L.CLIENTE": "%s", "L.CODART": "A%05d", "L.CONCEPTO": "%s", "L.QTY": %d, '
                      '"L.PRICE": %s, "L.IVA": %d, "L.BASE": %s}\n'
                      % (invoice, month, mday, customer[0], customer[1], article * 7 + 1, ARTICLES[article], qty,
                         price, rng.choice(RATES), base))


def write_wide_records(path, count, seed=11):
    """Records of 21 fields in the layout of bench/RecordFixture.h, with varying values."""
    rng = random.Random(seed)
    with open(path, "w", encoding="utf-8") as out:
        for i in range(count):
            customer = CUSTOMERS[rng.randrange(len(CUSTOMERS))]
            out.write(
                '{"OMEMQUERY.SERIEALB": "07", "OMEMQUERY.NUMALB": %d, "OMEMQUERY.FECHA": "2026%02d%02d", '
                '"OMEMQUERY.CODCLI": "C%03d", "OMEMQUERY.CONCEPTO": "%s", "OMEMQUERY.CANTIDAD": %d, '
                '"OMEMQUERY.PRECIO": %d.%03d, "OMEMQUERY.IVA": %d, "OMEMQUERY.BASE": %d.%02d, "OMEMQUERY.REC": "S", '
                '"OMEMQUERY.DTO": %d.%02d, "OMEM_PUBLICAS.RSOCIAL": "%s", "OMEM_PUBLICAS.CIF": "B-%08d", '
                '"OMEM_PUBLICAS.DIRECCION": "Calle de Prueba %d", "OMEM_PUBLICAS.POBLACION": "Villaprueba", '
                '"OMEM_ADEF.9__Inventariable__S_N_T__": "%s", "OMEM_ADEF.10__Fabricado__S_N_T__": "%s", '
                '"OMEMQUERY.controls": "S", "OMEMQUERY.fabri": "S", "TOTAL": %d.%02d, "CLIENTE": "%s"}\n'
                % (22125 + i, 1 + i % 12, 1 + i % 28, rng.randrange(1000), ARTICLES[i % len(ARTICLES)],
                   rng.randint(1, 40), rng.randint(0, 999), rng.randint(0, 999), rng.choice(RATES),
                   rng.randint(0, 99999), rng.randint(0, 99), rng.randint(0, 20), rng.randint(0, 99), customer[1],
                   rng.randrange(10 ** 8), rng.randint(1, 200), rng.choice("SNT"), rng.choice("SNT"),
                   rng.randint(0, 999999), rng.randint(0, 99), customer[1]))


# ---- Running --------------------------------------------------------------------------------------------------

def run_measured(argv, timeout, stdout=subprocess.PIPE):
    """Runs a command under /usr/bin/time; answers (exit code, stdout text, CPU seconds, peak RSS in KB), or
    None on timeout. (The rusage of a child forked from this script would count the script's own pages, which
    the child holds until it execs, in its peak RSS; /usr/bin/time is a small process.)"""
    with tempfile.NamedTemporaryFile(mode="r", suffix=".time") as measured, tempfile.TemporaryFile() as captured:
        command = ["/usr/bin/time", "-o", measured.name, "-f", "%U %S %M"] + argv
        # A session of its own, so that a run over time is stopped together with /usr/bin/time.
        process = subprocess.Popen(command, stdout=captured if stdout == subprocess.PIPE else stdout,
                                   stderr=subprocess.PIPE, start_new_session=True)
        try:
            _, err = process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.communicate()
            return None
        captured.seek(0)
        text = captured.read().decode("utf-8", "replace")
        fields = measured.read().split()[-3:]
    if process.returncode != 0:
        sys.stderr.write(err.decode("utf-8", "replace"))
    user, system, rss = float(fields[0]), float(fields[1]), int(fields[2])
    return process.returncode, text, user + system, rss


def predicted_seconds(series, records):
    """The time of `records` extrapolated from the measured points of a series (size -> seconds)."""
    points = sorted((n, t) for n, t in series.items() if t is not None)
    if not points:
        return 0.0
    n1, t1 = points[-1]
    exponent = 2.0
    if len(points) >= 2:
        n0, t0 = points[-2]
        exponent = max(1.0, exponent_between(n0, t0, n1, t1) or 1.0)
    return t1 * (records / n1) ** exponent


def exponent_between(n0, t0, n1, t1):
    if not t0 or not t1 or t0 <= 0 or t1 <= 0 or n0 == n1:
        return None
    return math.log(t1 / t0) / math.log(n1 / n0)


class Bench:
    def __init__(self, args):
        self.args = args
        self.run_bench = os.path.join(args.build, "bench", "corvane_run_bench")
        self.corvane = os.path.join(args.build, "tools", "corvane", "corvane")
        for program in (self.run_bench, self.corvane):
            if not os.access(program, os.X_OK):
                sys.exit("missing %s: build the release preset's corvane and corvane_run_bench first" % program)
        listed = subprocess.run([self.run_bench, "--list"], check=True, capture_output=True, text=True).stdout
        formulas = [json.loads(line) for line in listed.splitlines() if line.strip()]
        self.template, self.accumulator = formulas[:-1], formulas[-1]
        self.failures = []

    def within_budget(self, series, records):
        return predicted_seconds(series, records) <= self.args.budget

    def whole_template(self, data):
        """Library, hand and tool over the whole template at every size."""
        rows = []
        library, tool = {}, {}
        for records in self.args.sizes:
            row = {"records": records}
            if self.within_budget(library, records):
                result = run_measured([self.run_bench, "--records", data(records)], 2 * self.args.budget)
                if result is None:
                    row["library"] = "timed out"
                else:
                    code, text, _, _ = result
                    measured = json.loads(text.strip().splitlines()[-1]) if text.strip() else {}
                    if code != 0:
                        self.failures.append("%d records: library and hand-written outputs differ" % records)
                    row.update({k: measured.get(k) for k in
                                ("library_seconds", "hand_seconds", "rss_library_kb", "rss_hand_kb",
                                 "rss_records_kb", "checked_records", "differences")})
                    library[records] = measured.get("library_seconds")
            else:
                row["library"] = "skipped"
            if self.within_budget(tool, records):
                argv = [self.corvane, "eval", "--json", "--records", data(records), "--"] + self.template + [
                    self.accumulator]
                with open(os.devnull, "w") as sink:
                    result = run_measured(argv, 2 * self.args.budget, stdout=sink)
                if result is None:
                    row["tool"] = "timed out"
                else:
                    code, _, seconds, rss = result
                    if code != 0:
                        self.failures.append("%d records: corvane eval exited %d" % (records, code))
                    row.update({"tool_seconds": seconds, "rss_tool_kb": rss})
                    tool[records] = seconds
            else:
                row["tool"] = "skipped"
            rows.append(row)
            print_progress(row)
        return rows

    def shares(self, data):
        """The library run with one formula at a time (index -1: the execution state alone)."""
        sizes = [n for n in self.args.sizes if n <= self.args.share_max]
        names = ["(execution state only)"] + self.template + [self.accumulator + "  [accumulator]"]
        table = []
        for index, name in zip(range(-1, len(self.template) + 1), names):
            series, row = {}, {"formula": name, "index": index, "seconds": {}}
            for records in sizes:
                if not self.within_budget(series, records):
                    row["seconds"][records] = "skipped"
                    continue
                result = run_measured([self.run_bench, "--records", data(records), "--library", "--formula",
                                       str(index)], 2 * self.args.budget)
                if result is None or result[0] != 0:
                    row["seconds"][records] = "timed out" if result is None else "failed"
                    continue
                seconds = json.loads(result[1].strip().splitlines()[-1])["library_seconds"]
                row["seconds"][records] = seconds
                series[records] = seconds
            table.append(row)
            sys.stderr.write("  share %-45s %s\n" % (name[:45], row["seconds"]))
        # Each formula's own time: its run minus the run with the execution state alone.
        state = table[0]["seconds"]
        for row in table[1:]:
            row["own_seconds"] = {n: (t - state[n]) if is_number(t) and is_number(state.get(n)) else t
                                  for n, t in row["seconds"].items()}
        return table


def measure_memory(bench, directory, sizes):
    """Peak RSS of `corvane eval --records` per record held, for records of 10 and 21 fields: the run over
    n records minus the run over one record, divided by n."""
    results = []
    for fields, writer in ((10, write_records), (21, write_wide_records)):
        def rss_of(records):
            path = os.path.join(directory, "memory_%d_%d.jsonl" % (fields, records))
            writer(path, records)
            with open(os.devnull, "w") as sink:
                code, _, seconds, rss = run_measured([bench.corvane, "eval", "--records", path, "Recno()"],
                                                     3600, stdout=sink)
            os.remove(path)
            if code != 0:
                bench.failures.append("memory run of %d records of %d fields exited %d" % (records, fields, code))
            return rss, seconds
        baseline, _ = rss_of(1)
        for records in sizes:
            rss, seconds = rss_of(records)
            per_record = (rss - baseline) * 1024.0 / records
            results.append({"fields": fields, "records": records, "rss_kb": rss, "baseline_kb": baseline,
                            "bytes_per_record": per_record, "seconds": seconds})
            print("%2d fields, %8d records: peak RSS %7.1f MB (one record: %.1f MB), %6.0f bytes per record, "
                  "%.2f us per record" % (fields, records, rss / 1024.0, baseline / 1024.0, per_record,
                                          seconds / records * 1e6))
    print()
    print("JSON: " + json.dumps({"memory": results}))
    return results


def is_number(value):
    return isinstance(value, (int, float))


def print_progress(row):
    sys.stderr.write("  %d records: %s\n" % (row["records"], {k: v for k, v in row.items() if k != "records"}))


# ---- Report ---------------------------------------------------------------------------------------------------

def per_record_us(seconds, records):
    return seconds / records * 1e6 if is_number(seconds) else None


def fmt(value, digits=2, missing="-"):
    if isinstance(value, str):
        return value
    if value is None:
        return missing
    return "%.*f" % (digits, value)


def exponents(series):
    """Slopes between consecutive measured sizes: {(n0, n1): exponent}."""
    points = sorted((n, t) for n, t in series.items() if is_number(t) and t > 0)
    return {"%d-%d" % (n0, n1): exponent_between(n0, t0, n1, t1)
            for (n0, t0), (n1, t1) in zip(points, points[1:])}


def report(rows, shares, args):
    result = {"sizes": args.sizes, "budget_seconds": args.budget, "template": rows, "shares": shares}
    library = {r["records"]: r.get("library_seconds", r.get("library")) for r in rows}
    hand = {r["records"]: r.get("hand_seconds") for r in rows}
    tool = {r["records"]: r.get("tool_seconds", r.get("tool")) for r in rows}
    result["exponents"] = {"library": exponents(library), "hand": exponents(hand), "tool": exponents(tool)}

    print("Whole template (%d formulas + 1 accumulator), CPU time per record in microseconds:" % args.formulas)
    print("| records | library us | hand-written us | tool us | library / hand | tool / library "
          "| RSS library MB | RSS tool MB |")
    print("|---|---|---|---|---|---|---|---|")
    for r in rows:
        n = r["records"]
        lib, hnd, tl = library[n], hand[n], tool[n]
        ratio_lib = lib / hnd if is_number(lib) and is_number(hnd) and hnd > 0 else None
        ratio_tool = tl / lib if is_number(tl) and is_number(lib) and lib > 0 else None
        print("| %d | %s | %s | %s | %s | %s | %s | %s |" % (
            n, fmt(per_record_us(lib, n) if is_number(lib) else lib), fmt(per_record_us(hnd, n), 3),
            fmt(per_record_us(tl, n) if is_number(tl) else tl), fmt(ratio_lib), fmt(ratio_tool),
            fmt(r.get("rss_library_kb") and r["rss_library_kb"] / 1024, 1),
            fmt(r.get("rss_tool_kb") and r["rss_tool_kb"] / 1024, 1)))
    print()
    print("Growth exponents (slope of log time against log records):")
    for name, series in result["exponents"].items():
        print("  %-8s %s" % (name, ", ".join("%s: %s" % (k, fmt(v)) for k, v in series.items()) or "-"))
    print()
    if shares:
        sizes = [n for n in args.sizes if n <= args.share_max]
        print("Each formula alone through the library: CPU time per record in microseconds of the formula itself")
        print("(its run minus the run with the execution state alone), and the growth exponents of its run:")
        print("| formula | " + " | ".join("%d" % n for n in sizes) + " | exponents |")
        print("|---|" + "---|" * len(sizes) + "---|")
        for row in shares:
            own = row.get("own_seconds", row["seconds"])
            cells = [fmt(per_record_us(own[n], n) if is_number(own.get(n)) else own.get(n), 3) for n in sizes]
            slopes = exponents(row["seconds"])
            row["exponents"] = slopes
            print("| `%s` | %s | %s |" % (row["formula"], " | ".join(cells),
                                         ", ".join(fmt(v) for v in slopes.values()) or "-"))
        print()
    print("Targets: every exponent <= %.1f, library <= %.0fx hand-written, tool <= %.0fx library." %
          (TARGETS["exponent"], TARGETS["library"], TARGETS["tool"]))
    print()
    print("JSON: " + json.dumps(result))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sizes", type=lambda s: [int(x) for x in s.split(",")],
                        default=[1000, 10000, 100000, 1000000], help="comma-separated record counts")
    parser.add_argument("--budget", type=float, default=60.0, help="seconds one run may take (predicted)")
    parser.add_argument("--build", default=DEFAULT_BUILD, help="build directory of the release preset")
    parser.add_argument("--share-max", type=int, default=100000, help="largest size of the per-formula runs")
    parser.add_argument("--no-shares", action="store_true", help="skip the per-formula runs")
    parser.add_argument("--keep-data", help="directory to write the records files to (kept)")
    parser.add_argument("--memory", action="store_true",
                        help="only measure corvane eval --records memory per record (10 and 21 fields)")
    args = parser.parse_args()

    bench = Bench(args)
    directory = args.keep_data or tempfile.mkdtemp(prefix="corvane_run_level_")
    files = {}
    if args.memory:
        measure_memory(bench, directory, [n for n in args.sizes if n >= 100000] or args.sizes)
        if not args.keep_data:
            os.rmdir(directory)
        sys.exit(1 if bench.failures else 0)

    def data(records):
        if records not in files:
            files[records] = os.path.join(directory, "invoice_lines_%d.jsonl" % records)
            if not os.path.exists(files[records]):
                write_records(files[records], records)
        return files[records]

    try:
        rows = bench.whole_template(data)
        shares = [] if args.no_shares else bench.shares(data)
        args.formulas = len(bench.template)
        report(rows, shares, args)
    finally:
        if not args.keep_data:
            for path in files.values():
                os.remove(path)
            os.rmdir(directory)
    if bench.failures:
        for failure in bench.failures:
            print("FAILED: " + failure, file=sys.stderr)
        sys.exit(1)


if __name__ == "__main__":
    main()
