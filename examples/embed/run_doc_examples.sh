#!/usr/bin/env bash
# Compiles and runs every C++ example of docs/embedding.md against an installed Corvane, found through
# pkg-config: each ```cpp block there is a complete program that must build and exit 0. So must each ```c
# block (C99, through corvane-c.pc) and each ```python block (run by $CORVANE_PYTHON, /usr/bin/python3 by
# default, with the installed package <libdir>/python3/dist-packages first on its path).
#   PKG_CONFIG_PATH=<prefix>/lib/pkgconfig examples/embed/run_doc_examples.sh docs/embedding.md <work dir>
set -euo pipefail
doc="$1"
work="$2"
mkdir -p "$work"
work="$(cd "$work" && pwd)"
rm -f "$work"/example-*.cpp "$work"/example-*.c "$work"/example-*.py
awk -v dir="$work" '
  /^```cpp$/ { n++; file = sprintf("%s/example-%02d.cpp", dir, n); inside = 1; next }
  /^```c$/ { n++; file = sprintf("%s/example-%02d.c", dir, n); inside = 1; next }
  /^```python$/ { n++; file = sprintf("%s/example-%02d.py", dir, n); inside = 1; next }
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
read -r -a c_flags <<< "$(pkg-config --cflags --libs corvane-c)"
for source in "$work"/example-*.c; do
  [ -e "$source" ] || continue
  program="${source%.c}"
  cc -std=c99 -Wall -Wextra -Werror "$source" -o "$program" "${c_flags[@]}"
  (cd "$work" && "$program" > "$program.out")
  count=$((count + 1))
done
python="${CORVANE_PYTHON:-/usr/bin/python3}"
python_path="$(pkg-config --variable=libdir corvane)/python3/dist-packages"
for source in "$work"/example-*.py; do
  [ -e "$source" ] || continue
  (cd "$work" && PYTHONPATH="$python_path" "$python" "$source" > "${source%.py}.out")
  count=$((count + 1))
done
if [ "$count" -eq 0 ]; then
  echo "no examples found in $doc" >&2
  exit 1
fi
echo "docs examples: $count compiled and ran"
