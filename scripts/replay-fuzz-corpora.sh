#!/usr/bin/env bash
# Replays every fuzz target over its committed corpus, once per input and without mutating, so that a
# change that crashes, leaks or trips a sanitizer on an input that once reached new coverage fails CI.
# Bounded: each input runs once, under a per-input timeout; the whole replay takes a minute or two.
#
#   scripts/replay-fuzz-corpora.sh                  # configure + build the fuzz preset, then replay
#   scripts/replay-fuzz-corpora.sh --no-build       # replay with the targets already built there
#   scripts/replay-fuzz-corpora.sh --tree build/sanitize
#       # replay with the targets of another tree, built with CORVANE_BUILD_FUZZ_REPLAY (as CI does)
set -euo pipefail
cd "$(dirname "$0")/.."

tree=build/fuzz
build=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --tree) tree="$2"; build=0; shift ;;
    *) echo "usage: $0 [--no-build] [--tree DIR]" >&2; exit 2 ;;
  esac
  shift
done

if [ "${build}" = 1 ]; then
  cmake --preset fuzz > /dev/null
  cmake --build --preset fuzz
fi

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

status=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "${corpus}")
  binary="${tree}/fuzz/${target}"
  if [ ! -x "${binary}" ]; then
    echo "replay: no binary for corpus ${target}" >&2
    status=1
    continue
  fi
  count=$(find "${corpus}" -type f | wc -l)
  start=${SECONDS}
  # Given files rather than a directory, libFuzzer runs each one once and stops.
  if find "${corpus}" -type f -print0 |
      xargs -0 -r "${binary}" -timeout=10 -rss_limit_mb=2048 > "${tree}/replay-${target}.log" 2>&1; then
    echo "replay: ${target}: ${count} inputs, $((SECONDS - start)) s"
  else
    echo "replay: ${target} FAILED (log: ${tree}/replay-${target}.log)" >&2
    tail -n 40 "${tree}/replay-${target}.log" >&2
    status=1
  fi
done
exit ${status}
