#!/usr/bin/env bash
# Runs a command beside a loopback HTTPS server whose certificate, made
# here for "localhost", the machine trusts while the command runs: Wine
# builds its trusted roots from the host's store. The certificate leaves
# the store again however the command ends.
#   with_tls_server.sh COMMAND [ARGS...]
# The command finds the server's port in KORRIN_TLS_PORT and the file the
# server logs every request to in KORRIN_TLS_LOG (a Unix path).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korrin-tls.XXXXXX)
anchor="/usr/local/share/ca-certificates/korrin-test-$(basename "$work").crt"
server_pid=
# Tests side by side change the store at once: one at a time, under a lock.
store_lock=/tmp/korrin-ca-store.lock
finish() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  if [ -e "$anchor" ]; then
    flock "$store_lock" sh -c 'rm -f "$1" && update-ca-certificates --fresh' sh "$anchor" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
# A step that failed says so, with what its program said.
failed() {
  echo "with_tls_server: $1:" >&2
  cat "$work/step.log" >&2
  exit 1
}
trap finish EXIT
trap 'exit 130' INT TERM

openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=localhost" \
  -addext "subjectAltName=DNS:localhost" -addext "basicConstraints=critical,CA:TRUE" \
  -keyout "$work/key.pem" -out "$work/cert.pem" >"$work/step.log" 2>&1 || failed "no certificate could be made"
# The certificate goes in under the lock too: another run's update must
# never read it half written.
mkdir -p "$(dirname "$anchor")"
flock "$store_lock" sh -c 'cp "$1" "$2" && update-ca-certificates' sh "$work/cert.pem" "$anchor" >"$work/step.log" 2>&1 ||
  failed "the certificate store was not updated"

: >"$work/requests.log"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
# The server prints its port and closes its output: the read below ends
# with the port, or with nothing when the server could not start.
mkfifo "$work/port"
"$python" "$here/tls_server.py" --cert "$work/cert.pem" --key "$work/key.pem" --log "$work/requests.log" \
  >"$work/port" &
server_pid=$!
read -r port <"$work/port" || { echo "the TLS server did not start" >&2; exit 1; }
export KORRIN_TLS_PORT=$port KORRIN_TLS_LOG="$work/requests.log"
set +e
"$@"
code=$?
set -e
exit $code
