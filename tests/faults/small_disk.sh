#!/usr/bin/env bash
# Mounts (setup) or unmounts (cleanup) a 64 KiB tmpfs for the full-disk
# cases. Where the machine refuses the mount the folder stays an ordinary
# one, and the test injects the full disk through its I/O table instead.
set -u
action=$1
folder=$2
case $action in
  setup)
    mkdir -p "$folder"
    if mountpoint -q "$folder"; then umount "$folder" 2>/dev/null || umount -l "$folder"; fi
    if ! mount -t tmpfs -o size=64k,mode=0777 kelbmp_small_disk "$folder" 2>/dev/null; then
      echo "no tmpfs could be mounted on $folder: the full disk will be injected"
    fi
    ;;
  cleanup)
    if mountpoint -q "$folder"; then umount "$folder" 2>/dev/null || umount -l "$folder"; fi
    rmdir "$folder" 2>/dev/null
    ;;
esac
exit 0
