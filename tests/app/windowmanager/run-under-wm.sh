#!/usr/bin/env bash
# Runs a test program on an X server of its own with the openbox window manager, so that
# its windows get real frames and are placed as on a user's desktop. The screen is
# 1024x768 unless ORVEX_WM_SCREEN says otherwise. Exits 77 (skipped) when Xvfb or
# openbox is not installed; every wait is bounded.
set -euo pipefail

for tool in Xvfb openbox xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (scripts/bootstrap installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${pids[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT

# The server picks a free display itself and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 "${ORVEX_WM_SCREEN:-1024x768x24}" -nolisten tcp \
    3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
if [[ ! -s "$work/display" ]]; then
    echo "Xvfb did not start:" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"

HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager is in charge once it names itself on the root window.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
if ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
fi

# A window manager places windows in its own time: on a loaded machine it now and then
# applies a place after the program's last word on it. A second run tells such a moment
# from a fault, which fails both.
if QT_QPA_PLATFORM=xcb timeout --kill-after=5 "${ORVEX_WM_TIMEOUT:-120}" "$@"; then
    exit 0
fi
echo "run-under-wm: failed once; running again" >&2
QT_QPA_PLATFORM=xcb timeout --kill-after=5 "${ORVEX_WM_TIMEOUT:-120}" "$@"
