#!/usr/bin/env bash
# The whole program on a private Xvfb and a private session bus, with HOME and the XDG folders in
# a fresh temporary folder: the user opens the settings and presses "Export CSV" (found by its
# accessible name over the accessibility bus, as assistive tools find it), and the CSV file lands
# in the Downloads folder that user-dirs.dirs names, next to a file of the same name that stays
# untouched.
# Usage: program_download.sh <path of the quorlane program>
set -euo pipefail

program=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/program_session.sh"
session_begin
session_display
session_bus

downloads="$home/Tải về"
mkdir -p "$downloads"
echo 'XDG_DOWNLOAD_DIR="$HOME/Tải về"' >"$home/.config/user-dirs.dirs"
name="quorlane_export_$(date -u +%Y-%m-%d).csv"
echo "kept" >"$downloads/$name"

session_start "$program"
session_window

drive() { /usr/bin/python3 "$here/window_driver.py" quorlane "$@"; }
drive click Settings || fail "could not open the settings"
drive click "Export CSV" || fail "could not press 'Export CSV'"

export_done() { [[ -f "$downloads/${name%.csv} (1).csv" ]] && head -n 1 "$downloads/${name%.csv} (1).csv" | grep -q '^id,start_time_iso,'; }
wait_for 60 export_done || fail "no CSV in $downloads: $(ls -A "$downloads")"
[[ $(cat "$downloads/$name") == kept ]] || fail "the file that was there was replaced"
[[ $(ls -A "$downloads" | wc -l) == 2 ]] || fail "unexpected files: $(ls -A "$downloads")"
[[ ! -e $home/Downloads ]] || fail "saved in ~/Downloads instead of the folder user-dirs.dirs names"
echo "PASS"
