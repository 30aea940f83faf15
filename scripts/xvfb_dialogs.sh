#!/usr/bin/env bash
# Dialogs stay with their window: the real program under a virtual X
# display with a window manager (openbox), driven with mouse and keyboard.
#
# Security > Change Password opens a dialog on Main's own thread, so Main
# takes no input while it is up. The dialog must come up in front with the
# keyboard; a click on Main behind it must leave it in front and give the
# keyboard back to it; a message box over the dialog must do the same, so
# that Return answers the box (never a button behind it); each of them,
# closing, hands the keyboard back to the window below it.
#
# Help per control: the right button's "What's This?" on a toolbar button
# of Main, and F1 in the dialog, each show a tip window (made from the tip
# file, which the first tip creates in the data directory); Escape closes
# it and the keyboard goes back to the window that asked. In the asset
# form, F1 and What's This? (Shift+F1, then a click) answer for the field
# asked about (for the tab or the window itself when the click is on no
# field), and the variable write-off's total follows its rates however
# their edits end.
#
#   scripts/xvfb_dialogs.sh PROGRAM OUTPUT-DIRECTORY
#
# Then each message is told once (scripts/xvfb_told_once.sh).
#
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb dialogs" openbox xdotool xclip xprop xdpyinfo xmessage import
session_start "$2" openbox
program_start "$program"
first_start

in_front_with_focus() { has_focus "$1" && above "$1" "$2"; }

# Clicks the window $1 at x,y while the window $4 is in front of it, and
# waits until the window manager has moved the keyboard on the click (the
# active window changes at least once), then until $4 has it again.
click_behind() {
    local behind=$1 x=$2 y=$3 front=$4 spy=$out/active.log
    xprop -spy -root _NET_ACTIVE_WINDOW >"$spy" &
    local spying=$!
    until_true "the spy on the active window" test -s "$spy"
    local before
    before=$(wc -l <"$spy")
    xdotool mousemove --window "$behind" "$x" "$y" click 1
    until_true "the click on $(hex "$behind") to reach the window manager" \
        sh -c "[ \$(wc -l <'$spy') -gt $before ]"
    until_true "the window in front ($(hex "$front")) to keep the keyboard after the click behind it" \
        in_front_with_focus "$front" "$behind"
    kill "$spying"
}

# Waits for the tip window (no window but those named showing before it),
# takes its picture as $1 and closes it with Escape; then the window $2 has
# the keyboard again.
tip_shown() {
    local name=$1 back=$2 tip
    until_true "the tip window" shows_untitled "$main" "${dialog:-}"
    tip=$(untitled "$main" "${dialog:-}")
    until_true "the tip file in the data directory" test -f "$out/data/tarvel/TARVEL.oxt"
    shot "$name"
    until_true "the tip window with the keyboard" has_focus "$tip"
    keys Escape
    until_true "the tip window to close" no_untitled "$main" "${dialog:-}"
    until_true "the keyboard back after the tip" has_focus "$back"
}

main=$(window "TARVEL")
until_true "Main with the keyboard" has_focus "$main"

# "What's This?" on Main's first toolbar button (Open): its popup, then its tip.
xdotool mousemove --window "$main" 20 50 click 3
until_true "the right button's popup" shows_untitled "$main"
popup=$(untitled "$main")
shot whats-this-popup
xdotool mousemove --window "$popup" 30 10 click 1
until_true "the popup to close" sh -c "! xdotool search --onlyvisible --class tarvel | grep -qx $popup"
tip_shown whats-this-tip "$main"

# A dialog on Main's thread opens in front with the keyboard.
keys alt+s p
dialog=$(window "Change User Password")
until_true "the dialog in front with the keyboard" in_front_with_focus "$dialog" "$main"
shot dialog-open

# F1 on the old password: its tip; Escape gives the keyboard back to the dialog.
keys F1
tip_shown dialog-f1-tip "$dialog"
until_true "the dialog in front with the keyboard after its tip" in_front_with_focus "$dialog" "$main"

# A click on the frame behind it: the dialog stays in front with the keyboard.
click_behind "$main" 100 400 "$dialog"
shot dialog-after-frame-click

# A message box over the dialog (OK with no old password).
keys Return
box=$(window "Security")
until_true "the message box in front with the keyboard" in_front_with_focus "$box" "$dialog"
click_behind "$main" 100 400 "$box"
click_behind "$dialog" 20 20 "$box"
shot box-after-clicks-behind
# Return answers the box, not a button behind it; the dialog has the keyboard again.
keys Return
gone "Security"
until_true "the dialog with the keyboard after the box" in_front_with_focus "$dialog" "$main"

# Closing the dialog gives the keyboard back to Main.
keys Escape
gone "Change User Password"
until_true "Main with the keyboard after the dialog" has_focus "$main"

# Help on the field asked about, and a total that follows its rows, in the
# asset form (scripts/xvfb_rows_and_help.sh).
source "$(dirname "$0")/xvfb_rows_and_help.sh"
rows_and_help

kill -0 "$pid" 2>/dev/null || fail "the program ended"

# Each message told once: a refused entry, the user list's debug stops and
# a damaged security store (scripts/xvfb_told_once.sh). It ends the program.
source "$(dirname "$0")/xvfb_told_once.sh"
told_once

echo "xvfb dialogs: tips showed; dialogs and boxes stayed in front with the keyboard; each message was told once; pictures in $out/shots"
