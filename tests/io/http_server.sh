#!/usr/bin/env bash
# A plain HTTP server on 127.0.0.1 for the test of Wine's own internet
# library: `setup FOLDER` serves FOLDER/www (a copy of a BMP Suite file) on a
# free port, written to FOLDER/port; `cleanup FOLDER` stops it.
set -euo pipefail
step=$1
folder=$2
case $step in
  setup)
    rm -rf "$folder"
    mkdir -p "$folder/www"
    cp "$(dirname "$0")/../corpus/bmpsuite/g/rgb24.bmp" "$folder/www/rgb24.bmp"
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    setsid python3 -m http.server --bind 127.0.0.1 --directory "$folder/www" "$port" \
      </dev/null >"$folder/server.log" 2>&1 &
    echo $! >"$folder/pid"
    for _ in $(seq 100); do
      if python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null; then
        echo "$port" >"$folder/port"
        exit 0
      fi
      sleep 0.1
    done
    echo "http_server: the server did not start" >&2
    exit 1
    ;;
  cleanup)
    if [ -f "$folder/pid" ]; then kill "$(cat "$folder/pid")" 2>/dev/null || true; fi
    rm -rf "$folder"
    ;;
esac
