#!/usr/bin/env bash
# What each export of the same history costs the whole program in memory beyond its resting size,
# measured the same way for both: over about ROWS rows written by fill_history (1 million unless
# given), the program starts in a fresh session and shows its settings; its resident size and its
# web process's are taken after a pause, their peaks are cleared, then "Export .qlbak Backup" or
# "Export CSV" is pressed and, once the page says the file is saved, the peaks are read. Prints
# for each export the saved text's size, each process's resting and peak sizes, and the peak over
# the resting size as a multiple of the text (the aim: no more than 1.5 for the program). Nothing
# is asserted. Needs root or the program's owner, for /proc's clear_refs.
# Usage: program_exports.sh <quorlane program> <fill_history tool> [ROWS]
set -euo pipefail

program=$1
fill_tool=$2
rows=${3:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/support/program_session.sh"
source "$here/support/program_memory.sh"
session_begin
session_display
session_bus

# In the zone the program runs in (UTC, see session_start): caches built under another zone
# name are dropped by the program's first start and built again.
TZ=UTC "$fill_tool" "$home/.local/share" "$rows" || fail "could not write the history"

saved() {
  drive wait "Saved to Downloads" 2 2>/dev/null && return 0
  page_alerted
}
# Field $1 of /proc/PID/status of process $2 in KiB.
status_kib() { awk -v field="$1:" '$1 == field { print $2 }' /proc/"$2"/status; }

# Presses the settings' button $1 in a fresh session and prints the lines of export $3 for the
# file saved matching $2.
measure_export() {
  local button=$1 pattern=$2 name=$3 label pid file start end
  rm -rf "$home/Downloads"
  session_start "$program"
  session_window
  drive click Settings || fail "could not open the settings"
  # The start's own work (the page's first answers, the warm-up) settles first.
  sleep 20
  declare -A rest peak
  while read -r label pid; do
    rest[$label]=$(status_kib VmRSS "$pid")
    echo 5 >/proc/"$pid"/clear_refs
  done < <(processes)
  drive click "$button" || fail "could not press '$button'"
  start=$(date +%s.%N)
  wait_for 1800 saved || fail "no saved file within 30 minutes"
  end=$(date +%s.%N)
  page_alerted && fail "the page reported an error for '$button'"
  while read -r label pid; do peak[$label]=$(status_kib VmHWM "$pid"); done < <(processes)
  session_stop
  file=$(find "$home/Downloads" -name "$pattern" | head -n 1)
  file_kib=$(($(stat -c %s "$file") / 1024))
  for label in program web; do
    awk -v what="$name" -v who="$label" -v text="$file_kib" -v rest="${rest[$label]}" \
      -v peak="${peak[$label]}" -v secs="$(seconds_between "$start" "$end")" 'BEGIN {
      printf "%-8s %-8s %6.1f s %7.0f MiB %8.0f MiB %8.0f MiB %6.2f x the text\n", what, who, secs,
        text / 1024, rest / 1024, peak / 1024, (peak - rest) / text }'
  done
}

echo "exports of about $rows rows in the real window"
echo "export   process     time      text      resting      peak   peak over resting"
measure_export "Export .qlbak Backup" '*.qlbak' backup
measure_export "Export CSV" '*.csv' CSV
