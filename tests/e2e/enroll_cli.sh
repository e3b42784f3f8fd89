#!/usr/bin/env bash
# The real program's command-line enrolment, from outside: usage errors, a given token (no
# network), registration with a fake organisation server on 127.0.0.1, and a refused
# registration. The program runs without a display in a fresh home and a clean working folder,
# and must neither open a window nor create the database.
# Usage: enroll_cli.sh <path of the quorlane program>
set -euo pipefail

program=$1
work=$(mktemp -d)
server_pid=
cleanup() {
  [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

mkdir -p "$work/home" "$work/cwd"
export HOME=$work/home XDG_DATA_HOME=$work/home/data XDG_CONFIG_HOME=$work/home/config
unset DISPLAY WAYLAND_DISPLAY
cd "$work/cwd"
config=$XDG_DATA_HOME/Quorlane/enterprise.json
usage='Usage: quorlane enroll --server <url> [--token <tok>] [--name <device>] [--org <org>] [--allow-pause]'

# Runs the program with the given arguments; sets out, err and code.
run() {
  set +e
  "$program" "$@" >"$work/out" 2>"$work/err"
  code=$?
  set -e
  out=$(cat "$work/out")
  err=$(cat "$work/err")
}

run enroll
[[ $code == 1 && -z $out && $err == "Missing --server <url>. $usage" ]] || fail "missing server: $code '$out' '$err'"
run enroll -s http://x --bogus
[[ $code == 1 && $err == "Unknown option '--bogus'. $usage" ]] || fail "unknown option: $code '$err'"
run --enroll a b
[[ $code == 1 && $err == 'Usage: quorlane --enroll <server_url> <employee_token> <organization_name> [--allow-pause]' ]] ||
  fail "positional usage: $code '$err'"
[[ ! -e $config ]] || fail "a usage error wrote the configuration"

run enroll --server 'http://127.0.0.1:9/' --token ' tok-1234567 ' --allow-pause
expected="Enterprise configuration saved successfully to: $config
Organization: Enterprise Organization
Server URL: http://127.0.0.1:9/
Device Token: tok***567"
[[ $code == 0 && $out == "$expected" && -z $err ]] || fail "given token: $code '$out' '$err'"
grep -q '"employee_token": "tok-1234567"' "$config" || fail "token not saved trimmed"
grep -q '"allow_pause": true' "$config" || fail "pause permission not saved"

# A fake organisation server: /ok issues a token, /no refuses with 403.
port_file=$work/port
python3 - "$port_file" <<'PY' &
import http.server, json, sys
class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
        request = json.loads(body)
        if self.path.startswith("/ok/") and list(request) == sorted(request):
            reply, status = json.dumps({"success": True, "token": "srv-token-9", "organization_name": "Acme"}), 200
        else:
            reply, status = json.dumps({"error": "hidden"}), 403
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.end_headers()
        self.wfile.write(reply.encode())
    def log_message(self, *args):
        pass
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
open(sys.argv[1], "w").write(str(server.server_port))
server.serve_forever()
PY
server_pid=$!
for ((i = 0; i < 50 * ${QUORLANE_TIMEOUT_SCALE:-1}; i++)); do [[ -s $port_file ]] && break; sleep 0.1; done
port=$(cat "$port_file")

run enroll -s "http://127.0.0.1:$port/ok/" -n ' lab-7 '
[[ $code == 0 && $out == *'Organization: Acme'* && $out == *'Device Token: srv***n-9'* ]] ||
  fail "registration: $code '$out' '$err'"
run --enroll "http://127.0.0.1:$port/no" '' Org
[[ $code == 1 && $err == "Failed to enroll enterprise: Failed to reach enrollment server http://127.0.0.1:$port/no/api/v1/enrollment/register: "* && $err != *hidden* ]] ||
  fail "refused registration: $code '$err'"
[[ ! -e $XDG_DATA_HOME/Quorlane/quorlane.db ]] || fail "enrolment created the database"
