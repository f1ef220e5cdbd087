#!/usr/bin/env bash
# Fails when a C or C++ file the repository tracks differs from the house style (.clang-format); prints the
# places. To apply the style: git ls-files '*.cpp' '*.h' '*.hpp' '*.c' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.c' | xargs -0 clang-format --dry-run --Werror
