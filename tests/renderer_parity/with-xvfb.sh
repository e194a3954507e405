#!/usr/bin/env bash
# Runs a command against a private Xvfb. The server picks a free display itself (-displayfd),
# so runs beside other X servers never collide.
set -euo pipefail
fifo_dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null || true; wait "$xvfb" 2>/dev/null || true; rm -rf "$fifo_dir"' EXIT
mkfifo "$fifo_dir/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$fifo_dir/display" 2>"$fifo_dir/log" &
xvfb=$!
if ! read -r -t 30 display <"$fifo_dir/display"; then
    echo "Xvfb did not start:" >&2
    cat "$fifo_dir/log" >&2
    exit 1
fi
DISPLAY=":$display" "$@"
