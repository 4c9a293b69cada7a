#!/usr/bin/env bash
# Makes (setup) or removes (cleanup) a file that nobody may write, for the
# read-only file cases. The read-only attribute alone does not stop root
# under Wine, so as root the file is also made immutable where the file
# system allows it.
set -u
action=$1
file=$2
case $action in
  setup)
    mkdir -p "$(dirname "$file")"
    [ -e "$file" ] && chattr -i "$file" 2>/dev/null
    rm -f "$file"
    printf 'abcdefgh' >"$file"
    chmod 0444 "$file"
    if [ "$(id -u)" -eq 0 ]; then chattr +i "$file" 2>/dev/null || true; fi
    ;;
  cleanup)
    chattr -i "$file" 2>/dev/null
    rm -f "$file"
    ;;
esac
exit 0
