#!/usr/bin/env bash
# Compiles and runs every C++ example of docs/embedding.md against an installed Corvane, found through
# pkg-config: each ```cpp block there is a complete program that must build and exit 0.
#   PKG_CONFIG_PATH=<prefix>/lib/pkgconfig examples/embed/run_doc_examples.sh docs/embedding.md <work dir>
set -euo pipefail
doc="$1"
work="$2"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
rm -f "$work"/example-*.cpp
awk -v dir="$work" '
  /^```cpp$/ { n++; file = sprintf("%s/example-%02d.cpp", dir, n); inside = 1; next }
  /^```$/ && inside { inside = 0; close(file); next }
  inside { print > file }
' "$doc"
read -r -a flags <<< "$(pkg-config --cflags --libs corvane)"
count=0
for source in "$work"/example-*.cpp; do
  program="${source%.cpp}"
  c++ "$source" -o "$program" "${flags[@]}"
  (cd "$work" && "$program" > "$program.out")
  count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
  echo "no examples found in $doc" >&2
  exit 1
fi
echo "docs examples: $count compiled and ran"
