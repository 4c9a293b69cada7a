#!/usr/bin/env bash
# A one-file bmptool call is mostly Wine's start, and the user interface
# library (user32.dll, with gdi32.dll and win32u.dll behind it) is a third
# of that: neither bmptool.exe nor the driver it loads may import it.
set -euo pipefail
objdump=$1
shift
failures=0
for file in "$@"; do
  if found=$("$objdump" -p "$file" | grep -Eio 'DLL Name: (user32|gdi32|win32u)\.dll'); then
    echo "FAIL: $(basename "$file") imports ${found#DLL Name: }"
    failures=$((failures + 1))
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "no user interface library imported by: $(for f in "$@"; do basename "$f"; done | tr '\n' ' ')"
