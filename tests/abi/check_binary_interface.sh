#!/usr/bin/env bash
# Reads KELBMP.dll's export and import tables with objdump and holds them
# against the interface a host binds to: exactly 28 names at ordinals 2-29,
# KelBmpSetIOFns and KelBmpSetIOFnsW at one address, the host's tag and
# localisation libraries bound by ordinal, and no runtime DLL beyond the
# system's and the host's.
set -euo pipefail
objdump=$1
dll=$2
dump=$("$objdump" -p "$dll")
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

expected="2 KelIFSetup
3 KelBmpGetName
4 KelBmpNew
5 KelBmpNew2
6 KelBmpFree
7 KelBmpError
8 KelBmpDocOpen
9 KelBmpDocClose
10 KelBmpDocTags
11 KelBmpDocPageCount
12 KelBmpDocPageCheck
13 KelBmpDocPageMove
14 KelBmpDocPageDelete
15 KelBmpPageOpen
16 KelBmpPageReset
17 KelBmpPageClose
18 KelBmpPageTags
19 KelBmpPageRead
20 KelBmpPageWrite
21 KelBmpPageGetData
22 KelBmpSetIOFns
23 KelBmpGetIOFns
24 KelBmpGetFormatCount
25 KelBmpGetFormatName
26 KelBmpSetIOFnsW
27 KelBmpGetIOFnsW
28 KelBmpGetFormatNameW
29 KelIFSetupEx"

base=$(sed -n 's/^Export Address Table -- Ordinal Base \([0-9]*\).*/\1/p' <<<"$dump")
[ -n "$base" ] || { echo "FAIL: no export table"; exit 1; }

# Address of every exported ordinal: "[ i] +base[ ord] rva Export RVA".
addresses=$(sed -n 's/^\s*\[ *[0-9]*\] +base\[ *\([0-9]*\)\] *\([0-9a-f]*\) Export RVA.*/\1 \2/p' <<<"$dump")
# Named exports: "[ i] name", where i is the ordinal less the base.
names=$(sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^\s*\[ *\([0-9]*\)\] \(\S*\)$/\1 \2/p' <<<"$dump" |
        awk -v base="$base" '{ print $1 + base, $2 }' | sort -n)

[ "$names" = "$expected" ] || fail "named exports differ:
$(diff <(echo "$expected") <(echo "$names") || true)"

ordinals=$(awk '$2 != "0" { print $1 }' <<<"$addresses" | sort -n | tr '\n' ' ')
[ "$ordinals" = "$(seq -s ' ' 2 29) " ] || fail "ordinals with an address: $ordinals"
grep -q '@' <<<"$names" && fail "decorated names are exported"

address_of() { awk -v o="$1" '$1 == o { print $2 }' <<<"$addresses"; }
[ "$(address_of 22)" = "$(address_of 26)" ] || fail "KelBmpSetIOFns and KelBmpSetIOFnsW differ"
[ "$(address_of 22 | wc -w)" -eq 1 ] || fail "no address for KelBmpSetIOFns"

# Imports: "DLL Name: x" then "vma  hint/ordinal  member-name" rows.
imports=$(awk '
  /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
  /^[[:space:]]*vma:/ { next }
  dll != "" && NF == 0 { dll = ""; next }
  dll != "" && $1 ~ /^[0-9a-f]+$/ { print dll, $2, ($3 == "" ? "<none>" : $3) }
' <<<"$dump")
dlls=$(awk '{ print $1 }' <<<"$imports" | sort -u)
echo "$dlls" | grep -qx 'keltiffn.dll' || fail "keltiffn.dll is not imported"
echo "$dlls" | grep -Eiq 'libstdc|libgcc|winpthread' && fail "runtime DLL imported: $dlls"
# No user interface library: loading it would cost every host process a
# third of its start under Wine; the warning box binds it when it is shown.
allowed='^(kernel32|version|msvcrt|advapi32|keltiffn|kellocn)\.dll$'
while read -r d; do
  [[ $d =~ $allowed ]] || fail "unexpected import of $d"
done <<<"$dlls"
echo "$dlls" | grep -qx 'kellocn.dll' || fail "kellocn.dll is not imported"
by_name=$(awk '($1 == "keltiffn.dll" || $1 == "kellocn.dll") && $3 != "<none>"' <<<"$imports")
[ -z "$by_name" ] || fail "a host library imported by name: $by_name"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "binary interface of $(basename "$dll") as expected (imports: $(echo $dlls))"
