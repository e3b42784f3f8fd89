#!/usr/bin/env bash
# The whole program on a private Xvfb and a private session bus, with HOME and the XDG folders in
# a fresh temporary folder and two recorded days in its database. The user (whose controls are
# found by their accessible names over the accessibility bus, as assistive tools find them):
# - presses "Export CSV" in the settings: the CSV lands in the Downloads folder that
#   user-dirs.dirs names, next to a file of the same name that stays untouched;
# - exports the overview's picture: a PNG named after the profile lands there too;
# - exports the .qlbak backup: the backup of every row lands there;
# - imports another backup file, chosen in the file chooser by typing its path: the program reads
#   the chosen file itself (the page sends only its name, never its text), the result shows and
#   the program's database holds the new rows.
# Usage: program_download.sh <quorlane program> <quorlane-harness>
set -euo pipefail

program=$1
harness=$2
here=$(cd "$(dirname "$0")" && pwd)
source "$here/support/program_session.sh"
session_desktop

downloads="$home/Tải về"
mkdir -p "$downloads"
echo 'XDG_DOWNLOAD_DIR="$HOME/Tải về"' >"$home/.config/user-dirs.dirs"
name="quorlane_export_$(date -u +%Y-%m-%d).csv"
echo "kept" >"$downloads/$name"

fill() { TZ=UTC node "$here/support/fill-database.mjs" --harness "$harness" "$@"; }
fill --data "$home/.local/share" --days 2 --profile "Nguyễn Văn An" ||
  fail "could not record the last two days"
# Three days before those, in a backup file of their own.
fill --data "$work/other" --days 3 --skip 2 --backup "$work/other days.qlbak" ||
  fail "could not make the backup file to import"
database="$home/.local/share/Quorlane/quorlane.db"
count_rows() { sqlite3 "$1" "SELECT count(*) FROM activity_intervals"; }
own_rows=$(count_rows "$database")
other_rows=$(count_rows "$work/other/Quorlane/quorlane.db")

session_start "$program" QUORLANE_TEST_TRACE_CALLS=1
session_window
saved() { [[ -n $(find "$downloads" -maxdepth 1 -name "$1" -size +0) ]]; }

drive click Settings || fail "could not open the settings"
drive click "Export CSV" || fail "could not press 'Export CSV'"
csv="$downloads/${name%.csv} (1).csv"
export_done() { [[ -f $csv ]] && head -n 1 "$csv" | grep -q '^id,start_time_iso,'; }
wait_for 60 export_done || fail "no CSV in $downloads: $(ls -A "$downloads")"
drive wait "Saved to Downloads" 30 || fail "the window did not say the CSV was saved"
[[ $(cat "$downloads/$name") == kept ]] || fail "the file that was there was replaced"
[[ ! -e $home/Downloads ]] || fail "saved in ~/Downloads instead of the folder user-dirs.dirs names"

drive click "Export .qlbak Backup" || fail "could not press 'Export .qlbak Backup'"
wait_for 60 saved 'quorlane_backup_*.qlbak' || fail "no backup in $downloads: $(ls -A "$downloads")"
backup=$(find "$downloads" -maxdepth 1 -name 'quorlane_backup_*.qlbak')
backup_rows=$(/usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["intervals"]))' \
  "$backup") || fail "the backup is not a backup file"
((backup_rows >= own_rows)) || fail "the backup holds $backup_rows rows, the database $own_rows"

drive click "Import & Merge (.qlbak)" || fail "could not press 'Import & Merge (.qlbak)'"
session_choose_file "$work/other days.qlbak"
drive wait "Import completed" 120 || fail "the import did not complete"
grep -q '^page call: import_chosen_backup$' "$work/stderr" ||
  fail "the program was not asked to read the chosen file"
! grep -q '^page call: import_backup_\(data\|piece\)' "$work/stderr" ||
  fail "the page sent the chosen file's text"
drive click OK || fail "could not close the import's result"

drive click Overview || fail "could not open the overview"
drive click "Export Infographic" || fail "could not press 'Export Infographic'"
picture='Quorlane_Infographic_Nguyễn_Văn_An.png'
wait_for 60 saved "$picture" || fail "no $picture in $downloads: $(ls -A "$downloads")"
[[ $(head -c 8 "$downloads/$picture" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
  fail "$picture is not a PNG"

session_stop
[[ $stop_code == 0 ]] || fail "exit code $stop_code after SIGTERM"
# The open interval of this run is stored at the end as well.
rows=$(count_rows "$database")
((rows >= own_rows + other_rows)) || fail "$rows rows after importing $other_rows into $own_rows"
[[ $(ls -A "$downloads" | wc -l) == 4 ]] || fail "unexpected files: $(ls -A "$downloads")"
echo "PASS"
