#!/usr/bin/env bash
# The coverage a fuzz corpus reaches: builds the native targets with
# source-based coverage into BUILD_DIR, replays each target's corpus in
# FUZZ_DIR (as scripts/fuzz leaves it) once, and prints llvm-cov's line,
# branch and function figures for bmp/, the driver files of the build,
# bmptool's codecs and the targets, then bmp/ under both driver targets.
# Not a test. Usage: coverage.sh BUILD_DIR FUZZ_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:?usage: coverage.sh BUILD_DIR FUZZ_DIR}
fuzz_dir=${2:?usage: coverage.sh BUILD_DIR FUZZ_DIR}

cmake -S "$here/native" -B "$out" -DCMAKE_CXX_COMPILER=clang++ -DKELBMP_FUZZ_COVERAGE=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$out" -j "$(nproc)" >/dev/null
for target in read_page_fuzz roundtrip_fuzz faulty_io_fuzz bmptool_codecs_fuzz; do
  LLVM_PROFILE_FILE="$out/$target.profraw" "$out/$target" -runs=0 \
      "$fuzz_dir/$target/corpus" >"$out/$target.coverage.log" 2>&1
  llvm-profdata merge -sparse "$out/$target.profraw" -o "$out/$target.profdata"
  echo "== $target"
  llvm-cov report "$out/$target" -instr-profile="$out/$target.profdata" \
      "$root/bmp" "$root/driver/document.cpp" "$root/driver/instance_exports.cpp" \
      "$root/tools/bmptool" "$here" |
    sed -n '1,2p;/^TOTAL/p;/bmp\//p;/bmptool\//p'
done
llvm-profdata merge -sparse "$out/read_page_fuzz.profraw" "$out/roundtrip_fuzz.profraw" \
    -o "$out/driver.profdata"
echo "== read_page_fuzz and roundtrip_fuzz"
llvm-cov report "$out/read_page_fuzz" -object "$out/roundtrip_fuzz" \
    -instr-profile="$out/driver.profdata" "$root/bmp" |
  sed -n '1,2p;/^TOTAL/p;/bmp\//p'
