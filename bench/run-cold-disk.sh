#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the load of a log that is not in the page cache beside
# `cat LOG > /dev/null`, with the disk's reads throttled to each given speed,
# so that a machine whose "disk" answers from its host's memory shows what a
# real disk would: is the load held by the disk, as cat is, or by its scan?
#
#   bash bench/run-cold-disk.sh [--size-mb N] [MIB_PER_S ...]   (as root)
#
# Speeds default to 120 (a hard disk), 500 (a SATA SSD) and 2000 (NVMe);
# 0 means unthrottled. The log is the load benchmark's (1024 MiB by default,
# generated once in the temporary directory). The throttle is a cgroup's
# read limit on the disk holding the log (cgroup v2 io.max, else v1 blkio);
# the page cache is emptied of the log with posix_fadvise before each
# timing, by cat's side as by the store's.
set -euo pipefail
cd "$(dirname "$0")/.."

size_mb=1024
rates=()
while [ $# -gt 0 ]; do
  case $1 in
    --size-mb) size_mb=$2; shift 2 ;;
    *) rates+=("$1"); shift ;;
  esac
done
[ ${#rates[@]} -gt 0 ] || rates=(120 500 2000)
if [ "$(id -u)" != 0 ]; then
  echo "run-cold-disk.sh: a read throttle needs root" >&2
  exit 1
fi

bash scripts/build.sh build RelWithDebInfo -- tarnwell_genlog tarnwell_bench_load
bench=build/bin/tarnwell_bench_load
log=${TMPDIR:-/tmp}/tarnwell-bench-${size_mb}MB.log
# A warm run writes the log when it is missing.
[ -s "$log" ] || "$bench" "" "$size_mb" >/dev/null

# The whole disk under the log's file system: throttles apply to disks.
source=$(findmnt -no SOURCE -T "$log")
parent=$(lsblk -no PKNAME "$source" 2>/dev/null | head -1)
disk=${parent:+/dev/$parent}
disk=${disk:-$source}
device=$(lsblk -dno MAJ:MIN "$disk" 2>/dev/null | tr -d ' ' || true)
if [ -z "$device" ]; then
  echo "run-cold-disk.sh: $log is on $source, not on a disk that can be throttled" >&2
  exit 1
fi

if [ -f /sys/fs/cgroup/cgroup.controllers ]; then
  group=/sys/fs/cgroup/tarnwell-cold-disk
  # io.max exists only where the parent hands the io controller down.
  echo +io >/sys/fs/cgroup/cgroup.subtree_control
  mkdir -p "$group"
  set_rate() {
    if [ "$1" = 0 ]; then echo "$device rbps=max"; else echo "$device rbps=$(($1 << 20))"; fi >"$group/io.max"
  }
else
  group=/sys/fs/cgroup/blkio/tarnwell-cold-disk
  mkdir -p "$group"
  set_rate() {
    # v1 takes 0 as "no limit".
    echo "$device $(($1 << 20))" >"$group/blkio.throttle.read_bps_device"
  }
fi
cleanup() { rmdir "$group" 2>/dev/null || true; }
trap cleanup EXIT

echo "log: $log, disk $disk ($device)"
for rate in "${rates[@]}"; do
  set_rate "$rate"
  label=$([ "$rate" = 0 ] && echo "unthrottled" || echo "$rate MiB/s")
  # A child shell joins the group, so that this one can leave it and be
  # removed at the end.
  bash -c '
    echo $$ >"$1/cgroup.procs"
    cat_least=
    for _ in 1 2 3; do
      dd if="$2" iflag=nocache count=0 status=none
      start=$(date +%s%N)
      cat "$2" >/dev/null
      took=$(($(date +%s%N) - start))
      [ -n "$cat_least" ] && [ "$cat_least" -le "$took" ] || cat_least=$took
    done
    store=$("$3" "$2" "$4" cold | awk "/^store time/ { print \$3 }")
    awk -v label="$5" -v cat="$cat_least" -v store="$store" "BEGIN {
      printf \"%s: cat %.3f s, store %.3f s, least of 3 each: %.2fx cat\\n\", label, cat / 1e9, store, store * 1e9 / cat }"
  ' _ "$group" "$log" "$bench" "$size_mb" "$label"
done
