#!/usr/bin/env bash
# What the whole program costs at rest on a private Xvfb: CPU (share of one core over 30 s) and
# memory (proportional set size, PSS) of the program and every process it started (WebKit's web
# and network processes). First the floor of the stack (floor_window, beside x_close_window: the
# same window and web view polling one command a second from a static page); then the program with
# a fresh home folder and its window shown; then, started again over a working day of activity
# (written by fill_day), with the dashboard of that day shown, with the window sent to the tray
# (the first period after hiding, while the web process gives back what the shown page held, and
# the period after it), and in the tray while the user switches between windows every second.
# Nothing is asserted; the figures are printed beside the aims.
# Usage: program_at_rest.sh <quorlane program> <x_close_window tool> [seconds]
# BENCH_ENV="NAME=value ..." adds to the program's environment, to compare a setting.
set -euo pipefail

program=$1
close_tool=$2
fill_tool=$(dirname "$close_tool")/fill_day
floor_tool=$(dirname "$close_tool")/floor_window
seconds=${3:-30}
# The web process sweeps what its start-up left for a minute or more; measured sooner, that tail
# outweighs what the page costs at rest.
settle=90
source "$(dirname "$0")/../tests/e2e/support/program_session.sh"

# "pid name ticks" for every process of the tree (user + system CPU time in clock ticks).
cpu_ticks() {
  local pid stat name rest
  for pid in $(process_tree); do
    stat=$(cat /proc/"$pid"/stat 2>/dev/null) || continue
    name=${stat#*(}
    name=${name%)*}
    rest=${stat##*) }
    read -r -a fields <<<"$rest"
    # After the name: state is field 3, utime 14 and stime 15 of the whole line.
    echo "$pid ${name// /_} $((fields[11] + fields[12]))"
  done
}

# The PSS of the tree in kB.
pss_kb() {
  local pid total=0 kb
  for pid in $(process_tree); do
    kb=$(awk '/^Pss:/ {print $2}' /proc/"$pid"/smaps_rollup 2>/dev/null) || continue
    total=$((total + ${kb:-0}))
  done
  echo "$total"
}

# Measures over $seconds and prints one line per process and a total for state $1.
measure() {
  local label=$1 before after hz
  hz=$(getconf CLK_TCK)
  before=$(cpu_ticks)
  sleep "$seconds"
  after=$(cpu_ticks)
  local pss
  pss=$(pss_kb)
  awk -v label="$label" -v hz="$hz" -v secs="$seconds" -v pss="$pss" '
    NR == FNR { start[$1] = $3; next }
    ($1 in start) {
      used = ($3 - start[$1]) / hz / secs * 100
      by_name[$2] += used; total += used
    }
    END {
      for (n in by_name) printf "  %-9s %-18s %6.2f %% of a core\n", label, n, by_name[n]
      printf "  %-9s %-18s %6.2f %% of a core   PSS %.0f MB\n", label, "TOTAL", total, pss / 1024
    }' <(echo "$before") <(echo "$after")
}

session_begin
session_display
session_no_bus

# Starts the program with home folder $1 and waits until its window is shown and active.
start_program() {
  home=$1
  mkdir -p "$home"
  # shellcheck disable=SC2086  # BENCH_ENV holds several NAME=value words
  session_start "$program" ${BENCH_ENV:-}
  session_window
  sleep "$settle"
}

echo "program at rest, ${seconds} s per state (aims: the dashboard within 2x of the floor, hidden < 0.2 % of a core)"
uptime
# The floor runs under the same session as the program, found by its own title.
app_title=$program_title
program_title='Quorlane floor'
home="$work/floor"
mkdir -p "$home"
session_start "$floor_tool"
session_window
sleep "$settle"
measure floor
session_stop
program_title=$app_title

start_program "$work/home"
measure shown
session_stop

"$fill_tool" "$work/day/.local/share" || fail "could not write a day of activity"
start_program "$work/day"
measure dashboard

"$close_tool" "$window" || fail "could not close the window"
is_hidden() { [[ $(xwininfo -id "$window" 2>/dev/null | awk '/Map State:/ {print $3}') == IsUnMapped ]]; }
wait_for 20 is_hidden || fail "the window did not go to the tray"
sleep 5
measure hiding
measure hidden

# Another window to switch to: the floor's, outside the measured tree. Each switch is a tracker
# event, and each event one "activity-updated" for a page that would receive it.
session_start_other() {
  env HOME="$work/floor" "$floor_tool" >/dev/null 2>&1 &
  other_pid=$!
  wait_for 60 find_other || fail "no floor window to switch to"
}
find_other() { other=$(xdotool search --name '^Quorlane floor$' 2>/dev/null | head -n 1) && [[ -n $other ]]; }
session_start_other
switch_windows() {
  local target
  while :; do
    for target in "$other" "$window"; do
      xdotool mousemove 10 10
      xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$target"
      sleep 1
    done
  done
}
switch_windows &
switcher_pid=$!
sleep 5
measure switching
kill "$switcher_pid" "$other_pid"
wait "$switcher_pid" "$other_pid" 2>/dev/null || true
uptime
session_stop
