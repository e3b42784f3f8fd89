#!/usr/bin/env bash
# What each export of the same history costs the whole program in time and memory, measured the
# same way for both: over about ROWS rows written by fill_history (1 million unless given), the
# program starts in a fresh session and shows its settings; the resident sizes of its processes
# (the program, WebKit's web process and its network process) are taken after a pause, their
# peaks are cleared, then "Export .qlbak Backup" or "Export CSV" is pressed and, once the page
# says the file is saved, the peaks are read. Prints for each export the command's own time (from
# the call to its text, as the program's trace reports it), the time to the saved file (from the
# call to the file written, by the same trace) and from the press until the file is there (found
# every 0.2 s), the saved text's size, and for each process its resting and peak sizes and the
# peak over the resting size as a multiple of the text (the aim: no more than 1.5 for the
# program, nothing for the other two). Nothing is asserted. Needs root or the program's owner,
# for /proc's clear_refs.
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
# The file matching $1 in the Downloads folder once it is whole: the program writes it under a
# temporary name and renames it, so a non-empty file under its own name is complete.
saved_file() { find "$home/Downloads" -maxdepth 1 -name "$1" -size +0 2>/dev/null | head -n 1; }
file_there() { [[ -n $(saved_file "$1") ]]; }
# "<command ms> <saved ms>" from the program's trace of the file it saved.
traced_ms() {
  sed -n 's/^page file: .*: command \([0-9]*\) ms, saved after \([0-9]*\) ms$/\1 \2/p' \
    "$work/stderr" | tail -n 1
}

# Presses the settings' button $1 in a fresh session and prints the lines of export $3 for the
# file saved matching $2.
measure_export() {
  local button=$1 pattern=$2 name=$3 label pid file start at_file command_ms saved_ms
  rm -rf "$home/Downloads"
  session_start "$program" QUORLANE_TEST_TRACE_CALLS=1
  session_window
  drive click Settings || fail "could not open the settings"
  # The start's own work (the page's first answers, the warm-up) settles first.
  sleep 20
  declare -A rest peak
  local -a labels=()
  while read -r label pid; do
    labels+=("$label")
    rest[$label]=$(status_kib VmRSS "$pid")
    echo 5 >/proc/"$pid"/clear_refs 2>/dev/null || true
  done < <(processes)
  drive click "$button" || fail "could not press '$button'"
  start=$(date +%s.%N)
  wait_for 1800 file_there "$pattern" || fail "no saved file within 30 minutes"
  at_file=$(date +%s.%N)
  wait_for 120 saved || fail "the page did not say the file was saved"
  page_alerted && fail "the page reported an error for '$button'"
  while read -r label pid; do peak[$label]=$(status_kib VmHWM "$pid"); done < <(processes)
  session_stop
  file=$(saved_file "$pattern")
  file_kib=$(($(stat -c %s "$file") / 1024))
  read -r command_ms saved_ms <<<"$(traced_ms)"
  [[ -n $saved_ms ]] || fail "the program did not trace the saved file"
  awk -v what="$name" -v command="$command_ms" -v to_file="$saved_ms" \
    -v pressed="$(seconds_between "$start" "$at_file")" -v text="$file_kib" 'BEGIN {
    printf "%-8s command %6.1f s   to the file %6.1f s (%.2f x)   press to file %6.1f s   text %6.0f MiB\n",
      what, command / 1000, to_file / 1000, to_file / command, pressed, text / 1024 }'
  for label in "${labels[@]}"; do
    awk -v who="$label" -v text="$file_kib" -v rest="${rest[$label]:-0}" -v peak="${peak[$label]:-0}" 'BEGIN {
      printf "  %-8s resting %7.0f MiB   peak %7.0f MiB   peak over resting %6.2f x the text\n",
        who, rest / 1024, peak / 1024, (peak - rest) / text }'
  done
}

echo "exports of about $rows rows in the real window"
measure_export "Export .qlbak Backup" '*.qlbak' backup
measure_export "Export CSV" '*.csv' CSV
