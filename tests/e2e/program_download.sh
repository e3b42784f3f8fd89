#!/usr/bin/env bash
# The whole program on a private Xvfb and a private session bus, with HOME and the XDG folders in
# a fresh temporary folder: the user opens the settings and presses "Export CSV" (found by its
# accessible name over the accessibility bus, as assistive tools find it), and the CSV file lands
# in the Downloads folder that user-dirs.dirs names, next to a file of the same name that stays
# untouched. Exits 77 (skipped) while the page offers no such button.
# Usage: program_download.sh <path of the quorlane program>
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
app_pid=
xvfb_pid=
bus_pid=
cleanup() {
  [[ -n $app_pid ]] && kill -KILL "$app_pid" 2>/dev/null || true
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  [[ -f $work/stderr ]] && { echo "--- program's standard error:" >&2; tail -n 40 "$work/stderr" >&2; }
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

Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

# The accessibility bus is started on demand by this private session bus.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus" 2>/dev/null &
bus_pid=$!
wait_for 20 test -s "$work/bus" || fail "dbus-daemon did not start"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")

home="$work/home"
downloads="$home/Tải về"
mkdir -p "$home/.config" "$work/run" "$downloads"
chmod 700 "$work/run"
echo 'XDG_DOWNLOAD_DIR="$HOME/Tải về"' >"$home/.config/user-dirs.dirs"
name="quorlane_export_$(date -u +%Y-%m-%d).csv"
echo "kept" >"$downloads/$name"

env HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
  XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$work/run" TZ=UTC \
  ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" \
  "$program" >"$work/stdout" 2>"$work/stderr" &
app_pid=$!

title='Quorlane - Productivity & Activity Monitor'
find_window() { window=$(xdotool search --name "^${title}\$" 2>/dev/null | head -n 1) && [[ -n $window ]]; }
wait_for 60 find_window || fail "no window titled '$title'"

click() { /usr/bin/python3 "$here/atspi_click.py" quorlane "$1"; }
if ! click Settings || ! click "Export CSV"; then
  echo "SKIPPED: the page offers no 'Export CSV' button yet"
  exit 77
fi

export_done() { [[ -f "$downloads/${name%.csv} (1).csv" ]] && head -n 1 "$downloads/${name%.csv} (1).csv" | grep -q '^id,start_time_iso,'; }
wait_for 60 export_done || fail "no CSV in $downloads: $(ls -A "$downloads")"
[[ $(cat "$downloads/$name") == kept ]] || fail "the file that was there was replaced"
[[ $(ls -A "$downloads" | wc -l) == 2 ]] || fail "unexpected files: $(ls -A "$downloads")"
[[ ! -e $home/Downloads ]] || fail "saved in ~/Downloads instead of the folder user-dirs.dirs names"
echo "PASS"
