# The peak and current resident sizes of the program and of the WebKit processes it started,
# each beside a file's size, for the whole-program benchmarks. Sourced after program_session.sh;
# the caller sets $file_kib, the size the figures are compared with.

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

# Field $1 of /proc/PID/status of process $2 in KiB; nothing once the process has ended.
status_kib() { awk -v field="$1:" '$1 == field { print $2 }' /proc/"$2"/status 2>/dev/null || true; }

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

# The message box by which the page reports a failed call.
alert_title='JavaScript - quorlane://app/index.html'
page_alerted() { xdotool search --name "^${alert_title}\$" >/dev/null 2>&1; }

# Seconds from $1 to $2 (date +%s.%N), one decimal.
seconds_between() { awk -v s="$1" -v e="$2" 'BEGIN { printf "%.1f", e - s }'; }
