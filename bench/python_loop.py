#!/usr/bin/env python3
"""The Python package's record loop beside the C++ host API's, in one run.

    cmake --preset release
    cmake --build --preset release --target corvane_bench corvane_python
    /usr/bin/python3 bench/python_loop.py                         # 5 repetitions of each, table
    /usr/bin/python3 bench/python_loop.py --records 2000 --repetitions 1   # a smoke run

Both loops evaluate the three held formulas of bench/api_bench.cpp (a condition choosing a field, a
concatenation with a call, a comparison) over a record of the 21-field layout of bench/RecordFixture.h, five
of whose fields are replaced by position for every record, cycling through 1,024 distinct rows:

  C++      BM_Api_RecordLoop_FormulaRecord of corvane_bench: Record::set by position, Formula::evaluate,
           a fingerprint of each Result's value, the total checked against the specified class's;
  Python   corvane.Record.set by position, Formula.evaluate, each Result's value as a Python object
           (decimal.Decimal for the number, str, bool) folded into a total checked against one computed by
           hand in Python;
  Python, records as dicts   the same with a dict of the five fields passed to every evaluation (the engine
           builds its variable hash from the dict each time).

Times are CPU time per record (three evaluations); the repetitions interleave the routes (Python, Python with
dicts, C++, then again), and the figure for each route is the median of its repetitions. The ratio divides the
Python loop's median by the C++ loop's median from the same run.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import time
from decimal import ROUND_HALF_UP, Decimal

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

FORMULAS = [
    "IF(OMEMQUERY.IVA == 21, OMEMQUERY.BASE, 0)",
    'OMEMQUERY.SERIEALB + "/" + Str(OMEMQUERY.NUMALB, 6)',
    "OMEMQUERY.CANTIDAD > 2",
]
# bench/RecordFixture.h, MakeRecord: the same names in the same order.
LAYOUT = [
    "OMEMQUERY.SERIEALB", "OMEMQUERY.NUMALB", "OMEMQUERY.FECHA", "OMEMQUERY.CODCLI", "OMEMQUERY.CONCEPTO",
    "OMEMQUERY.CANTIDAD", "OMEMQUERY.PRECIO", "OMEMQUERY.IVA", "OMEMQUERY.BASE", "OMEMQUERY.REC",
    "OMEMQUERY.DTO", "OMEM_PUBLICAS.RSOCIAL", "OMEM_PUBLICAS.CIF", "OMEM_PUBLICAS.DIRECCION",
    "OMEM_PUBLICAS.POBLACION", "OMEM_ADEF.9__Inventariable__S_N_T__", "OMEM_ADEF.10__Fabricado__S_N_T__",
    "OMEMQUERY.controls", "OMEMQUERY.fabri", "TOTAL", "CLIENTE", "QTY", "PRICE", "VAT",
]
FIELDS = ["OMEMQUERY.IVA", "OMEMQUERY.BASE", "OMEMQUERY.SERIEALB", "OMEMQUERY.NUMALB", "OMEMQUERY.CANTIDAD"]
CYCLE = 1024


def rows():
    """bench/api_bench.cpp, Rows(): rate, base with two decimals, series, number, quantity."""
    return [
        (21 if i % 3 == 0 else 10, Decimal("10.00") + Decimal("0.25") * i, "07" if i % 2 == 0 else "08",
         22000 + i, i % 5)
        for i in range(CYCLE)
    ]


def expected_total(data, records):
    total = Decimal(0)
    for n in range(records):
        iva, base, _serie, _numero, cantidad = data[n % CYCLE]
        total += (base if iva == 21 else 0) + len("07/ 22000") + (1 if cantidad > 2 else 0)
    return total


def python_loop(corvane, data, records):
    engine = corvane.Engine()
    choose, label, compare = (engine.compile(f) for f in FORMULAS)
    record = corvane.Record(LAYOUT)
    at = [record.index(name) for name in FIELDS]
    a0, a1, a2, a3, a4 = at
    put = record.set
    total = Decimal(0)
    start = time.process_time_ns()
    for n in range(records):
        iva, base, serie, numero, cantidad = data[n & (CYCLE - 1)]
        put(a0, iva)
        put(a1, base)
        put(a2, serie)
        put(a3, numero)
        put(a4, cantidad)
        total += choose.evaluate(record).value
        total += len(label.evaluate(record).value)
        total += compare.evaluate(record).value
    elapsed = time.process_time_ns() - start
    return elapsed / records, total


def python_dict_loop(corvane, data, records):
    engine = corvane.Engine()
    choose, label, compare = (engine.compile(f) for f in FORMULAS)
    total = Decimal(0)
    start = time.process_time_ns()
    for n in range(records):
        iva, base, serie, numero, cantidad = data[n & (CYCLE - 1)]
        variables = {FIELDS[0]: iva, FIELDS[1]: base, FIELDS[2]: serie, FIELDS[3]: numero, FIELDS[4]: cantidad}
        total += choose.evaluate(variables).value
        total += len(label.evaluate(variables).value)
        total += compare.evaluate(variables).value
    elapsed = time.process_time_ns() - start
    return elapsed / records, total


def cpp_loop(build, repetitions, min_time):
    command = [
        os.path.join(build, "bench", "corvane_bench"),
        "--benchmark_filter=BM_Api_RecordLoop_FormulaRecord$",
        f"--benchmark_repetitions={repetitions}",
        f"--benchmark_min_time={min_time}",
        "--benchmark_format=json",
    ]
    report = json.loads(subprocess.run(command, check=True, capture_output=True, text=True).stdout)
    runs = [b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    for b in runs:
        if b.get("error_occurred"):
            sys.exit(f"C++ loop failed: {b.get('error_message')}")
    return [b["cpu_time"] for b in runs], report["context"].get("load_avg")


# ---- The invoice line (bench/headline.py) -------------------------------------------------------------------

# bench/invoice_line_bench.cpp's line: net amount, VAT amount, gross amount and the printed net amount.
INVOICE_LINE = [
    "OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO",
    "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*OMEMQUERY.IVA/100,2)",
    "Round(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO*(1+OMEMQUERY.IVA/100),2)",
    'IIF(OMEMQUERY.CANTIDAD>0, Transform(OMEMQUERY.CANTIDAD*OMEMQUERY.PRECIO,"@E 999,999.99"), "")',
]
INVOICE_FIELDS = ["OMEMQUERY.CANTIDAD", "OMEMQUERY.PRECIO", "OMEMQUERY.IVA"]
CENT = Decimal("0.01")
EUROPEAN = str.maketrans(",.", ".,")


def invoice_rows():
    """bench/RecordFixture.h, MakeRecords: quantity, price with three decimals, VAT rate of each record."""
    rates = [21, 10, 4, 21]
    return [(3, Decimal("41.835"), 21)] + [
        (n % 9 + 1, Decimal(n * 4391 % 90000) / 1000, rates[n % 4]) for n in range(1, CYCLE)]


def invoice_line_by_hand(quantity, price, rate):
    """The line in plain Python with Decimal: amounts rounded half up, the mask "@E 999,999.99" by format."""
    net = quantity * price
    vat = (net * rate / 100).quantize(CENT, ROUND_HALF_UP)
    gross = (net * (1 + Decimal(rate) / 100)).quantize(CENT, ROUND_HALF_UP)
    printed = f"{net.quantize(CENT, ROUND_HALF_UP):,.2f}".translate(EUROPEAN).rjust(10) if quantity > 0 else ""
    return net, vat, gross, printed


def invoice_loop_engine(corvane, data, records):
    """The line through corvane.Record and four held Formulas; answers (ns per record, last record's line)."""
    engine = corvane.Engine()
    net, vat, gross, printed = (engine.compile(f) for f in INVOICE_LINE)
    record = corvane.Record(LAYOUT)
    a0, a1, a2 = (record.index(name) for name in INVOICE_FIELDS)
    put = record.set
    outputs = []
    start = time.process_time_ns()
    for n in range(records):
        quantity, price, rate = data[n & (CYCLE - 1)]
        put(a0, quantity)
        put(a1, price)
        put(a2, rate)
        outputs = (net.evaluate(record).value, vat.evaluate(record).value, gross.evaluate(record).value,
                   printed.evaluate(record).value)
    return (time.process_time_ns() - start) / records, outputs


def invoice_loop_by_hand(data, records):
    outputs = []
    start = time.process_time_ns()
    for n in range(records):
        outputs = invoice_line_by_hand(*data[n & (CYCLE - 1)])
    return (time.process_time_ns() - start) / records, outputs


def invoice_line_differences(corvane, data):
    """Each cycled record's line through the engine against the plain Python one: the differing records."""
    engine = corvane.Engine()
    formulas = [engine.compile(f) for f in INVOICE_LINE]
    record = corvane.Record(LAYOUT)
    at = [record.index(name) for name in INVOICE_FIELDS]
    differences = []
    for n, row in enumerate(data):
        for position, value in zip(at, row):
            record.set(position, value)
        results = [f.evaluate(record) for f in formulas]
        engine_line = tuple(r.value for r in results)
        if not all(r.ok for r in results) or engine_line != invoice_line_by_hand(*row):
            differences.append((n, engine_line, invoice_line_by_hand(*row)))
    return differences


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--records", type=int, default=200_000, help="records per Python repetition")
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", default="0.5", help="Google Benchmark's --benchmark_min_time")
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import corvane

    data = rows()
    expected = expected_total(data, args.records)
    # Repetitions interleave the routes, so that a change of the machine's load falls on all of them.
    times = {"python": [], "python_dict": [], "cpp": []}
    load = None
    for _ in range(args.repetitions):
        for name, loop in (("python", python_loop), ("python_dict", python_dict_loop)):
            per_record, total = loop(corvane, data, args.records)
            if total != expected:
                sys.exit(f"{name}: total {total} differs from the expected {expected}")
            times[name].append(per_record)
        cpp_times, load = cpp_loop(args.build, 1, args.min_time)
        times["cpp"] += cpp_times
    medians = {name: statistics.median(values) for name, values in times.items()}

    print(f"three-formula record loop, CPU time per record (median of {args.repetitions}); load {load}")
    print(f"  C++ host API (Record, Formula)      {medians['cpp']:9.0f} ns")
    print(f"  Python package (Record, Formula)    {medians['python']:9.0f} ns   "
          f"ratio {medians['python'] / medians['cpp']:.2f}")
    print(f"  Python package, records as dicts    {medians['python_dict']:9.0f} ns   "
          f"ratio {medians['python_dict'] / medians['cpp']:.2f}")
    print(f"  binding overhead per record          {medians['python'] - medians['cpp']:9.0f} ns")


if __name__ == "__main__":
    main()
