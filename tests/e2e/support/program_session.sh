# The whole program in a session of its own, for the scripts that drive or measure it: a private
# Xvfb, optionally a private session bus, HOME and the XDG folders in a fresh temporary folder,
# and the program's window found by its title. Everything started here is stopped on exit.
# Sourced (bash, set -euo pipefail); the caller then uses:
#   session_begin                  the temporary folder ($work), the home folder ($home) with its
#                                  .config and the runtime folder, and the exit trap
#   session_display                a private Xvfb; exports DISPLAY
#   session_bus                    a private session bus; exports DBUS_SESSION_BUS_ADDRESS
#   session_no_bus                 points DBUS_SESSION_BUS_ADDRESS at nothing
#   session_desktop                session_begin, session_display and session_bus
#   session_record_days HARNESS ARGS...   records days before today into the home's data folder
#                                  through HARNESS (fill-database.mjs ARGS, e.g. --days N)
#   session_start PROGRAM [NAME=value...]   starts the program in that home ($app_pid)
#   session_window                 waits for the window ($window) and makes it the active one
#   session_stop                   SIGTERM, then waits; the exit code is in $stop_code
#   drive VERB ARGS...             the window's controls over the accessibility bus (window_driver.py)
#   session_choose_file PATH       answers the open file chooser with PATH; $chosen_at is when
#   wait_for SECONDS COMMAND...    polls COMMAND every 0.2 s for SECONDS times CTest's factor for
#                                  a slow or busy machine
#   fail TEXT                      prints TEXT and the program's last standard error, exits 1

program_title='Quorlane - Productivity & Activity Monitor'
session_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=
home=
app_pid=
stop_code=
xvfb_pid=
bus_pid=
window=

