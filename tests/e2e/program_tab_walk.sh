#!/usr/bin/env bash
# The whole program in its real window over yesterday's recorded day: at 900, 1000 and 1120 px the
# user goes to yesterday's activity history and presses Tab from its search box through the rows;
# the focus, read over the accessibility bus, moves forward through them to the pager, never to the
# page itself nor back to a part it left, and stops on window titles cut to their column, each
# named by its whole title.
# Usage: program_tab_walk.sh <quorlane program> <quorlane-harness>
set -euo pipefail

program=$1
harness=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/program_session.sh"
session_desktop

session_record_days "$harness" --days 1

session_start "$program"
session_window

# The window at `width` ($1), then the history of yesterday from its search box to its pager,
# where at least $2 cut window titles are reached.
walk() {
  local width=$1
  xdotool windowsize --sync "$window" "$width" 800
  drive click "Activity History" || fail "no history in the sidebar"
  drive click "Previous Day" || fail "no previous day"
  drive wait "$(date -u -d yesterday '+%a, %b %-d, %Y')" || fail "the history did not go to yesterday"
  xdotool windowfocus --sync "$window"
  drive tab-walk "Search window title or app..." 80 >"$work/walk-$width" ||
    fail "at $width px: $(tail -n 3 "$work/walk-$width")"
  # Window titles of the realistic day run from 14 to 61 characters: at 900 px most of them are
  # cut, at 1000 px the longest, at 1120 px the longest or none; each one reached is named in full.
  local titles least=$2
  titles=$(awk -F '\t' '$1 >= 0 && $3 ~ / — Mozilla Firefox$| - Visual Studio Code$/' "$work/walk-$width" | wc -l)
  ((titles >= least)) || fail "at $width px only $titles whole window titles among the stops: $(cat "$work/walk-$width")"
  # The walk reached the pager after the last row of the page; where no title of the page is cut
  # (wider windows) the rows hold no stop, and the walk ends on the pager's last button.
  awk -F '\t' '$1 >= 0 {row = 1} row && $1 < 0 {found = 1} !row && $3 == "Last Page" {found = 1}
    END {exit !found}' "$work/walk-$width" ||
    fail "at $width px the walk never reached the pager: $(cat "$work/walk-$width")"
  drive click "Today" || fail "no today button"
  echo "$width px: $(wc -l <"$work/walk-$width") stops, $titles whole titles"
}

walk 900 3
walk 1000 1
walk 1120 0

session_stop
[[ $stop_code == 0 ]] || fail "exit code $stop_code after SIGTERM"
echo "PASS"
