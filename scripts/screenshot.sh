#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Takes the README's screenshot: the viewer on the sample log in a private
# X server, with a search hit, a mark and the pointer over a row.
# Writes docs/screenshot.png (or the path given).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
bash scripts/deps.sh
bash scripts/build.sh build RelWithDebInfo -- tarnwell

work=$(mktemp -d)
cleanup() {
  kill "${app:-}" "${server:-}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp examples/sample.log "$work/app.log"
# Xvfb picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
XDG_CONFIG_HOME=$work/config build/bin/tarnwell "$work/app.log" >/dev/null 2>&1 &
app=$!
window=$(xdotool search --sync --onlyvisible --name '^Tarnwell - ' | head -1)
# Larger than its minimum, as a user would have it.
xdotool windowsize "$window" 1100 560
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# Controls sit at their dialog-unit places: with the base units of Xvfb's
# fonts one unit is 1.75 pixels across and down.
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; sleep 0.3; }
click 76 246        # the marks column of a row: marks its entry and selects it
click 420 24        # the search edit
xdotool type --delay 30 "ERROR"
click 514 64        # search down, text-wise
xdotool mousemove $((X + 500)) $((Y + 300))
sleep 1
mkdir -p "$(dirname "$out")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$out"
echo "wrote $out"