# The program and all its descendants (WebKit's web and network processes), one pid a line.
process_tree() {
  local pids=("$app_pid") i=0 pid child
  while ((i < ${#pids[@]})); do
    pid=${pids[i]}
    i=$((i + 1))
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do pids+=("$child"); done
  done
  printf '%s\n' "${pids[@]}"
}

# A zombie has ended too: a namespace's first process may never reap the orphans it inherits.
process_alive() {
  local stat
  stat=$(cat /proc/"$1"/stat 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]]
}

# WebKit's processes outlive the program for a moment and may still write into its data folder:
# they are given a while to end, then killed, so that nothing writes there once the program is
# stopped.
session_reap() {
  local pid deadline=$((SECONDS + 10 * ${QUORLANE_TIMEOUT_SCALE:-1}))
  for pid in "$@"; do
    while process_alive "$pid" && ((SECONDS < deadline)); do sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
  done
}

session_cleanup() {
  if [[ -n $app_pid ]]; then
    local tree
    mapfile -t tree < <(process_tree)
    kill -KILL "$app_pid" 2>/dev/null || true
    session_reap "${tree[@]}"
  fi
  [[ -n $bus_pid ]] && kill "$bus_pid" 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null || true
  [[ -n $work ]] && rm -rf "$work"
  return 0
}

session_begin() {
  work=$(mktemp -d)
  trap session_cleanup EXIT
  home="$work/home"
  mkdir -p "$home/.config" "$work/run"
  chmod 700 "$work/run"
}

fail() {
  echo "FAIL: $*" >&2
  if [[ -f $work/stderr ]]; then
    echo "--- program's standard error:" >&2
    tail -n 40 "$work/stderr" >&2
  fi
  exit 1
}

# The limit is on the clock, not a count of tries: a try that itself takes seconds on a busy
# machine would stretch a counted limit many times over.
wait_for() {
  local deadline=$((SECONDS + $1 * ${QUORLANE_TIMEOUT_SCALE:-1}))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.2
  done
}

# Xvfb chooses a free display and writes its number once it accepts clients. A bare server resets
# itself whenever its last client leaves and may refuse a client that connects meanwhile; a
# desktop's own clients never let that happen (-noreset).
session_display() {
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$work/display" 2>/dev/null &
  xvfb_pid=$!
  wait_for 20 test -s "$work/display" || fail "Xvfb did not start"
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# The accessibility bus is started on demand by this bus, from at-spi2-core's service file, and
# keeps its socket in the session's runtime folder.
session_bus() {
  HOME="$home" XDG_RUNTIME_DIR="$work/run" dbus-daemon --session --nofork --print-address=3 3>"$work/bus" >/dev/null 2>&1 &
  bus_pid=$!
  wait_for 20 test -s "$work/bus" || fail "dbus-daemon did not start"
  DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus")
  export DBUS_SESSION_BUS_ADDRESS
}

session_no_bus() {
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/no-bus"
}

session_desktop() {
  session_begin
  session_display
  session_bus
}

session_record_days() {
  local harness=$1
  shift
  TZ=UTC node "$session_dir/fill-database.mjs" --harness "$harness" --data "$home/.local/share" "$@" ||
    fail "could not record the days before today"
}

# The XDG folders are left to their defaults under $home, so that a file written anywhere else
# than where the program means to is found in $home too.
session_start() {
  local program=$1
  shift
  env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME \
    HOME="$home" XDG_RUNTIME_DIR="$work/run" TZ=UTC \
    ASAN_OPTIONS="detect_leaks=0:${ASAN_OPTIONS:-}" UBSAN_OPTIONS="print_stacktrace=1:${UBSAN_OPTIONS:-}" \
    "$@" "$program" >"$work/stdout" 2>"$work/stderr" &
  app_pid=$!
}

session_find_window() {
  window=$(xdotool search --name "^${program_title}\$" 2>/dev/null | head -n 1) && [[ -n $window ]]
}

# True once the window is there or the program has ended, whose window will never come.
session_window_or_end() {
  session_find_window || ! kill -0 "$app_pid" 2>/dev/null
}

# No window manager runs here: the program's window is made the active one by hand, after fresh
# input so that the tracker does not count the user as idle.
session_window() {
  wait_for 60 session_window_or_end || fail "no window titled '$program_title'"
  [[ -n $window ]] || fail "the program ended before its window came"
  xdotool mousemove 10 10
  xprop -root -f _NET_ACTIVE_WINDOW 32x -set _NET_ACTIVE_WINDOW "$window"
}

session_stop() {
  local tree
  mapfile -t tree < <(process_tree)
  stop_code=0
  kill -TERM "$app_pid" 2>/dev/null || true
  wait "$app_pid" || stop_code=$?
  session_reap "${tree[@]}"
  app_pid=
}

drive() { /usr/bin/python3 "$session_dir/../window_driver.py" quorlane "$@"; }

# The import's chooser, titled in the page's language (English here).
chooser_title='Choose a file to import'
session_chooser_open() {
  chooser=$(xdotool search --name "^$chooser_title\$" 2>/dev/null | head -n 1) && [[ -n $chooser ]] &&
    [[ $(xwininfo -id "$chooser" 2>/dev/null | awk '/Map State:/ {print $3}') == IsViewable ]]
}
session_chooser_closed() { ! xdotool search --name "^$chooser_title\$" >/dev/null 2>&1; }

# Keys sent before the chooser takes them are lost: ctrl+L is sent again until its location
# field opens and takes the path.
session_location_typed() {
  xdotool windowfocus --sync "$chooser"
  xdotool key --clearmodifiers ctrl+l
  drive choose-file "$chooser_title" "$1" 1 2>/dev/null
}

# The path goes into the chooser's location field, then Enter; all again while the chooser
# stays open.
session_choose_file() {
  local path=$1 attempt
  wait_for 30 session_chooser_open || fail "no file chooser opened"
  for attempt in 1 2 3; do
    wait_for 10 session_location_typed "$path" || continue
    chosen_at=$(date +%s.%N)
    xdotool key Return
    wait_for 10 session_chooser_closed && break
  done
  session_chooser_closed || fail "the file chooser did not take the path (tried $attempt times)"
}
