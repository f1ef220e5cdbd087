#!/usr/bin/env python3
"""Prints the formula benchmark ratios from one run of corvane_bench in JSON form.

    ./build/release/bench/corvane_bench \\
        --benchmark_filter='^BM_(Conditional|Concatenation|Function|Arithmetic|EvaluarFormulaFloor|Detail|NumericReading|Invoice)' \\
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json > run.json
    python3 bench/formula_ratios.py run.json

Each ratio divides two median CPU times of the same run; absolute times on a shared machine are noise.
The headline table itself comes from bench/headline.py; this script lists every formula row's ratios.
The per-record rows cycle through 1,024 distinct records; their `_SameRecord` twins
evaluate one record over and over and give the best case. The `_Interleaved` rows time the engine and its
baseline in alternating passes inside one benchmark; their ratio, printed last, is the steadier figure.
"""
import json
import sys

RATIOS = [
    # (label, numerator, denominator, target or None)
    ("1a accumulator / hand-written", "BM_ConditionalTotal_Accumulator", "BM_ConditionalTotal_HandWritten", 1.5),
    ("1a held plan / hand-written", "BM_ConditionalTotal_HeldPlan", "BM_ConditionalTotal_HandWritten", 3.0),
    ("1a EvaluarFormula / hand-written", "BM_ConditionalTotal_EvaluarFormula", "BM_ConditionalTotal_HandWritten", 5.0),
    ("1a held plan / muparser per record", "BM_ConditionalTotal_HeldPlan", "BM_ConditionalTotal_MuparserPerRecord", 1.0),
    ("1a EvaluarFormula / muparser per record", "BM_ConditionalTotal_EvaluarFormula",
     "BM_ConditionalTotal_MuparserPerRecord", 1.0),
    ("1a accumulator / muparser per record", "BM_ConditionalTotal_Accumulator", "BM_ConditionalTotal_MuparserPerRecord",
     None),
    ("1a held plan / muparser evaluation only", "BM_ConditionalTotal_HeldPlan", "BM_ConditionalTotal_Muparser", None),
    ("1b concatenation plan / hand-written", "BM_ConcatenationPlan", "BM_ConcatenationHandWritten", None),
    ("1d TOTAL*2-1 (compiled form) / hand-written", "BM_ArithmeticWithoutPlan", "BM_ArithmeticHandWritten", None),
    ("1d TOTAL*2-1 (compiled form) / muparser per record", "BM_ArithmeticWithoutPlan",
     "BM_ArithmeticMuparserPerRecord", 3.0),
    ("1d TOTAL*2-1 (compiled form) / muparser evaluation only", "BM_ArithmeticWithoutPlan", "BM_ArithmeticMuparser",
     None),
    ("1f invoice gross Round(QTY*PRICE*(1+VAT/100),2) / hand-written", "BM_InvoiceGross_EvaluarFormula",
     "BM_InvoiceGross_HandWritten", 4.0),
    ("1f invoice printed IIF(QTY>0, Transform(...), \"\") / hand-written", "BM_InvoicePrinted_EvaluarFormula",
     "BM_InvoicePrinted_HandWritten", 3.0),
    ("1f invoice line, four formulas / hand-written", "BM_InvoiceLine_EvaluarFormula", "BM_InvoiceLine_HandWritten",
     2.5),
    ("floor: EvaluarFormula(TOTAL) / muparser TOTAL*2-1 per record", "BM_EvaluarFormulaFloor",
     "BM_ArithmeticMuparserPerRecord", None),
    ("2 text route / arithmetic reading", "BM_NumericReading_ThroughText", "BM_NumericReading_Arithmetic", None),
    # Against the lean baselines (exact keys, the doubles fields hold, snprintf; bench/LeanBaselines.h): the
    # fair figures. The hand-written rows above read fields through the engine's own lookup and Transform.
    ("1a accumulator / lean hand-written", "BM_ConditionalTotal_Accumulator", "BM_ConditionalTotal_Lean", 1.2),
    ("1a held plan / lean hand-written", "BM_ConditionalTotal_HeldPlan", "BM_ConditionalTotal_Lean", None),
    ("1a EvaluarFormula / muparser lean", "BM_ConditionalTotal_EvaluarFormula", "BM_ConditionalTotal_MuparserLean",
     None),
    ("1b concatenation plan / lean hand-written", "BM_ConcatenationPlan", "BM_Concatenation_Lean", None),
    ("1c function plan / lean snprintf", "BM_FunctionPlan", "BM_Function_Lean", None),
    ("1d TOTAL*2-1 (compiled form) / muparser lean", "BM_ArithmeticWithoutPlan", "BM_Arithmetic_MuparserLean", 2.0),
    ("1d TOTAL*2-1 (compiled form) / lean hand-written", "BM_ArithmeticWithoutPlan", "BM_Arithmetic_Lean", None),
    ("1e detail condition / lean hand-written", "BM_DetailCondition", "BM_DetailCondition_Lean", None),
    ("1f invoice gross / lean hand-written", "BM_InvoiceGross_EvaluarFormula", "BM_InvoiceGross_Lean", None),
    ("1f invoice printed / lean hand-written", "BM_InvoicePrinted_EvaluarFormula", "BM_InvoicePrinted_Lean", 1.5),
    ("1f invoice line, four formulas / lean hand-written", "BM_InvoiceLine_EvaluarFormula", "BM_InvoiceLine_Lean",
     2.5),
]

