#!/usr/bin/env bash
# Every public header compiles alone, without a warning, as C99 and C11 and as
# C++11 and C++20 (the project's standard), and a failing layout check stops
# the compilation in each of them, C99's array form included.
# Usage: check_public_headers.sh C_COMPILER CXX_COMPILER INCLUDE_DIR
set -euo pipefail
cc=$1
cxx=$2
include=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# compile LANGUAGE STANDARD FILE: the file compiled for syntax alone.
compile() {
  local flags=(-pedantic -Wall -Wextra -Werror -fsyntax-only -I "$include")
  if [ "$1" = c ]; then
    "$cc" -x c -std="$2" -Wstrict-prototypes "${flags[@]}" "$3"
  else
    "$cxx" -x c++ -std="$2" "${flags[@]}" "$3"
  fi
}

modes="c:c99 c:c11 c++:c++11 c++:c++20"
headers=("$include"/*.h)
[ -e "${headers[0]}" ] || fail "no header in $include"
for header in "${headers[@]}"; do
  name=$(basename "$header")
  # A declaration after the header, so that a header of macros alone still
  # makes a translation unit ISO C accepts.
  printf '#include "%s"\ntypedef int kelbmp_after_header;\n' "$name" >"$work/alone.src"
  for mode in $modes; do
    compile "${mode%%:*}" "${mode#*:}" "$work/alone.src" >"$work/log" 2>&1 ||
      fail "$name as ${mode#*:}: $(cat "$work/log")"
  done
done

printf '#include "kelbmp_common.h"\nKELBMP_LAYOUT_CHECK(wrong_size, sizeof(int) == 3);\n' \
  >"$work/wrong.src"
for mode in $modes; do
  if compile "${mode%%:*}" "${mode#*:}" "$work/wrong.src" >/dev/null 2>&1; then
    fail "a false KELBMP_LAYOUT_CHECK compiles as ${mode#*:}"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "${#headers[@]} public headers compile alone as $modes; a false layout check stops each"
