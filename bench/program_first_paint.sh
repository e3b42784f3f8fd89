#!/usr/bin/env bash
# How soon the program's real window shows the dashboard of today with its data as the history
# grows: no rows (the floor), about 1 and 10 million rows over three years, in one run on a
# private Xvfb. Each history is written by fill_history straight through the program's schema
# (its caches filled and its row spans marked, as the program's own runs leave them), then the
# program starts on it STARTS times (3 unless given): the first start on the new file, then
# again. For each start: seconds from the start to the window being shown, and from the window
# to the dashboard's hourly chart (drawn only once today's summary has come; the walk of the page
# over the accessibility bus that found it, in ms, is that figure's resolution); the longest the window's thread stayed away from its main loop once the
# window was shown, the longest it waited on a lock (futex) and how many 2 ms samples found it
# waiting so. Nothing is asserted; the aim is within 3 s of the window at 10 million rows.
# The whole run takes about five minutes and 4 GB of disk, so `make bench` leaves it out; run it as
#   taskset -c 0-5 bash bench/program_first_paint.sh build-bench/quorlane \
#     build-bench/bench/fill_history [ROWS...]
# with ROWS the history sizes (default: 0 1000000 10000000). The histories are written under
# $TMPDIR (about 3.5 GB at 10 million rows) and removed at the end.
# Usage: program_first_paint.sh <quorlane program> <fill_history tool> [ROWS...]
set -euo pipefail

program=$1
fill_tool=$2
shift 2
sizes=("$@")
((${#sizes[@]})) || sizes=(0 1000000 10000000)
starts=${STARTS:-3}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/support/program_session.sh"
session_begin
session_display
session_bus

lines=()
for rows in "${sizes[@]}"; do
  home="$work/h$rows"
  mkdir -p "$home/.config"
  if ((rows > 0)); then
    echo "== writing about $rows rows"
    # In the zone the program runs in (UTC, see session_start): caches built under another zone
    # name are dropped by the program's first start and built again.
    TZ=UTC "$fill_tool" "$home/.local/share" "$rows" || fail "could not write the history"
  fi
  for ((run = 1; run <= starts; run++)); do
    started=$(date +%s.%N)
    session_start "$program"
    figures=$(/usr/bin/python3 "$here/support/first_paint.py" "$app_pid" "$started" "$program_title" \
      "Hourly Activity Density") || fail "no dashboard with its data within two minutes: $figures"
    session_stop
    lines+=("$(printf '%9s %5s  %s' "$rows" "$run" "$figures")")
    echo "${lines[-1]}"
  done
  rm -rf "$home"
done

echo
echo "first page in the real window (seconds; stalls of the window's thread in ms)"
uptime
echo "     rows start  to-window  dashboard  walk-ms  longest-away longest-futex futex-samples"
for line in "${lines[@]}"; do
  read -r rows run to_window paint walk away futex samples <<<"$line"
  printf '%9s %5s  %9s  %9s  %7s  %12s %13s %13s\n' "$rows" "$run" "$to_window" "$paint" "$walk" \
    "$away" "$futex" "$samples"
done
