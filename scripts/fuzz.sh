#!/usr/bin/env bash
# Runs fuzz targets for a while each, with the project's run settings, and prints one line of figures per
# target. New inputs that reach new coverage go to build/fuzz/corpus/TARGET (seeded from the committed
# corpus); copy the worthwhile ones into fuzz/corpus/TARGET, so that CI replays them.
#
#   scripts/fuzz.sh --minutes 20 fuzz_formula fuzz_capi   # the targets named, 20 minutes each
#   scripts/fuzz.sh --minutes 1                           # every target, one minute each
#
# Settings: memory is bounded per input (-malloc_limit_mb) and for the process (-rss_limit_mb). The process
# limit is above libFuzzer's default of 2 GB: libFuzzer's own bookkeeping grows over a long run (its corpus,
# its tables of features), and with the sanitizers' quarantine that passes 2 GB in a run of twenty minutes
# of the differential target, while what a single input may take stays bounded by the per-input limit.
set -euo pipefail
cd "$(dirname "$0")/.."

minutes=20
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) minutes="$2"; shift ;;
    -*) echo "usage: $0 [--minutes N] [TARGET...]" >&2; exit 2 ;;
    *) targets+=("$1") ;;
  esac
  shift
done
if [ ${#targets[@]} -eq 0 ]; then
  for corpus in fuzz/corpus/*/; do targets+=("$(basename "${corpus}")"); done
fi

cmake --preset fuzz > /dev/null
cmake --build --preset fuzz > /dev/null

export ASAN_OPTIONS="detect_leaks=1:quarantine_size_mb=64:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
mkdir -p build/fuzz/logs build/fuzz/crashes
status=0
for target in "${targets[@]}"; do
  corpus="build/fuzz/corpus/${target}"
  mkdir -p "${corpus}"
  cp -n fuzz/corpus/"${target}"/* "${corpus}"/ 2> /dev/null || true
  log="build/fuzz/logs/${target}.log"
  if build/fuzz/fuzz/"${target}" "${corpus}" -max_total_time=$((minutes * 60)) -timeout=10 \
      -rss_limit_mb=4096 -malloc_limit_mb=1024 -print_final_stats=1 \
      -artifact_prefix=build/fuzz/crashes/"${target}"- > "${log}" 2>&1; then
    result=clean
  else
    result="FAILED (log: ${log})"
    status=1
  fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "${log}" | grep -o '[0-9]*$' || echo 0)
  rss=$(grep -o 'stat::peak_rss_mb: *[0-9]*' "${log}" | grep -o '[0-9]*$' || echo 0)
  coverage=$(grep -o 'cov: [0-9]*' "${log}" | tail -n 1 | grep -o '[0-9]*' || echo 0)
  echo "fuzz: ${target}: ${minutes} min, ${execs} inputs, coverage ${coverage}, peak ${rss} MB: ${result}"
done
exit ${status}
