#!/usr/bin/env bash
# Walks the real program through a first day under a virtual X display, as
# a user would with mouse and keyboard: the first start makes the
# Supervisor, who changes the first password; a register is created, given
# its company settings and opened; an asset is added; the company report is
# previewed; the program is ended from its File menu and must exit with
# status 0. A picture of every step is saved in the output directory.
#
# The walk waits for states, never for time, so a busy machine only makes
# it slower: each step waits for its window by title, and every typed
# entry is read back (through the clipboard) and typed again when a key
# went astray. Lists are chosen with the keyboard, which reaches a list's
# popup in the order it was typed, where a click could land before the
# popup shows. The display platform is its own (xcb), whatever the
# environment says.
#
#   scripts/xvfb_walk.sh PROGRAM OUTPUT-DIRECTORY
#
# Needs Xvfb, xdotool, xclip and ImageMagick's import (scripts/setup.sh
# installs them).
set -euo pipefail
program=$(realpath "$1")
out=$2
rm -rf "$out"
mkdir -p "$out/data" "$out/windir" "$out/shots"
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE

for n in $(seq 150 199); do [ -e /tmp/.X$n-lock ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1280x900x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=$display
trap 'kill $xvfb 2>/dev/null || true; [ -n "${pid:-}" ] && kill $pid 2>/dev/null || true' EXIT
for _ in $(seq 300); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
xdpyinfo >/dev/null 2>&1 || { echo "xvfb walk: no display $display" >&2; exit 1; }

# How long a state may take to come on a busy machine, in tenths of a second.
patience=900

step=0
fail() {
    echo "xvfb walk: $*" >&2
    import -window root "$out/shots/failed.png" 2>/dev/null || true
    echo "windows open:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null >&2 || true
    exit 1
}
title_pattern() { printf '^%s$' "$(printf '%s' "$1" | sed 's/[][\\.*^$|()+?{}]/\\&/g')"; }
# The window whose title is exactly $1, once it shows.
window() {
    local id pattern
    pattern=$(title_pattern "$1")
    for _ in $(seq $patience); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.1
    done
    fail "no window \"$1\""
}
# Waits until the window titled $1 has closed.
gone() {
    local pattern
    pattern=$(title_pattern "$1")
    for _ in $(seq $patience); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    fail "\"$1\" did not close"
}
# Waits until the program has handled what it was sent so far. The program
# holds the clipboard (from the first entry read back on): each read of it
# is a request it answers only from its event loop, and it runs the work
# that a click or key started before it turns to later requests, so three
# answered requests in a row mean that work has run.
settle() {
    for _ in 1 2 3; do
        timeout 60 xclip -o -selection clipboard >/dev/null 2>&1 || true
    done
}
# Clicks at x,y inside the window titled $1, once the program has handled
# what came before; the pointer stays there, so the keys typed next go to
# that window.
click() {
    local id
    id=$(window "$1")
    settle
    xdotool mousemove --window "$id" "$2" "$3" click 1
}
type_text() { xdotool type --delay 15 "$1"; }
keys() { xdotool key --delay 60 "$@"; }
# Whether the entry with the keyboard holds exactly $1: its text is copied
# to the clipboard and read back until it matches (the program may still be
# working through the keys) or the patience runs out.
holds() {
    local i
    for i in $(seq $((patience / 3))); do
        xdotool key ctrl+a ctrl+c
        held=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
        [ "$held" = "$1" ] && return 0
        sleep 0.3
    done
    return 1
}
# Types $1 into the entry with the keyboard, replacing what it held, and
# checks it arrived whole; a key that went astray is typed again.
enter() {
    local attempt
    for attempt in 1 2 3; do
        settle
        xdotool key ctrl+a
        type_text "$1"
        holds "$1" && return 0
        echo "xvfb walk: an entry held \"$held\" after typing \"$1\"; typing it again" >&2
    done
    fail "an entry holds \"$held\", not \"$1\""
}
# The entry at x,y of the window titled $1 gets the text $4.
enter_at() { click "$1" "$2" "$3"; enter "$4"; }
# Chooses a row of the drop list at x,y of the window titled $1 with the
# keys that follow (typed into its open list, then Return).
choose() {
    local title=$1 x=$2 y=$3
    shift 3
    click "$title" "$x" "$y"
    keys "$@" Return
}
shot() {
    step=$((step + 1))
    import -window root "$out/shots/$(printf %02d "$step")-$1.png"
}
# A window inside the frame (a browse) has no title on the display to wait
# for; it shows by what it draws. The colour of the screen at x,y of the
# window titled $1:
pixel() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(window "$1")")"
    import -window root -crop "1x1+$((X + $2))+$((Y + $3))" -depth 8 txt:- 2>/dev/null |
        sed -n '2s/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p'
}
# Waits until something other than the frame's empty background shows at
# x,y of the frame $1 (a window inside it has opened there) or, with "gone",
# until the background shows there again.
inside() {
    local here
    for _ in $(seq $((patience / 5))); do
        here=$(pixel "$1" "$2" "$3")
        if [ "${4:-}" = gone ]; then [ "$here" = "$background" ] && return 0
        else [ -n "$here" ] && [ "$here" != "$background" ] && return 0; fi
        sleep 0.5
    done
    fail "nothing ${4:-opened} at $2,$3 inside \"$1\""
}
# Clicks the frame until its title is $1: the frame takes the open
# register's title as it gains the focus.
frame_titled() {
    local pattern
    pattern=$(title_pattern "$1")
    for _ in $(seq $((patience / 20))); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && return 0
        click "TARVEL" 400 300
        sleep 2
    done
    fail "the frame's title never became \"$1\""
}

XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$program" >"$out/program.log" 2>&1 &
pid=$!

# First start: the Supervisor's user form, then the forced password change.
click "Update Users - TARVEL | MAIN" 178 43
enter "Anna"; keys Tab; enter "Smith"; keys Tab; enter "super"
shot supervisor
keys Return
click "Password Change Required" 60 50
shot password-notice
keys Return
# Each entry is checked as the user leaves it; OK opens after the last one.
# A password entry cannot be read back: what it got shows in the outcome.
click "Change User Password" 185 19
type_text "super"; keys Tab; type_text "Walk#2026x"; keys Tab; type_text "Walk#2026x"; keys Tab
shot password-change
click "Change User Password" 138 115
gone "Change User Password"
window "TARVEL" >/dev/null
shot main

# A register: its code, the working date, the company settings.
click "TARVEL" 400 300
keys alt+f c
enter_at "Create an Asset Register" 210 22 "WALK"
shot create-register
keys Return
click "Set Default Date" 112 55
enter_at "Company Settings Will Be Added" 260 43 "Walk Trading Ltd"
enter_at "Company Settings Will Be Added" 195 70 "28/02/2027"
keys Tab
click "Company Settings Will Be Added" 193 18
enter_at "Company Settings Will Be Added" 278 187 "28"
keys Tab
shot company-settings
click "Company Settings Will Be Added" 257 235
gone "Company Settings Will Be Added"

# Open it.
click "TARVEL" 400 300
keys alt+f o
click "Open an Asset Register" 82 73   # the second row: "demo" sorts first
shot open-register
click "Open an Asset Register" 77 226
gone "Open an Asset Register"
# The Security window: no password yet, today's working date; Return is OK.
click "Security" 150 37; shot security; keys Return
gone "Security"
# Main takes the open register's title and menus as it gains the focus again.
frame_titled "TARVEL - WALK"
shot register-open
background=$(pixel "TARVEL - WALK" 45 309)
[ -n "$background" ] || fail "no colour of the frame's background"

# What an asset needs first: a group (its book and tax methods), a cost
# centre and a department, each added from its browse in the Edit menu.
frame="TARVEL - WALK"
click "$frame" 600 400
keys alt+e g
inside "$frame" 45 309
click "$frame" 45 309                              # Add
enter_at "Adding a Group" 275 40 "Plant and machinery"
choose "Adding a Group" 275 64 S t r               # the book method: "Straight line"
enter_at "Adding a Group" 300 88 "20"
keys Tab
shot group-book-values
click "Adding a Group" 358 202                     # OK: the tax values are still missing
choose "Adding a Group" 275 40 S t r               # the tax method: "Straight Line"
enter_at "Adding a Group" 300 64 "20"
keys Tab
click "Adding a Group" 358 202
gone "Adding a Group"
click "$frame" 234 309                             # Close
inside "$frame" 45 309 gone
for table in "c:Cost Centre:Head office" "d:Department:Workshop"; do
    IFS=: read -r key what name <<<"$table"
    click "$frame" 600 400
    keys alt+e "$key"
    inside "$frame" 45 309
    click "$frame" 45 309
    enter_at "Adding a $what" 193 40 "$name"
    keys Tab
    click "Adding a $what" 193 112
    gone "Adding a $what"
    click "$frame" 234 309
    inside "$frame" 45 309 gone
done

# The asset: its code and description, the three lists, its cost.
click "$frame" 600 400
keys alt+e a
inside "$frame" 480 393
click "$frame" 480 393                             # Add
enter_at "Adding an Asset" 175 40 "LATHE1"
enter_at "Adding an Asset" 305 64 "Lathe"
for y in 88 112 136; do                            # group, cost centre, department
    choose "Adding an Asset" 305 "$y" Home         # the only entry
done
shot asset-general
click "Adding an Asset" 112 18                     # the Book Values tab
enter_at "Adding an Asset" 190 40 "12000"
keys Tab
shot asset-book-values
click "Adding an Asset" 388 277                    # OK
gone "Adding an Asset"
shot asset-browse
click "$frame" 669 393                             # Close
inside "$frame" 480 393 gone

# The company report in the preview.
click "$frame" 400 300
keys alt+r c
window "Report Preview" >/dev/null
shot report-preview
click "Report Preview" 58 23
gone "Report Preview"

# End the program from its menu; answer what it asks on the way out.
click "TARVEL - WALK" 400 300
keys alt+f x
main=$(window "TARVEL - WALK")
for _ in $(seq $((patience / 3))); do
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
