#!/usr/bin/env bash
# Every public header compiles alone, without a warning, as C99 and C11 and as
# C++11 and C++20 (the project's standard), with the cross compilers and, when
# CLANG is given, with clang for Microsoft's 32-bit ABI (MSVC's predefined
# macros, freestanding); and a failing layout check stops the compilation in
# each of them, C99's array form included. Each --also HEADER (a header the
# kit installs beside them from elsewhere) is checked in the same way, with
# INCLUDE_DIR on the include path.
# Usage: check_public_headers.sh [--also HEADER]... C_COMPILER CXX_COMPILER INCLUDE_DIR [CLANG]
set -euo pipefail
also=()
while [ "${1:-}" = --also ]; do
  also+=("$2")
  shift 2
done
cc=$1
cxx=$2
include=$3
clang=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# compile MODE FILE: the file compiled for syntax alone; MODE is
# COMPILER:LANGUAGE:STANDARD with COMPILER gcc or clang.
compile() {
  local compiler language standard
  IFS=: read -r compiler language standard <<<"$1"
  local flags=(-x "$language" -std="$standard" -pedantic -Wall -Wextra -Werror -fsyntax-only
               -I "$include")
  [ "$language" = c ] && flags+=(-Wstrict-prototypes)
  if [ "$compiler" = clang ]; then
    "$clang" --target=i686-pc-windows-msvc -ffreestanding "${flags[@]}" "$2"
  elif [ "$language" = c ]; then
    "$cc" "${flags[@]}" "$2"
  else
    "$cxx" "${flags[@]}" "$2"
  fi
}

modes=()
for compiler in gcc ${clang:+clang}; do
  modes+=("$compiler:c:c99" "$compiler:c:c11" "$compiler:c++:c++11" "$compiler:c++:c++20")
done
headers=("$include"/*.h "${also[@]}")
[ -e "${headers[0]}" ] || fail "no header in $include"
for header in "${headers[@]}"; do
  name=$(basename "$header")
  # A declaration after the header, so that a header of macros alone still
  # makes a translation unit ISO C accepts.
  printf '#include "%s"\ntypedef int kelbmp_after_header;\n' "$header" >"$work/alone.src"
  for mode in "${modes[@]}"; do
    compile "$mode" "$work/alone.src" >"$work/log" 2>&1 || fail "$name as $mode: $(cat "$work/log")"
  done
done

printf '#include "kelbmp_common.h"\nKELBMP_LAYOUT_CHECK(wrong_size, sizeof(int) == 3);\n' \
  >"$work/wrong.src"
for mode in "${modes[@]}"; do
  if compile "$mode" "$work/wrong.src" >/dev/null 2>&1; then
    fail "a false KELBMP_LAYOUT_CHECK compiles as $mode"
  fi
done

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "every public header compiles alone as ${modes[*]}; a false layout check stops each"
