#!/usr/bin/env bash
# Replays every fuzz target over its committed corpus, once per input and without mutating, so that a
# change that crashes, leaks or trips a sanitizer on an input that once reached new coverage fails CI.
# Bounded: each input runs once, under a per-input timeout; the whole replay takes a minute or two.
#
#   scripts/replay-fuzz-corpora.sh            # configure + build the fuzz preset, then replay
#   scripts/replay-fuzz-corpora.sh --no-build # replay with the targets already built
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--no-build" ]; then
  cmake --preset fuzz > /dev/null
  cmake --build --preset fuzz
fi

export ASAN_OPTIONS="detect_leaks=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

status=0
for corpus in fuzz/corpus/*/; do
  target=$(basename "${corpus}")
  binary="build/fuzz/fuzz/${target}"
  if [ ! -x "${binary}" ]; then
    echo "replay: no binary for corpus ${target}" >&2
    status=1
    continue
  fi
  count=$(find "${corpus}" -type f | wc -l)
  start=${SECONDS}
  # Given files rather than a directory, libFuzzer runs each one once and stops.
  if find "${corpus}" -type f -print0 |
      xargs -0 -r "${binary}" -timeout=10 -rss_limit_mb=2048 > "build/fuzz/replay-${target}.log" 2>&1; then
    echo "replay: ${target}: ${count} inputs, $((SECONDS - start)) s"
  else
    echo "replay: ${target} FAILED (log: build/fuzz/replay-${target}.log)" >&2
    tail -n 40 "build/fuzz/replay-${target}.log" >&2
    status=1
  fi
done
exit ${status}
