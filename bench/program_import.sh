#!/usr/bin/env bash
# How long the whole program takes to import a backup in its real window, as a user does it, and
# how much memory each of its processes needs for it. The program starts with a fresh home folder
# (its own data folder, an empty database) on a private Xvfb; then settings, "Import & Merge
# (.qlbak)", the path typed into the file chooser, until the result shows: the page reads the
# file and hands it to the program (in pieces when large), which merges it. Prints the time from
# the chooser's Enter to the result or the page's error message (found every few seconds, so the
# figure is that close), the rows stored, and the peak resident size of the program, of WebKit's
# web process and of its network process, each beside the file's size. Nothing is asserted.
# Usage: program_import.sh <quorlane program> <backup_bench program> [INTERVALS]
# INTERVALS (about a million unless given) sizes the generated backup: 2300000 makes about 1 GiB.
set -euo pipefail

program=$1
backup_bench=$2
intervals=${3:-1000000}
here=$(cd "$(dirname "$0")" && pwd)
e2e="$here/../tests/e2e"
source "$e2e/support/program_session.sh"
session_begin
session_display
session_bus

file="$work/backup.qlbak"
rows=$("$backup_bench" --write "$file" "$intervals") || fail "could not write the backup file"
file_kib=$(($(stat -c %s "$file") / 1024))
echo "backup file: $rows intervals, $((file_kib / 1024)) MiB"

# "label pid" of the program and of each WebKit process it started.
processes() {
  local pid name
  echo "program $app_pid"
  for pid in $(cat /proc/"$app_pid"/task/*/children 2>/dev/null); do
    name=$(tr -d '\0' </proc/"$pid"/comm 2>/dev/null) || continue
    case $name in
      WebKitWebProces*) echo "web $pid" ;;
      WebKitNetworkPr*) echo "network $pid" ;;
      *) echo "$name $pid" ;;
    esac
  done
}

# One line per process: field $1 of /proc/PID/status (VmRSS, VmHWM) in MiB, and its ratio to the
# file's size.
memory() {
  local field=$1 label pid
  processes | while read -r label pid; do
    awk -v label="$label" -v field="$field:" -v file="$file_kib" '$1 == field {
      printf "  %-8s %6d MiB  (%.2f x the file)\n", label, $2 / 1024, $2 / file }' \
      /proc/"$pid"/status 2>/dev/null
  done
}

session_start "$program"
session_window
drive click Settings || fail "could not open the settings"
echo "resident size before the import:"
memory VmRSS
drive click "Import & Merge (.qlbak)" || fail "could not press 'Import & Merge (.qlbak)'"
session_choose_file "$file"
start=$chosen_at
# The result, or the message box by which the page reports a failed import.
alert_title='JavaScript - quorlane://app/index.html'
finished() {
  drive wait "Import completed" 2 2>/dev/null && return 0
  xdotool search --name "^${alert_title}\$" >/dev/null 2>&1 && return 0
  return 1
}
wait_for 1800 finished || fail "no result within 30 minutes"
end=$(date +%s.%N)
if xdotool search --name "^${alert_title}\$" >/dev/null 2>&1; then
  awk -v s="$start" -v e="$end" 'BEGIN { printf "the import failed after %.1f s:\n", e - s }'
  drive labels "$alert_title"
fi

peaks=$(memory VmHWM)
session_stop
stored=$(sqlite3 "$home/.local/share/Quorlane/quorlane.db" "SELECT count(*) FROM activity_intervals")
awk -v s="$start" -v e="$end" 'BEGIN { printf "import in the real window: %.1f s\n", e - s }'
echo "rows stored: $stored of $rows"
echo "peak resident size:"
echo "$peaks"
