#!/usr/bin/env python3
"""Prints the formula benchmark ratios from one run of corvane_bench in JSON form.

    ./build/release/bench/corvane_bench --benchmark_filter='Conditional|Concatenation|Function|Arithmetic|Floor|Detail|NumericReading' \
        --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=json > run.json
    python3 bench/formula_ratios.py run.json

Each ratio divides two median CPU times of the same run; absolute times on a shared machine are noise.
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
    ("1d TOTAL*2-1 (walk) / hand-written", "BM_ArithmeticWithoutPlan", "BM_ArithmeticHandWritten", None),
    ("1d TOTAL*2-1 (walk) / muparser per record", "BM_ArithmeticWithoutPlan", "BM_ArithmeticMuparserPerRecord", 1.0),
    ("1d TOTAL*2-1 (walk) / muparser evaluation only", "BM_ArithmeticWithoutPlan", "BM_ArithmeticMuparser", None),
    ("floor: EvaluarFormula(TOTAL) / muparser TOTAL*2-1 per record", "BM_EvaluarFormulaFloor",
     "BM_ArithmeticMuparserPerRecord", None),
    ("2 text route / arithmetic reading", "BM_NumericReading_ThroughText", "BM_NumericReading_Arithmetic", None),
]


def main(path):
    with open(path) as f:
        run = json.load(f)
    medians = {b["run_name"]: b["cpu_time"] for b in run["benchmarks"] if b.get("aggregate_name") == "median"}
    for name in sorted(medians):
        print(f"{name:45s} {medians[name]:10.1f} ns (median CPU)")
    print()
    for label, num, den, target in RATIOS:
        if num not in medians or den not in medians:
            continue
        ratio = medians[num] / medians[den]
        verdict = "" if target is None else (" meets <= %.1f" % target if ratio <= target else " MISSES <= %.1f" % target)
        print(f"{label:50s} {ratio:7.2f}{verdict}")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "/dev/stdin")
