#!/usr/bin/env bash
# The whole program on a private Xvfb with a fresh home folder: its window appears with its title
# and size, the page inside asks for the live status, and SIGTERM ends it with code 0 after the
# shutdown flush has stored the open interval with the end reason "shutdown". Every file it wrote,
# the web view's storage included, is in the one "Quorlane" data folder.
# Usage: program_smoke.sh <path of the quorlane program>
set -euo pipefail

program=$1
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
  [[ -f $work/stderr ]] && { echo "--- program's standard error:" >&2; tail -n 40 "$work/stderr" >&2; }
  exit 1
}

# Polls `condition` (a command) every 0.2 s for up to $1 seconds.
wait_for() {
  local seconds=$1
  shift
  for ((i = 0; i < seconds * 5; i++)); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}

# Xvfb chooses a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

mkdir -p "$work/home" "$work/run"
chmod 700 "$work/run"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
  HOME="$work/home" XDG_RUNTIME_DIR="$work/run" TZ=UTC \
  DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus" \
  ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" \
  QUORLANE_TEST_TRACE_CALLS=1 \
  "$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

title='Quorlane - Productivity & Activity Monitor'
find_window() { window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1) && [[ -n $window ]]; }
wait_for 60 find_window || fail "no window titled '$title'"
# The window is mapped first and placed right after, so its place is read once it has settled.
placed() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ $X == 240 && $Y == 110 ]]
}
wait_for 10 placed || fail "window at $X,$Y is not centred"
[[ $WIDTH == 1120 && $HEIGHT == 780 ]] || fail "window is ${WIDTH}x${HEIGHT}, not 1120x780"

# No window manager runs here: make the program's window the active one ourselves, after fresh
# input so that the tracker does not count the user as idle.
xdotool mousemove 10 10
xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$window"

page_asked() { grep -q '^page call: get_current_status$' "$work/stderr"; }
wait_for 90 page_asked || fail "the page never called get_current_status"
sleep 2  # the open interval must last at least a second to be stored

kill -TERM "$app_pid"
code=0
wait "$app_pid" || code=$?
app_pid=
[[ $code == 0 ]] || fail "exit code $code after SIGTERM"

database="$work/home/.local/share/Quorlane/quorlane.db"
[[ -f $database ]] || fail "no database at $database"
rows=$(sqlite3 "$database" "SELECT count(*) FROM activity_intervals WHERE end_reason = 'shutdown'")
[[ $rows == 1 ]] || fail "$rows rows with end reason 'shutdown', expected 1"

data="$work/home/.local/share/Quorlane"
[[ -d $data/WebView ]] || fail "the web view keeps no storage in $data/WebView"
others=$(cd "$work/home" && find . -iname '*quorlane*' ! -path './.local/share/Quorlane' \
  ! -path './.local/share/Quorlane/*')
[[ -z $others ]] || fail "files outside $data: $others"
echo "PASS"
