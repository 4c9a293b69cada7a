#!/usr/bin/env bash
# Prints, one a line, every file a replay runs: the BMP Suite, the generated
# seeds in the folder given, and the regression files, less those listed in
# regressions/pending (reproducers whose driver fix has not landed yet).
# Usage: replay_files.sh SEED_DIR
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
seeds=${1:?usage: replay_files.sh SEED_DIR}

pending=()
if [ -f "$here/regressions/pending" ]; then
  mapfile -t pending < <(sed -e 's/[[:space:]].*//' -e '/^#/d' -e '/^$/d' \
                         "$here/regressions/pending")
fi
is_pending() {
  local name
  for name in "${pending[@]}"; do [ "$name" = "$1" ] && return 0; done
  return 1
}

find "$(cd "$here/../corpus/bmpsuite" && pwd)" -name '*.bmp' | sort
find "$seeds" -type f | sort
for file in $(find "$here/regressions" -type f ! -name pending ! -name README.md | sort); do
  is_pending "$(basename "$file")" || echo "$file"
done
