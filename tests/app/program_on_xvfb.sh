#!/usr/bin/env bash
# Starts the program itself on an X server of its own, with settings and home folders
# of its own, and waits until its main window (not the splash) is on the server; checks
# that the resource thread runs; then ends it and checks that it wrote its settings.
# Then starts it again with a project on its command line, written by WRITE_CARD as
# "CARD.ORT", and waits for the window titled after it (the caption exactly, with nothing
# appended). Last, the program installed under PREFIX (install_to_prefix.sh) opens the
# same project: its window has the icon set (_NET_WM_ICON) and looks as the build's
# does, with the same English captions, Topaz skin and project, so that it found its
# languages, skins and templates in PREFIX/share/orvelle.
# Exits 77 (skipped) where Xvfb or xwininfo is missing.
#   program_on_xvfb.sh PROGRAM WRITE_CARD PREFIX
set -u
command -v Xvfb >/dev/null || { echo "SKIPPED: Xvfb is not installed"; exit 77; }
command -v xwininfo >/dev/null || { echo "SKIPPED: xwininfo is not installed (x11-utils)"; exit 77; }
command -v import >/dev/null || { echo "SKIPPED: import is not installed (imagemagick)"; exit 77; }
work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  kill "$server" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# -noreset: the server stays as it is between the program's runs, when no client is left.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xlog" &
server=$!
for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "Xvfb gave no display number"; cat "$work/xlog"; exit 1; }
export DISPLAY=":$(head -n 1 "$work/display")" QT_QPA_PLATFORM=xcb
export HOME="$work/home" XDG_DATA_HOME="$work/home/data" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
"$1" >"$work/out" 2>&1 &
program_pid=$!
# The splash stays about 2.6 s; then the maximised main window comes.
for _ in $(seq 1 300); do
  if xwininfo -root -tree 2>/dev/null | grep -E '"Orvelle[^"]*"' | grep -qE ' (9[0-9][0-9]|10[0-9][0-9])x[0-9]+'; then
    echo "the main window is on the server:"
    xwininfo -root -tree | grep -E '"Orvelle' | head -3
    # The thread that lets decoded pictures go runs from the start.
    threads=$(cat /proc/"$program_pid"/task/*/comm 2>/dev/null | tr '\n' ' ')
    echo "its threads: $threads"
    grep -qw 'orv-resources' <<<"$threads" || { echo "no orv-resources thread"; cat "$work/out"; exit 1; }
    kill -TERM "$program_pid"
    wait "$program_pid" 2>/dev/null
    program_pid=
    [ -s "$XDG_DATA_HOME/Tarnwick/Orvelle/Orvelle.ini" ] || { echo "no settings written at the close"; cat "$work/out"; exit 1; }
    break
  fi
  kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early:"; cat "$work/out"; exit 1; }
  sleep 0.1
done
[ -z "$program_pid" ] || { echo "no main window after 30 s"; xwininfo -root -tree; cat "$work/out"; exit 1; }

# The window of the project, once it is on the server: its id in $window, or a failure.
await_project_window() {
  for _ in $(seq 1 300); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -F '"Orvelle [ CARD.ORT ]"' | awk '{print $1; exit}')
    if [ -n "$window" ]; then
      echo "the project's window is on the server:"
      xwininfo -root -tree | grep -F '"Orvelle [ CARD.ORT ]"' | head -1
      return 0
    fi
    kill -0 "$program_pid" 2>/dev/null || { echo "the program ended early:"; cat "$work/out"; exit 1; }
    sleep 0.1
  done
  echo "no window titled after the project after 30 s"; xwininfo -root -tree; cat "$work/out"
  exit 1
}
# The window's picture once two grabs a moment apart agree (what the start paints has
# been painted).
settled_picture() {
  local out=$1
  import -window "$window" "$work/before.png"
  for _ in $(seq 1 50); do
    sleep 0.2
    import -window "$window" "$out"
    cmp -s "$work/before.png" "$out" && return 0
    mv "$out" "$work/before.png"
  done
  echo "the window kept changing"; exit 1
}
stop_program() {
  kill -TERM "$program_pid"
  wait "$program_pid" 2>/dev/null
  program_pid=
}

# A project named on the command line opens with the window, which takes its name.
"$2" "$work/CARD.ORT" || { echo "the card was not written"; exit 1; }
"$1" "$work/CARD.ORT" >"$work/out" 2>&1 &
program_pid=$!
await_project_window
settled_picture "$work/build.png"
stop_program
grep -q 'CARD.ORT' "$XDG_DATA_HOME/Tarnwick/Orvelle/history.ini" || { echo "the project is not in the recent list"; exit 1; }

# The installed program, with its data in PREFIX/share/orvelle only.
"$3/bin/orvelle" "$work/CARD.ORT" >"$work/out" 2>&1 &
program_pid=$!
await_project_window
xprop -id "$window" _NET_WM_ICON | grep -q '^_NET_WM_ICON(CARDINAL) = ' || { echo "the window has no icon"; exit 1; }
settled_picture "$work/installed.png"
stop_program
differ=$(compare -metric AE "$work/build.png" "$work/installed.png" null: 2>&1)
[ "$differ" = 0 ] || { echo "the installed program's window differs from the build's in $differ pixels"; exit 1; }
echo "the installed program shows the project as the build's does, with its icon"
exit 0
