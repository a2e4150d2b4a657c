#!/usr/bin/env bash
# Arguments: the source tree and the build folder holding the client and the service.
set -uo pipefail
SRC=$1
BUILD=$2
WORK=$(mktemp -d "${TMPDIR:-/tmp}/vantrelo-play-test.XXXXXX")
PLAY_PID=""
cleanup() {
  if [[ -n "$PLAY_PID" ]] && kill -0 "$PLAY_PID" 2>/dev/null; then
    kill -TERM "$PLAY_PID" 2>/dev/null
    wait "$PLAY_PID" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  echo "--- terminal:" >&2
  cat "$WORK/out" "$WORK/err" >&2 2>/dev/null
  echo "--- service log:" >&2
  cat "$WORK/data/vantrelo/play-server.log" >&2 2>/dev/null
  exit 1
}
export HOME="$WORK/home" XDG_DATA_HOME="$WORK/data" XDG_CONFIG_HOME="$WORK/config"
mkdir -p "$HOME"

# No display at all: a clear message, a failure status, and nothing left running.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 bash "$SRC/scripts/play" "$BUILD" >"$WORK/out" 2>"$WORK/err"
status=$?
[[ $status -ne 0 && $status -ne 124 ]] || fail "without a display the script gave status $status"
grep -q "no display here" "$WORK/err" || fail "without a display the script did not say why"
grep -q "xvfb-run" "$WORK/err" || fail "without a display the script did not say what to do"
[[ ! -e "$WORK/data/vantrelo/play-service.db" ]] || fail "without a display the service was started"

# A display that cannot be reached: the client says so and the script ends, service and all.
dead=""
for n in $(seq 400 499); do
  [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] || { dead=":$n"; break; }
done
if [[ -n "$dead" ]]; then
  env -u WAYLAND_DISPLAY DISPLAY="$dead" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 60 \
    bash "$SRC/scripts/play" "$BUILD" >"$WORK/out" 2>"$WORK/err"
  status=$?
  [[ $status -ne 0 && $status -ne 124 ]] || fail "with an unreachable display the script gave status $status"
  grep -q "no window could be opened" "$WORK/err" || fail "with an unreachable display the client did not say why"
  grep -q "stopping" "$WORK/data/vantrelo/play-server.log" || fail "the service was not stopped"
  rm -rf "$WORK/data"
fi

if ! command -v xvfb-run >/dev/null || ! command -v Xvfb >/dev/null; then
  echo "no Xvfb here: the windowed run is skipped"
  exit 77
fi

# Under a virtual display, driven through the client's automation channel. The X client
# libraries' own allocations are not ours to report.
mkfifo "$WORK/in"
env -u WAYLAND_DISPLAY ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 180 xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$SRC/scripts/play" "$BUILD" --control --profile playtest <"$WORK/in" >"$WORK/out" 2>"$WORK/err" &
PLAY_PID=$!
exec 4>"$WORK/in"
send() { echo "$1" >&4; }
# Waits for the n-th answer line of the automation channel; prints it.
answer() {
  local n=$1 deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    local line
    line=$(grep '^{' "$WORK/out" | sed -n "${n}p")
    if [[ -n "$line" ]]; then
      echo "$line"
      return 0
    fi
    kill -0 "$PLAY_PID" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}
expect_ok() {
  local got
  got=$(answer "$1" "$2") || fail "no answer to command $1"
  [[ "$got" == *'"ok":true'* ]] || fail "command $1 answered $got"
}

send '{"cmd":"wait","path":"Login/ludoSignFirstScreenObj","timeout":90}'
expect_ok 1 100
grep -q "play: the local service runs at http://127.0.0.1:" "$WORK/out" || fail "the service address was not told"
grep -q "seeded demo tournaments" "$WORK/data/vantrelo/play-server.log" || fail "the service did not seed"
ENTRY="$WORK/data/applications/vantrelo.desktop"
[[ -f "$ENTRY" ]] || fail "no desktop entry for vantrelo: links in the user's data folder"
grep -qx 'MimeType=x-scheme-handler/vantrelo;' "$ENTRY" || fail "the desktop entry does not claim the scheme"
grep -qx "Exec=\"$(cd "$BUILD/app/client" && pwd)/vantrelo\" %u" "$ENTRY" || fail "the desktop entry does not start this client: $(grep Exec "$ENTRY")"
send "{\"cmd\":\"screenshot\",\"path\":\"$WORK/login.png\"}"
expect_ok 2 30
[[ -s "$WORK/login.png" ]] || fail "the window gave no picture"

# A new number asks for a code; the terminal tells it, and it is the service's.
send '{"cmd":"press","path":"Login/ludoSignFirstScreenObj/LoginButtonClick"}'
expect_ok 3 10
send '{"cmd":"press","path":"Login/mobileLoginScreenObj/MobileTickButtonClick"}'
expect_ok 4 10
send '{"cmd":"type","path":"Login/mobileLoginScreenObj/mobileInput","text":"9800000777"}'
expect_ok 5 10
send '{"cmd":"press","path":"Login/mobileLoginScreenObj/Mobile_Number_Next_Button"}'
expect_ok 6 10
send '{"cmd":"wait","path":"Login/otpScreenObj","timeout":30}'
expect_ok 7 40
told=""
for _ in $(seq 1 50); do
  told=$(sed -n 's/^play: one-time code for 919800000777: \([0-9]*\)$/\1/p' "$WORK/err" | tail -1)
  [[ -n "$told" ]] && break
  sleep 0.2
done
[[ -n "$told" ]] || fail "the one-time code was not told on the terminal"
URL=$(sed -n 's/^play: the local service runs at \(http:[^ ]*\) .*/\1/p' "$WORK/out")
python3 -c 'import sys, urllib.request; print(urllib.request.urlopen(sys.argv[1], timeout=10).read().decode())' \
  "$URL/dev/otp?phone=919800000777" | grep -q "\"$told\"" || fail "the code told ($told) is not the service's"

send '{"cmd":"quit"}'
exec 4>&-
wait "$PLAY_PID"
status=$?
PLAY_PID=""
[[ $status -eq 0 ]] || fail "the client ended with status $status"
echo "play script: no-display message, seeded service, sign-in screen, code $told told"
