#!/usr/bin/env bash
# The CI replay through the UBSan-trap build of KELBMP.dll under Wine: the
# same files as the native replay (replay_files.sh), as Windows paths in a
# list file, through replay.exe in the folder that holds that build.
# Usage: replay_wine.sh WINE FOLDER
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wine=${1:?usage: replay_wine.sh WINE FOLDER}
folder=${2:?usage: replay_wine.sh WINE FOLDER}

rm -rf "$folder/seeds"
python3 "$here/../make_seeds.py" "$folder/seeds"
"$here/../replay_files.sh" "$folder/seeds" | sed -e 's|/|\\|g' -e 's|^|Z:|' >"$folder/replay.list"
cd "$folder"
status=0
"$wine" ./replay.exe 'replay.list' >replay.log 2>&1 || status=$?
tr -d '\r' <replay.log | tail -3
if [ "$status" -ne 0 ]; then
  echo "FAILED with status $status; the last file named is the one that crashed:"
  tr -d '\r' <replay.log | grep -v ': -\?[0-9]*$' | tail -3
fi
exit $status
