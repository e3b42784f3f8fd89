#!/usr/bin/env bash
# What the whole program costs at rest on a private Xvfb: CPU (share of one core over 30 s) and
# memory (proportional set size, PSS) of the program and every process it started (WebKit's web
# and network processes). First with a fresh home folder and its window shown; then, started again
# over a working day of activity (written by fill_day, beside x_close_window), with the dashboard
# of that day shown, and with the window sent to the tray. Nothing is asserted; the figures are
# printed beside the aims.
# Usage: program_at_rest.sh <quorlane program> <x_close_window tool> [seconds]
# BENCH_ENV="NAME=value ..." adds to the program's environment, to compare a setting.
set -euo pipefail

program=$1
close_tool=$2
fill_tool=$(dirname "$close_tool")/fill_day
seconds=${3:-30}
settle=20
work=$(mktemp -d)
app_pid=
xvfb_pid=
cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/stderr ]] && tail -n 20 "$work/stderr" >&2
  exit 1
}

wait_for() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 5; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# The program and all its descendants, one pid a line.
process_tree() {
  local pids=("$app_pid") i=0 pid child
  while ((i < ${#pids[@]})); do
    pid=${pids[i]}
    i=$((i + 1))
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do pids+=("$child"); done
  done
  printf '%s\n' "${pids[@]}"
}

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

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# Starts the program with home folder $1 and waits until its window is shown and active.
start_program() {
  local home=$1
  mkdir -p "$home" "$work/run"
  chmod 700 "$work/run"
  env ${BENCH_ENV:-} HOME="$home" XDG_DATA_HOME="$home/.local/share" \
    XDG_CONFIG_HOME="$home/.config" XDG_CACHE_HOME="$home/.cache" \
    XDG_RUNTIME_DIR="$work/run" TZ=UTC DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
    "$program" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
  wait_for 60 find_window || fail "no window titled '$title'"
  xdotool mousemove 10 10
  xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$window"
  sleep "$settle"
}

stop_program() {
  kill -TERM "$app_pid"
  wait "$app_pid" || true
  app_pid=
}

title='Quorlane - Productivity & Activity Monitor'
find_window() { window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1) && [[ -n $window ]]; }

echo "program at rest, ${seconds} s per state (aims: shown < 1 %, hidden < 0.2 % of a core)"
start_program "$work/home"
measure shown
stop_program

"$fill_tool" "$work/day/.local/share" || fail "could not write a day of activity"
start_program "$work/day"
measure dashboard

"$close_tool" "$window" || fail "could not close the window"
is_hidden() { [[ $(xwininfo -id "$window" 2>/dev/null | awk '/Map State:/ {print $3}') == IsUnMapped ]]; }
wait_for 20 is_hidden || fail "the window did not go to the tray"
sleep 5
measure hidden
stop_program
