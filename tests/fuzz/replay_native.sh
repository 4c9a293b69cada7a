#!/usr/bin/env bash
# The CI replay through the native sanitizer build: builds it, then runs
# every target once over the BMP Suite, the generated seeds and every
# regression file not listed in regressions/pending. No fuzzing: each file
# is one run; a sanitizer report, an abort or a hang fails the test.
# Usage: replay_native.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
out=${1:?usage: replay_native.sh BUILD_DIR}

targets=$("$here/build_native.sh" "$out")
rm -rf "$out/seeds"
python3 "$here/make_seeds.py" "$out/seeds"
mapfile -t files < <("$here/replay_files.sh" "$out/seeds")
echo "replaying ${#files[@]} files through: $targets"
status=0
for target in $targets; do
  # -timeout: a file that runs for seconds is a hang in a driver that reads
  # a page in microseconds.
  if ! "$out/$target" -timeout=25 "${files[@]}" >"$out/$target.replay.log" 2>&1; then
    echo "FAILED: $target (log: $out/$target.replay.log)"
    grep -E "^(==|SUMMARY|Running:|[a-z_]+_fuzz:)|runtime error" "$out/$target.replay.log" | tail -20
    status=1
  fi
done
exit $status
