#!/usr/bin/env bash
# The whole program on a private Xvfb and a private session bus, with HOME and the XDG folders in
# a fresh temporary folder and two recorded days in its database. The user (whose controls are
# found by their accessible names over the accessibility bus, as assistive tools find them):
# - presses "Export CSV" in the settings: the CSV lands in the Downloads folder that
#   user-dirs.dirs names, next to a file of the same name that stays untouched;
# - exports the overview's picture: a whole PNG named after the profile lands there too, numbered
#   beside a file of that name, which stays untouched;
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
picture='Quorlane_Infographic_Nguyễn_Văn_An'
echo "kept" >"$downloads/$picture.png"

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
wait_for 60 saved "$picture (1).png" || fail "no $picture (1).png in $downloads: $(ls -A "$downloads")"
# Whole: every chunk's checksum holds, the pixel rows unpack to the header's size, and it ends.
/usr/bin/python3 - "$downloads/$picture (1).png" <<'PY' || fail "$picture (1).png is not a whole PNG"
import struct, sys, zlib
data = open(sys.argv[1], 'rb').read()
assert data[:8] == b'\x89PNG\r\n\x1a\n'
at, chunks, pixels = 8, [], b''
while at < len(data):
    (length,) = struct.unpack('>I', data[at:at + 4])
    kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
    assert struct.unpack('>I', data[at + 8 + length:at + 12 + length])[0] == zlib.crc32(kind + body)
    chunks.append(kind)
    if kind == b'IHDR':
        width, height, depth, colour = struct.unpack('>IIBB', body[:10])
    if kind == b'IDAT':
        pixels += body
    at += 12 + length
assert chunks[0] == b'IHDR' and chunks[-1] == b'IEND' and width > 0 and height > 0
channels = {2: 3, 6: 4}[colour]
assert depth == 8 and len(zlib.decompress(pixels)) == height * (1 + width * channels)
PY
drive wait "Saved to Downloads" 30 || fail "the window did not say the picture was saved"
[[ $(cat "$downloads/$picture.png") == kept ]] || fail "the picture that was there was replaced"

session_stop
[[ $stop_code == 0 ]] || fail "exit code $stop_code after SIGTERM"
# The open interval of this run is stored at the end as well.
rows=$(count_rows "$database")
((rows >= own_rows + other_rows)) || fail "$rows rows after importing $other_rows into $own_rows"
[[ $(ls -A "$downloads" | wc -l) == 5 ]] || fail "unexpected files: $(ls -A "$downloads")"
echo "PASS"