# Rows that time the engine and its baseline in alternating batches (bench/Interleaved.h): their `ratio` counter
# sees both sides at one moment, where a ratio of two rows divides times taken up to a minute apart.
INTERLEAVED = [
    # (label, row, target)
    ("1d TOTAL*2-1 through EvaluarFormula / muparser per record", "BM_Arithmetic_Interleaved", 3.0),
    ("1f invoice gross Round(QTY*PRICE*(1+VAT/100),2) / hand-written", "BM_InvoiceGross_Interleaved", 4.0),
    ("1f invoice printed IIF(QTY>0, Transform(...), \"\") / hand-written", "BM_InvoicePrinted_Interleaved", 3.0),
    ("1f invoice line, four formulas / hand-written", "BM_InvoiceLine_Interleaved", 2.5),
    ("1f invoice line, four formulas / lean hand-written", "BM_InvoiceLine_InterleavedLean", 2.5),
]

# Rows that read a record exist twice: cycled (headline) and `_SameRecord` (best case).
SAME_RECORD = "_SameRecord"

NANOSECONDS = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}


def medians_in_ns(run):
    """Median CPU time of every benchmark, converted from its own time_unit to nanoseconds."""
    medians = {}
    for row in run["benchmarks"]:
        if row.get("aggregate_name") != "median":
            continue
        medians[row["run_name"]] = row["cpu_time"] * NANOSECONDS[row.get("time_unit", "ns")]
    return medians


def print_ratios(medians, suffix, heading):
    print(heading)
    for label, num, den, target in RATIOS:
        # Rows without a same-record twin (muparser's evaluation alone, the numeric readings) stay as they are.
        num_row = num + suffix if num + suffix in medians else num
        den_row = den + suffix if den + suffix in medians else den
        if suffix and num_row == num and den_row == den:
            continue
        if num_row not in medians or den_row not in medians:
            continue
        ratio = medians[num_row] / medians[den_row]
        verdict = "" if target is None else (" meets <= %.1f" % target if ratio <= target else " MISSES <= %.1f" % target)
        print(f"  {label:62s} {ratio:7.2f}{verdict}")
    print()


def print_interleaved(run):
    counters = {}
    for row in run["benchmarks"]:
        if row.get("aggregate_name") == "median" and "ratio" in row:
            counters[row["run_name"]] = row
    if not counters:
        return
    print("Ratios timed in alternating batches (median of the repetitions; engine and baseline ns per record):")
    for label, name, target in INTERLEAVED:
        if name not in counters:
            continue
        row = counters[name]
        ratio = row["ratio"]
        verdict = " meets <= %.1f" % target if ratio <= target else " MISSES <= %.1f" % target
        print(f"  {label:62s} {ratio:7.2f}{verdict}  ({row['engine_ns']:.1f} / {row['baseline_ns']:.1f})")
    print()


def format_time(ns):
    if ns >= 1e6:
        return f"{ns / 1e6:10.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:10.2f} us"
    return f"{ns:10.1f} ns"


def main(path):
    with open(path) as f:
        run = json.load(f)
    medians = medians_in_ns(run)
    for name in sorted(medians):
        print(f"{name:50s} {format_time(medians[name])} (median CPU)")
    print()
    print_ratios(medians, "", "Ratios over 1,024 cycled records (headline):")
    print_ratios(medians, SAME_RECORD, "Ratios over one record evaluated again and again (best case):")
    print_interleaved(run)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
