#!/usr/bin/env bash
# Instructions per evaluation of each formula given, steady state, under callgrind: 20,000 and 40,000
# evaluations over the cycled bench records, the difference divided by 20,000. Needs valgrind. A formula that
# answers an error value on any record stops the script (the loop refuses it).
#
#   bench/formula_instructions.sh [LOOP_BINARY] FORMULA...
# LOOP_BINARY defaults to build/release/bench/corvane_formula_loop; another library's build of the same driver
# gives the "before" column (its checksum line must match).
set -euo pipefail
loop=build/release/bench/corvane_formula_loop
if [[ $# -gt 0 && -x "$1" ]]; then loop=$1; shift; fi
instructions() {
  valgrind --tool=callgrind --callgrind-out-file=/dev/null "$loop" "$1" "$2" 2>&1 |
    awk '/ refs:/ { gsub(",", "", $NF); print $NF }'
}
for formula in "$@"; do
  short=$(instructions 20000 "$formula")
  long=$(instructions 40000 "$formula")
  printf '%6d  %s  (checksum %s)\n' $(( (long - short) / 20000 )) "$formula" "$("$loop" 1000 "$formula")"
done
