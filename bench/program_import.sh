#!/usr/bin/env bash
# How long the whole program takes to import a backup in its real window, as a user does it, then
# to export the same history again, and how much memory each of its processes needs for each. The
# program starts with a fresh home folder (its own data folder, an empty database) on a private
# Xvfb; then settings, "Import & Merge (.qlbak)", the path typed into the file chooser, until the
# result shows: the page names the chosen file, and the program reads it and merges it. The
# resident sizes are taken once the settings have shown for a while, and the peaks cleared, so
# that the import's peak is its own. Then the program starts again on the database the import
# filled, so that the peaks are the export's own: settings, "Export .qlbak Backup", until the file
# is in the Downloads folder, where the program writes it. Then, in another fresh session,
# "Export CSV" the same way.
# Prints each time (from the chooser's Enter or the button to the result, the saved file or the
# page's error message, found every few seconds, so the figure is that close), the rows stored,
# and the peak resident size of the program, of WebKit's web process and of its network process,
# each beside the file's size (the saved CSV's for its export); for the import also each one's
# resting size and its peak over it (the aim: within 100 MB for the program and the web process).
# Nothing is asserted. Needs the program's owner, for /proc's clear_refs.
# Usage: program_import.sh <quorlane program> <backup_bench program> [INTERVALS]
# INTERVALS (about a million unless given) sizes the generated backup: 2300000 makes about 1 GiB.
set -euo pipefail

program=$1
backup_bench=$2
intervals=${3:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
e2e="$here/../tests/e2e"
source "$e2e/support/program_session.sh"
source "$here/support/program_memory.sh"
session_begin
session_display
session_bus

file="$work/backup.qlbak"
rows=$("$backup_bench" --write "$file" "$intervals") || fail "could not write the backup file"
file_kib=$(($(stat -c %s "$file") / 1024))
echo "backup file: $rows intervals, $((file_kib / 1024)) MiB"

session_start "$program"
session_window
drive click Settings || fail "could not open the settings"
# The start's own work (the page's first answers, the warm-up) settles first.
sleep 20
declare -A rest peak
labels=()
while read -r label pid; do
  labels+=("$label")
  rest[$label]=$(status_kib VmRSS "$pid")
  echo 5 >/proc/"$pid"/clear_refs 2>/dev/null || true
done < <(processes)
drive click "Import & Merge (.qlbak)" || fail "could not press 'Import & Merge (.qlbak)'"
session_choose_file "$file"
start=$chosen_at
finished() {
  drive wait "Import completed" 2 2>/dev/null && return 0
  page_alerted
}
wait_for 1800 finished || fail "no result within 30 minutes"
end=$(date +%s.%N)
if page_alerted; then
  echo "the import failed after $(seconds_between "$start" "$end") s:"
  drive labels "$alert_title"
fi

while read -r label pid; do peak[$label]=$(status_kib VmHWM "$pid"); done < <(processes)
session_stop
stored=$(sqlite3 "$home/.local/share/Quorlane/quorlane.db" "SELECT count(*) FROM activity_intervals")
echo "import in the real window: $(seconds_between "$start" "$end") s"
echo "rows stored: $stored of $rows"
for label in "${labels[@]}"; do
  awk -v who="$label" -v file="$file_kib" -v rest="${rest[$label]:-0}" -v peak="${peak[$label]:-0}" 'BEGIN {
    printf "  %-8s resting %5.0f MiB   peak %5.0f MiB   peak over resting %5.0f MiB (%.2f x the file)\n",
      who, rest / 1024, peak / 1024, (peak - rest) / 1024, (peak - rest) / file }'
done

# The page's notice tells when the download has finished.
saved() {
  drive wait "Saved to Downloads" 2 2>/dev/null && return 0
  page_alerted
}
# WebKit's web process now and then dies when driven while the page starts on a large history
# (outside the export): the page is given time to settle, and the program starts again, up to
# three times.
press_export() {
  session_start "$program"
  session_window
  sleep 10
  drive click Settings && drive click "$1" && return 0
  session_stop
  return 1
}
# Presses the settings' button $1 in a fresh session, then reports the export as "$2" once a file
# matching $3 is saved.
export_from() {
  local button=$1 name=$2 pattern=$3 saved_file
  press_export "$button" || press_export "$button" || press_export "$button" ||
    fail "could not press '$button'"
  start=$(date +%s.%N)
  wait_for 1800 saved || fail "no saved file within 30 minutes"
  end=$(date +%s.%N)
  if page_alerted; then
    echo "the $name failed after $(seconds_between "$start" "$end") s:"
    drive labels "$alert_title"
    exit 1
  fi
  saved_file=$(find "$home/Downloads" -name "$pattern" | head -n 1)
  file_kib=$(($(stat -c %s "$saved_file") / 1024))
  peaks=$(memory VmHWM)
  session_stop
  echo "$name in the real window: $(seconds_between "$start" "$end") s, $((file_kib / 1024)) MiB"
  echo "peak resident size:"
  echo "$peaks"
}
export_from "Export .qlbak Backup" export '*.qlbak'
export_from "Export CSV" "CSV export" '*.csv'
