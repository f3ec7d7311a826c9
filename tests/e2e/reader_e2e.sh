#!/usr/bin/env bash
# End-to-end test of the reader: the real executable in a real X server, driven by real input
# events. Every wait is bounded, and everything started here is stopped on the way out.
#
#   reader_e2e.sh <tarvis executable> <feed server executable> <feed document>
set -uo pipefail

tarvis_built=$1
feed_server=$2
feed_document=$3
tests_dir=$(cd "$(dirname "$0")" && pwd)

work=$(mktemp -d "${TMPDIR:-/tmp}/tarvis-e2e-XXXXXX")
xvfb_pid=""
app_pid=""
server_pid=""
# Further helpers that a step starts, stopped on the way out with the others.
helper_pids=""

cleanup() {
  for pid in $app_pid $server_pid $helper_pids $xvfb_pid; do
    kill "$pid" 2>/dev/null
  done
  for pid in $app_pid $server_pid $helper_pids $xvfb_pid; do
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
step() { echo "--- $*"; }

# Waits up to $1 seconds for the command in the remaining arguments to succeed.
wait_until() {
  local limit=$1
  shift
  local tries=$((limit * 10))
  while ((tries > 0)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# The visible windows whose caption is exactly $1, one id a line.
windows_named() { timeout 5 xdotool search --onlyvisible --name "^$1\$" 2>/dev/null; }
has_window() { [ -n "$(windows_named "$1")" ]; }

# Waits for the program to end and sets code to its exit code ("timeout" when it did not end).
# Only the shell that started the program can wait for it: never call this inside $(...).
exit_code_of() {
  local pid=$1
  if wait_until 15 bash -c "! kill -0 $pid"; then
    wait "$pid"
    code=$?
  else
    code=timeout
  fi
}

# Waits for the program started last to end and fails unless its exit code is $1; $2 says when.
expect_exit() {
  exit_code_of "$app_pid"
  app_pid=""
  [ "$code" = "$1" ] || fail "exit code $2: $code (expected $1)"
}

# Starts a loopback server of the feed document (replying with the status line $2 when given,
# "200 OK" otherwise) and sets served_pid and port.
serve_feed() {
  local port_file="$work/port$1"
  "$feed_server" "$feed_document" 60 ${2:+"$2"} >"$port_file" &
  served_pid=$!
  wait_until 10 test -s "$port_file" || fail "the feed server did not start"
  port=$(head -n1 "$port_file")
}

# Clicks the Update button, at the left of the toolbar under the menu bar (the client area under
# the menu bar is 325 pixels high; the toolbar starts at its top), and sets toolbar_top.
click_update() {
  eval "$(timeout 5 xdotool getwindowgeometry --shell "$1")"
  toolbar_top=$((HEIGHT - 325))
  timeout 5 xdotool mousemove --window "$1" 13 $((toolbar_top + 15)) click 1
}

# Starts the copied program from another working folder, with the stand-in opener first on PATH.
start_reader() {
  (cd "$work/elsewhere" && PATH="$work/fakebin:$PATH" TARVIS_E2E_LINKS="$work/links.txt" \
    exec "$work/bin/tarvis" >"$work/tarvis.log" 2>&1) &
  app_pid=$!
}

# Focuses the window and types the keys given after it.
keys_to() {
  local window=$1
  shift
  timeout 5 xdotool windowfocus --sync "$window" || true
  for key in "$@"; do
    timeout 5 xdotool key --clearmodifiers "$key"
    sleep 0.2
  done
}

# File > Exit on the window. Without a window manager the first key after a modal dialog may be
# lost, so the keys are sent again while the program still runs.
exit_by_menu() {
  for _ in 1 2 3; do
    keys_to "$1" alt+f x
    wait_until 3 bash -c "! kill -0 $app_pid" && return
  done
}

make_sites() {
  sqlite3 "$1" "CREATE TABLE \"Sites\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"Name\" VARCHAR(10),
    \"URL\" VARCHAR(250), \"Update\" INTEGER, \"Active\" BOOLEAN); $2"
}

# --- the X server, on a display number it chooses itself. Without -noreset it starts over each
# time its last client leaves, as between two steps, and a program that connects meanwhile is
# turned away (seen as a failed start about once in ten runs on a loaded machine).
mkdir -p "$work/bin" "$work/elsewhere" "$work/fakebin"
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
if ! wait_until 10 test -s "$work/display"; then
  echo "Xvfb did not start" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
wait_until 10 xdpyinfo || { echo "X server not answering" >&2; exit 1; }
unset WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

cp "$tarvis_built" "$work/bin/tarvis"
cat >"$work/fakebin/xdg-open" <<'OPENER'
#!/bin/sh
# Records how it was called: the number of arguments, then each argument on its own line.
printf '%s\n' "$#" "$@" >>"$TARVIS_E2E_LINKS"
OPENER
chmod +x "$work/fakebin/xdg-open"
# A table in the working folder plays no part.
make_sites "$work/elsewhere/Sites.DAT" "INSERT INTO Sites (Name, URL, Active) VALUES ('Wrong', 'http://127.0.0.1:9/', 1);"

# --- 1: no site table next to the program
step "start without Sites.DAT"
start_reader
if wait_until 10 has_window Tarvis; then
  box=$(windows_named Tarvis | head -n1)
  keys_to "$box" Return
  if wait_until 10 has_window "Application Error"; then
    has_window Tarvis && fail "the main window was shown before the Application Error box"
    keys_to "$(windows_named "Application Error" | head -n1)" Return
  else
    fail "no Application Error box"
  fi
else
  fail "no Tarvis box for the failed load"
fi
expect_exit 1 "without Sites.DAT"

# --- 2: a normal start, the About dialog from the Help menu, then Exit from the File menu
step "normal start, About, and Exit"
serve_feed ""
server_pid=$served_pid
make_sites "$work/bin/Sites.DAT" \
  "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES ('Loopback', 'http://127.0.0.1:$port/feed.xml', 0, 1);"
start_reader
if wait_until 10 has_window Tarvis; then
  main=$(windows_named Tarvis | head -n1)
  sleep 0.5
  keys_to "$main" alt+h a
  if wait_until 10 has_window About; then
    about=$(windows_named About | head -n1)
    keys_to "$about" Escape
    sleep 0.5
    has_window About || fail "Escape closed the About dialog"
    keys_to "$about" Return
    wait_until 10 bash -c "! xdotool search --onlyvisible --name '^About\$'" || fail "Return did not close About"
  else
    fail "Help > About showed no About dialog"
  fi
  exit_by_menu "$main"
else
  fail "the main window did not appear"
fi
expect_exit 0 "after Exit"

# --- 3: Update from the loopback server, select a headline, double-click
step "update and open a headline"
rm -f "$work/links.txt"
start_reader
if wait_until 10 has_window Tarvis; then
  main=$(windows_named Tarvis | head -n1)
  sleep 0.5
  click_update "$main"
  sleep 1
  # Root, then the site, opened, then its second headline.
  keys_to "$main" Home Down Right Down Down
  # The double-click acts on the selection; far below the nodes nothing else is hit.
  timeout 5 xdotool mousemove --window "$main" 150 $((toolbar_top + 300)) click --repeat 2 --delay 80 1
  if wait_until 10 test -s "$work/links.txt"; then
    expected=$(printf '1\nhttp://first.example/beta')
    [ "$(cat "$work/links.txt")" = "$expected" ] || fail "opened: $(cat "$work/links.txt")"
  else
    fail "no link was handed to xdg-open"
  fi
  exit_by_menu "$main"
else
  fail "the main window did not appear"
fi
expect_exit 0 "after the update"

# --- 4: an Update whose reply is "404 <b>gone</b>": the box shows the markup as text
# The box's text is read over an accessibility bus of this step's own: a label that took the
# text as markup would report "404 gone". The step puts the site table back when it is done.
reply_markup_shows_as_text() {
  step "a failing reply with markup in its reason phrase"
  local -x DBUS_SESSION_BUS_ADDRESS="" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
  local bus_pid launcher_pid gone_pid port main box
  dbus-daemon --session --nofork --print-address=3 3>"$work/bus.address" 2>"$work/bus.log" &
  bus_pid=$!
  helper_pids="$helper_pids $bus_pid"
  wait_until 10 test -s "$work/bus.address" || fail "no session bus: $(cat "$work/bus.log")"
  DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus.address")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
  launcher_pid=$!
  serve_feed 404 "404 <b>gone</b>"
  gone_pid=$served_pid
  helper_pids="$helper_pids $launcher_pid $gone_pid"
  mv "$work/bin/Sites.DAT" "$work/Sites.DAT.saved"
  make_sites "$work/bin/Sites.DAT" \
    "INSERT INTO Sites (Name, URL, \"Update\", Active) VALUES ('Gone', 'http://127.0.0.1:$port/feed.xml', 0, 1);"
  start_reader
  if wait_until 10 has_window Tarvis; then
    main=$(windows_named Tarvis | head -n1)
    sleep 0.5
    click_update "$main"
    if wait_until 10 box_over_main; then
      box=$(windows_named Tarvis | grep -vx "$main" | head -n1)
      if wait_until 10 bash -c "timeout 5 /usr/bin/python3 '$tests_dir/box_text.py' Tarvis >'$work/box.txt'"; then
        [ "$(cat "$work/box.txt")" = "404 <b>gone</b>" ] || fail "the box showed: $(cat "$work/box.txt")"
      else
        fail "the box's text could not be read: $(cat "$work/a11y.log")"
      fi
      keys_to "$box" Return
      wait_until 10 no_box_over_main || fail "Return did not close the box"
    else
      fail "the failing reply showed no box"
    fi
    { kill -0 "$app_pid" 2>/dev/null && has_window Tarvis; } || fail "the program did not carry on after the box"
    exit_by_menu "$main"
  else
    fail "the main window did not appear"
  fi
  expect_exit 0 "after the failing reply"
  mv "$work/Sites.DAT.saved" "$work/bin/Sites.DAT"
  for pid in $gone_pid $launcher_pid $bus_pid; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  helper_pids=""
}
# The box is captioned "Tarvis" like the main window: it is up while two windows are.
box_over_main() { [ "$(windows_named Tarvis | wc -l)" -ge 2 ]; }
no_box_over_main() { ! box_over_main; }
reply_markup_shows_as_text

if ((failures > 0)); then
  echo "--- program output" >&2
  cat "$work/tarvis.log" >&2
  exit 1
fi
echo "all end-to-end checks passed"
