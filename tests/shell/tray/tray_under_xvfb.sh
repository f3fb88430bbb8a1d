#!/usr/bin/env bash
# Under Xvfb with trayer as the system tray: pelk's tray icon is embedded exactly while
# the tray switch is on, and in tray mode a second start shows the hidden window and
# exits 0. Usage (run by ctest through xvfb-screenshot.sh): tray_under_xvfb.sh PELK
set -euo pipefail
pelk=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/pelk-tray.XXXXXX")
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run PELK_LOG_FILE=$work/pelk.log
mkdir -p "$XDG_CONFIG_HOME/NewPELK" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM
pids=()
finish() {
    local rc=$?
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    [ $rc -eq 0 ] || { echo "--- pelk log"; cat "$PELK_LOG_FILE" 2>/dev/null || true; }
    rm -rf "$work"
    exit $rc
}
trap finish EXIT

# until CMD succeeds, at most 20 s
waitfor() { for _ in $(seq 200); do if "$@"; then return 0; fi; sleep 0.1; done; echo "timed out: $*" >&2; return 1; }
panel() { xwininfo -root -tree | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}'; }
# pelk's shown windows inside the tray panel's area (the tray re-parents the icon)
icons() {
    local px n=0 id
    px=$(xwininfo -id "$(panel)" | awk '/Absolute upper-left X/ {print $4}')
    for id in $(xwininfo -root -tree | awk -v px="$px" '/\("pelk" "NewPELK"\)/ { split($NF, a, "+"); if (a[2] >= px) print $1 }'); do
        if xwininfo -id "$id" | grep -q IsViewable; then n=$((n + 1)); fi
    done
    echo "$n"
}
window() { xwininfo -root -tree | awk '/"Zelmar Print": \("pelk"/ {print $1; exit}'; }
mapped() { xwininfo -id "$(window)" | grep -q 'IsViewable'; }
# (no --sync: it waits for a motion that never comes when the pointer is already there)
click() { xdotool mousemove "$1" "$2" click 1; }
embedded() { [ "$(icons)" -ge 1 ]; }
notEmbedded() { [ "$(icons)" -eq 0 ]; }
hasPanel() { [ -n "$(panel)" ]; }
hasWindow() { [ -n "$(window)" ]; }
unmapped() { ! mapped; }
placed() { xwininfo -id "$(window)" | grep -q 'Absolute upper-left X:  0' && xwininfo -id "$(window)" | grep -q 'Absolute upper-left Y:  0'; }
stored() { grep -q "^$1=$2\$" "$XDG_CONFIG_HOME/NewPELK/NewPELK.conf" 2>/dev/null; }
settingsHas() { stored hasSystemTrayIcon "$1"; }

trayer --edge top --align right --widthtype pixel --width 120 --height 24 --SetDockType false &
pids+=($!)
waitfor hasPanel

"$pelk" &
pids+=($!)
waitfor hasWindow
waitfor mapped
waitfor placed   # the clicks below are in window coordinates
notEmbedded || { echo "an icon while the switch is off" >&2; exit 1; }

# The window's QML has run once it stores that USB detection is allowed on its first page;
# the App Setting tab turns that off, then the tray switch of its first sub-page is clicked.
waitfor stored usbDevDetectedWinCtrl true
click 38 192
waitfor stored usbDevDetectedWinCtrl false
click 718 123
waitfor embedded
waitfor settingsHas true
click 718 123
waitfor notEmbedded
waitfor settingsHas false
click 718 123
waitfor embedded

# minimise hides the window in tray mode; a second start shows it and exits 0
click 738 20
waitfor unmapped
PELK_LOG_FILE=$work/second.log "$pelk"
waitfor mapped
echo "tray: ok"
