#!/usr/bin/env bash
# Runs a test program on an X server of its own: Xvfb on a free display, the program with
# the xcb platform, the server stopped afterwards. Exits 77 (the test is then reported
# as skipped) only when Xvfb is not installed. ORVELLE_XVFB_ARGS adds options of the
# server's own (a test of the screen's pixels starts it with -wr, a white root).
#   run_xvfb.sh PROGRAM [ARGS...]
set -u
command -v Xvfb >/dev/null || { echo "SKIPPED: Xvfb is not installed (scripts/install-deps.sh installs xvfb)"; exit 77; }
work=$(mktemp -d)
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; rm -rf "$work"' EXIT
# -displayfd: the server picks a free display and writes its number when it is ready.
# shellcheck disable=SC2086 # the options are words of their own
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp ${ORVELLE_XVFB_ARGS:-} 3>"$work/display" 2>"$work/log" &
server=$!
for _ in $(seq 1 100); do
  [ -s "$work/display" ] && break
  kill -0 "$server" 2>/dev/null || { echo "Xvfb did not start:"; cat "$work/log"; exit 1; }
  sleep 0.1
done
[ -s "$work/display" ] || { echo "Xvfb gave no display number"; exit 1; }
DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb "$@"
