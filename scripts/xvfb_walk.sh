#!/usr/bin/env bash
# Walks the real program through a first day under a virtual X display, as
# a user would with mouse and keyboard: the first start makes the
# Supervisor, who changes the first password; a register is created, given
# its company settings and opened; an asset is added; the company report is
# previewed; the program is ended from its File menu and must exit with
# status 0. A picture of every step is saved in the output directory.
#
#   scripts/xvfb_walk.sh PROGRAM OUTPUT-DIRECTORY
#
# Needs Xvfb, xdotool and ImageMagick's import (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out/data" "$out/windir" "$out/shots"

for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
trap 'kill $xvfb 2>/dev/null || true; [ -n "${pid:-}" ] && kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

step=0
fail() {
    echo "xvfb walk: $*" >&2
    import -window root "$out/shots/failed.png" 2>/dev/null || true
    echo "windows open:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null >&2 || true
    exit 1
}
# The window whose title is exactly $1, once it shows (20 seconds at most).
window() {
    local id pattern
    pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$|()+?{}]/\\&/g')\$"
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.2
    done
    fail "no window \"$1\""
}
# Clicks at x,y inside the window titled $1; the pointer stays there, so
# the keys typed next go to that window.
click() { xdotool mousemove --window "$(window "$1")" "$2" "$3" click 1; sleep 0.3; }
type_text() { xdotool type --delay 15 "$1"; }
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
shot() {
    step=$((step + 1))
    sleep 0.5
    import -window root "$out/shots/$(printf %02d "$step")-$1.png"
}

XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$program" >"$out/program.log" 2>&1 &
pid=$!

# First start: the Supervisor's user form, then the forced password change.
click "Update Users - TARVEL | MAIN" 178 43
type_text "Anna"; keys Tab; type_text "Smith"; keys Tab; type_text "super"
shot supervisor
keys Return
click "Password Change Required" 60 50
shot password-notice
keys Return
click "Change User Password" 185 19
# Each entry is checked as the user leaves it; OK opens after the last one.
type_text "super"; keys Tab; type_text "Walk#2026x"; keys Tab; type_text "Walk#2026x"; keys Tab
shot password-change
click "Change User Password" 138 115
window "TARVEL" >/dev/null
shot main

# A register: its code, the working date, the company settings.
click "TARVEL" 400 300
keys alt+f c
click "Create an Asset Register" 210 22
type_text "WALK"; shot create-register; keys Return
click "Set Default Date" 112 55
click "Company Settings Will Be Added" 260 43
type_text "Walk Trading Ltd"
click "Company Settings Will Be Added" 195 70
keys ctrl+a; type_text "28/02/2027"; keys Tab
click "Company Settings Will Be Added" 193 18
click "Company Settings Will Be Added" 278 187
type_text "28"; keys Tab
shot company-settings
click "Company Settings Will Be Added" 257 235

# Open it.
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Company Settings Will Be Added\$" >/dev/null 2>&1 || break
    sleep 0.2
done
click "TARVEL" 400 300
keys alt+f o
click "Open an Asset Register" 82 73   # the second row: "demo" sorts first
shot open-register
click "Open an Asset Register" 77 226
# Main takes the open register's title and menus as it gains the focus again.
sleep 1
click "TARVEL" 400 300
window "TARVEL - WALK" >/dev/null
shot register-open

# The company report in the preview.
click "TARVEL - WALK" 400 300
keys alt+r c
window "Report Preview" >/dev/null
sleep 1
shot report-preview
click "Report Preview" 58 23

# End the program from its menu; answer what it asks on the way out.
for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^Report Preview\$" >/dev/null 2>&1 || break
    sleep 0.2
done
click "TARVEL - WALK" 400 300
keys alt+f x
main=$(window "TARVEL - WALK")
for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    # A box without a caption has no name to search by: any window of the
    # program but the frame.
    id=$(xdotool search --onlyvisible --class tarvel 2>/dev/null | while read -r w; do
        geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')
        [ "$w" = "$main" ] || [ "$geometry" = 1x1 ] || [ "$geometry" = 3x3 ] || { echo "$w"; break; }
    done)
    if [ -n "$id" ]; then
        [ "$id" = "${answered:-}" ] || shot closing
        answered=$id
        # A click gives the box the keyboard; Return presses its default button.
        xdotool mousemove --window "$id" 20 20 click 1 key Return
    fi
    sleep 0.3
done
kill -0 "$pid" 2>/dev/null && fail "the program did not end after File > Exit"
status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb walk: $step steps, pictures in $out/shots"
