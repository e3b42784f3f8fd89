#!/usr/bin/env bash
# How long the whole program takes to import a backup of about a million intervals in its real
# window, as a user does it: settings, "Import & Merge (.qlbak)", the path typed into the file
# chooser, until the result shows. The page reads the file as text and hands it to the program,
# which merges it into an empty database. Prints the time from the chooser's Enter to the
# result or the page's error message (found every few seconds, so the figure is that close),
# the rows stored, and the peak resident size of each process. Nothing is asserted.
# Usage: program_import.sh <quorlane program> <backup_bench program>
set -euo pipefail

program=$1
backup_bench=$2
here=$(cd "$(dirname "$0")" && pwd)
e2e="$here/../tests/e2e"
source "$e2e/support/program_session.sh"
session_begin
session_display
session_bus

file="$work/million.qlbak"
rows=$("$backup_bench" --write "$file") || fail "could not write the backup file"
echo "backup file: $rows intervals, $(($(stat -c %s "$file") / 1024 / 1024)) MiB"

session_start "$program"
session_window
drive click Settings || fail "could not open the settings"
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

peaks=$(for pid in $app_pid $(cat /proc/"$app_pid"/task/*/children 2>/dev/null); do
  awk -v name="$(tr -d '\0' </proc/"$pid"/comm)" '/^VmHWM:/ {printf "%s %d MiB; ", name, $2 / 1024}' \
    /proc/"$pid"/status 2>/dev/null
done)
session_stop
stored=$(sqlite3 "$home/.local/share/Quorlane/quorlane.db" "SELECT count(*) FROM activity_intervals")
awk -v s="$start" -v e="$end" 'BEGIN { printf "import in the real window: %.1f s\n", e - s }'
echo "rows stored: $stored"
echo "peak resident size: $peaks"
