#!/usr/bin/env bash
# The workbench's browser tests: the system's headless Chromium driven by puppeteer-core (installed here with
# `npm ci` from the committed lock file) against the release build's `corvane serve`.
# With CORVANE_REQUIRE_BROWSER set (CI) every piece must be present; elsewhere a missing browser, Node.js or build
# skips the tests, exiting with BROWSER_SKIP_CODE (ctest's skip code when ctest runs it).
set -euo pipefail
cd "$(dirname "$0")"
build="${CORVANE_BUILD:-$PWD/../../build/release}"
missing=()
command -v node > /dev/null || missing+=("node")
command -v npm > /dev/null || missing+=("npm")
[ -x "${CHROMIUM:-/usr/bin/chromium}" ] || missing+=("chromium")
[ -x "$build/tools/corvane/corvane" ] || missing+=("corvane (build the release preset)")
[ -x "$build/tests/corvane_decode_png" ] || missing+=("corvane_decode_png (build the release preset)")
if [ ${#missing[@]} -gt 0 ]; then
  if [ -n "${CORVANE_REQUIRE_BROWSER:-}" ] || [ "${CI:-}" = "true" ]; then
    echo "browser tests: missing ${missing[*]}" >&2
    exit 1
  fi
  echo "browser tests skipped: missing ${missing[*]}"
  exit "${BROWSER_SKIP_CODE:-0}"
fi
if [ ! -d node_modules/puppeteer-core ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
CORVANE_BUILD="$build" node --test workbench.test.mjs
