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
source "$(dirname "$0")/xvfb_session.sh"
session_start "$2"
program_start "$program"
first_start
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
# Main takes the open register's title and menus as it gains the focus
# again, which the closing window hands back to it.
window "TARVEL - WALK" >/dev/null
shot register-open

# What an asset needs first: a group (its book and tax methods), a cost
# centre and a department, each added from its browse in the Edit menu.
frame="TARVEL - WALK"
click "$frame" 600 400
keys alt+e g
click "$frame" 45 309                              # Add
click "Adding a Group" 275 40
type_text "Plant and machinery"
click "Adding a Group" 275 64                      # the book method list
click "Adding a Group" 221 108                     # "Straight line"
click "Adding a Group" 300 88
keys ctrl+a; type_text "20"; keys Tab
shot group-book-values
click "Adding a Group" 358 202                     # OK: the tax values are still missing
click "Adding a Group" 275 40                      # the tax method list
click "Adding a Group" 221 84                      # "Straight Line"
click "Adding a Group" 300 64
keys ctrl+a; type_text "20"; keys Tab
click "Adding a Group" 358 202
gone "Adding a Group"
click "$frame" 234 309                             # Close
for table in "c:Cost Centre:Head office" "d:Department:Workshop"; do
    IFS=: read -r key what name <<<"$table"
    click "$frame" 600 400
    keys alt+e "$key"
    click "$frame" 45 309
    click "Adding a $what" 193 40
    type_text "$name"; keys Tab
    click "Adding a $what" 193 112
    gone "Adding a $what"
    click "$frame" 234 309
done

# The asset: its code and description, the three lists, its cost.
click "$frame" 600 400
keys alt+e a
click "$frame" 480 393                             # Add
click "Adding an Asset" 175 40
type_text "LATHE1"
click "Adding an Asset" 305 64
type_text "Lathe"
for y in 88 112 136; do                            # group, cost centre, department
    click "Adding an Asset" 305 "$y"
    click "Adding an Asset" 305 $((y + 4))         # the only entry
done
shot asset-general
click "Adding an Asset" 112 18                     # the Book Values tab
click "Adding an Asset" 190 40
keys ctrl+a; type_text "12000"; keys Tab
shot asset-book-values
click "Adding an Asset" 388 277                    # OK
gone "Adding an Asset"
shot asset-browse
click "$frame" 669 393                             # Close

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
