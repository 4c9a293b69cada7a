#!/usr/bin/env bash
# Nothing of the driver's own runs when the library loads: no object of the
# driver carries a constructor section, and the only static initialiser in
# KELBMP.dll is the C++ runtime's own.
# Usage: check_no_static_initialisers.sh OBJDUMP NM DLL OBJECT...
set -euo pipefail
objdump=$1
nm=$2
dll=$3
shift 3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for object in "$@"; do
  if "$objdump" -h "$object" | grep -qE ' \.ctors| \.init_array| \.CRT\$XC'; then
    fail "$(basename "$object") has a static initialiser"
  fi
done
# The runtime's initialisers are named for its own namespaces.
foreign=$("$nm" "$dll" | grep -E '_GLOBAL__sub_I_' | grep -v '__gnu_cxx' || true)
[ -z "$foreign" ] || fail "static initialisers in $(basename "$dll"): $foreign"

[ "$failures" -eq 0 ] && echo "no static initialisers in $# objects or the DLL"
exit $((failures > 0))
