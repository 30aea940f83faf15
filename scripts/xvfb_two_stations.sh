#!/usr/bin/env bash
# Two stations on one register in the real program under a virtual X
# display with a window manager (openbox): station 1 holds an asset in its
# form while station 2 removes the asset from its browse.
#
# Station 1's OK is refused with a box ("This record was removed by another
# station."); the form stays, and OK pressed again is refused again rather
# than saving into the removed asset; Cancel closes it. Then station 2
# stands at WALK's password window while station 1 opens WALK: station 1
# gets its own password window, and both open it. Station 2 is a second
# program with its own Windows directory (its own Tarvel.ini) on the same
# data directory, logged in as the Supervisor.
#
#   scripts/xvfb_two_stations.sh PROGRAM OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb two stations" openbox xdotool xclip xprop xdpyinfo import
session_start "$2" openbox
program_start "$program"
first_start
register_with_tables

# An asset to work on, saved by station 1.
asset_form_started "PUMP1" "Pump"
click "Adding an Asset" 112 18                     # the Book Values tab
enter_at "Adding an Asset" 190 40 "12000"
keys Tab
click "Adding an Asset" 388 277                    # OK
gone "Adding an Asset"
one=$(window "$frame")

# Station 1 opens it and types a change.
click "$frame" 100 179                             # the asset's row
click "$frame" 543 393                             # Change
enter_at "Changing an Asset" 305 64 "Pump, rebuilt"
form=$(window "Changing an Asset")
shot station-1-typed

# Station 2: the same data directory, its own Windows directory.
mkdir -p "$out/windir2"
(XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir2" exec "$program" >>"$out/program-2.log" 2>&1) &
two_pid=$!
trap 'kill "$two_pid" 2>/dev/null || true; session_end' EXIT
click "User Login" 150 24
enter "super"
keys Tab
type_text "Walk#2026x"
keys Return
gone "User Login"
# Station 2's Main is the "TARVEL" window that is not station 1's frame.
two_main() {
    local w
    for w in $(xdotool search --onlyvisible --name "^TARVEL" 2>/dev/null || true); do
        [ "$w" = "$one" ] || { echo "$w"; return 0; }
    done
    return 1
}
until_true "station 2's Main" two_main >/dev/null
two=$(two_main)
at_two() { settle; xdotool mousemove --window "$two" "$1" "$2" click 1; }
at_two 400 300
keys alt+f o
click "Open an Asset Register" 82 73               # WALK: "demo" sorts first
click "Open an Asset Register" 77 226
gone "Open an Asset Register"
click "Security" 123 109                           # Ok: today as the working date
gone "Security"
shot station-2-open

# Station 2 removes the asset from its browse, confirming the removal.
at_two 600 400
keys alt+e a
# The browse shows inside station 2's frame: its Add button covers the
# frame's empty background there.
browse_in_two() {
    local X Y WIDTH HEIGHT SCREEN WINDOW here
    eval "$(xdotool getwindowgeometry --shell "$two")"
    here=$({ import -window root -crop "1x1+$((X + 480))+$((Y + 393))" -depth 8 txt:- 2>/dev/null || true; } |
        sed -n '2s/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p')
    [ -n "$here" ] && [ "$here" != "$background" ]
}
until_true "station 2's asset browse" browse_in_two
at_two 100 179                                     # the asset's row
at_two 606 393                                     # Remove
confirm=$(window "Confirm Delete")
shot station-2-confirm
xdotool mousemove --window "$confirm" 20 20 click 1 key shift+Tab Return
gone "Confirm Delete"
shot station-2-removed

# Station 1's OK is refused as removed, and again; the form stays. Station
# 2's frame is moved out of the way first.
xdotool windowmove --sync "$two" 700 600 || true
xdotool windowactivate --sync "$form" 2>/dev/null || true
for try in 1 2; do
    click "Changing an Asset" 388 277              # OK
    until_true "the refusal over the form ($try)" box_shows "$one" "$form" "$two"
    box=$(box_over "$one" "$form" "$two")
    [ "$(xdotool getwindowname "$box")" = "Update Operation Error" ] ||
        fail "the box over the form is \"$(xdotool getwindowname "$box")\""
    shot "station-1-refused-$try"
    xdotool mousemove --window "$box" 20 20 click 1 key Return
    until_true "the box to close ($try)" sh -c "! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx $box"
    window "Changing an Asset" >/dev/null
done
click "Changing an Asset" 457 277                  # Cancel
gone "Changing an Asset"
shot station-1-cancelled

# Both stations open WALK at once: station 2 stands at WALK's password
# window (its open holds the password file against writing while it is
# up) when station 1 opens WALK too; station 1 is not told that files are
# missing but gets its own password window, and each station's OK opens
# the register.
at_two 600 400
keys alt+f o
click "Open an Asset Register" 82 73               # WALK
click "Open an Asset Register" 77 226
gone "Open an Asset Register"
# A password window of station 2 (by its process), or of station 1 ("not
# 2": station 1's process is not known by number here).
security_of() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Security$' 2>/dev/null || true); do
        if [ "$(xdotool getwindowpid "$w" 2>/dev/null)" = "$two_pid" ]; then
            [ "$1" = 2 ] && { echo "$w"; return 0; }
        else
            [ "$1" = "not 2" ] && { echo "$w"; return 0; }
        fi
    done
    return 1
}
until_true "station 2's password window" security_of 2 >/dev/null
security_two=$(security_of 2)
shot station-2-password
click "$frame" 300 520                             # below station 1's browse, clear of station 2
keys alt+f o
click "Open an Asset Register" 82 73               # WALK
click "Open an Asset Register" 77 226
gone "Open an Asset Register"
until_true "station 1's own password window" security_of "not 2" >/dev/null
security_one=$(security_of "not 2")
shot both-at-the-password
shows() { xdotool search --onlyvisible --name '^Security$' 2>/dev/null | grep -qx "$1"; }
titled() { [ "$(xdotool getwindowname "$1" 2>/dev/null)" = "$2" ]; }
for w in "$security_one" "$security_two"; do
    settle
    xdotool mousemove --window "$w" 123 109 click 1    # Ok: today as the working date
    until_true "the password window to close" eval '! shows "$w"'
done
until_true "station 1 in WALK" titled "$one" "TARVEL - WALK"
until_true "station 2 in WALK" titled "$two" "TARVEL - WALK"
shot both-open

# Station 2 is stopped; station 1 ends from its menu, answering what it
# asks on the way out.
kill "$two_pid" 2>/dev/null || true
wait "$two_pid" 2>/dev/null || true
click "$frame" 780 450
keys alt+f x
answer_until_ended "$(window "$frame")" closing
[ "$status" -eq 0 ] || fail "station 1 ended with status $status"
echo "xvfb two stations: a save over an asset another station removed was refused twice, nothing saved; both stations opened WALK together; pictures in $out/shots"
