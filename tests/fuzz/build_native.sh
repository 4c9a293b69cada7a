#!/usr/bin/env bash
# Configures (once) and builds the native fuzz build of tests/fuzz/native
# with clang++ into the folder given, and prints the names of its targets.
# Usage: build_native.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: build_native.sh BUILD_DIR}

if [ ! -f "$out/CMakeCache.txt" ]; then
  cmake -S "$here/native" -B "$out" -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$out" -j "$(nproc)" >/dev/null || cmake --build "$out" -j 1 >&2
echo read_page_fuzz roundtrip_fuzz faulty_io_fuzz bmptool_codecs_fuzz
