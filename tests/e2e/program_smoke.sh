#!/usr/bin/env bash
# The whole program on a private Xvfb with a fresh home folder: its window appears with its title
# and size, the page inside asks for the live status, and SIGTERM ends it with code 0 after the
# shutdown flush has stored the open interval with the end reason "shutdown". Every file it wrote,
# the web view's storage included, is in the one "Quorlane" data folder.
# Usage: program_smoke.sh <path of the quorlane program>
set -euo pipefail

program=$1
source "$(dirname "$0")/support/program_session.sh"
session_begin
session_display
session_no_bus
session_start "$program" QUORLANE_TEST_TRACE_CALLS=1
session_window

# The window is mapped first and placed right after, so its place is read once it has settled.
placed() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  [[ $X == 240 && $Y == 110 ]]
}
wait_for 10 placed || fail "window at $X,$Y is not centred"
[[ $WIDTH == 1120 && $HEIGHT == 780 ]] || fail "window is ${WIDTH}x${HEIGHT}, not 1120x780"

status_calls() { grep -c '^page call: get_current_status$' "$work/stderr" || true; }
page_asked() { (($(status_calls) >= ${1:-1})); }
wait_for 90 page_asked || fail "the page never called get_current_status"
# The open interval must last at least a second to be stored. The page asks for the status once a
# second of its own time, so its fifth call comes four of those seconds after the first: on a busy
# machine the wait grows with the program's slowness, where a fixed sleep would not.
wait_for 90 page_asked 5 || fail "the page stopped asking for the status"

session_stop
[[ $stop_code == 0 ]] || fail "exit code $stop_code after SIGTERM"

database="$home/.local/share/Quorlane/quorlane.db"
[[ -f $database ]] || fail "no database at $database"
rows=$(sqlite3 "$database" "SELECT count(*) FROM activity_intervals WHERE end_reason = 'shutdown'")
[[ $rows == 1 ]] || fail "$rows rows with end reason 'shutdown', expected 1"

data="$home/.local/share/Quorlane"
[[ -d $data/WebView ]] || fail "the web view keeps no storage in $data/WebView"
others=$(cd "$home" && find . -iname '*quorlane*' ! -path './.local/share/Quorlane' \
  ! -path './.local/share/Quorlane/*')
[[ -z $others ]] || fail "files outside $data: $others"
echo "PASS"
