#!/usr/bin/env bash
# Keys typed on Main reach Main while a run's windows come and go: the real
# program under a virtual X display with a window manager (openbox), on a
# register of 50000 assets made by tarvel-demo-register, by the keyboard
# alone once the year end runs.
#
# The year end's first window (the closing year's recalculation) comes up
# with the keyboard. The user goes to Main with Alt+Tab, opens Tools with
# Alt+T and goes down it: four Downs, then the year end's next window
# (the roll-over's) comes, then four more Downs to Recalculate
# Depreciation and Return. The program runs in short bursts meanwhile,
# stopped between them, so that each moment is caught as it comes however
# fast or slow the machine is: the first half of the keys is typed while
# the first window is up and taken before that window ends, the second
# half from the moment the roll-over has begun (its window has opened).
# Then:
#
#   1. Main keeps the keyboard and its open menu: Return chooses the item,
#      which is refused at once naming the year end ("Processing Year
#      End"), and the box takes the keyboard (it is Main's);
#   2. the roll-over's window shows once the menu has closed, without the
#      keyboard, and the year end goes on: its later windows and the box it
#      ends with ("ADMINISTRATOR") leave the keyboard with Main, and the
#      register's year end has moved on a year.
#
#   scripts/xvfb_keys_across_windows.sh PROGRAM DEMO-REGISTER-MAKER REGISTER-FACTS OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox.
set -euo pipefail
source "$(dirname "$0")/xvfb_year_end.sh"
year_end_session "xvfb keys across windows" "$@"

# The place of window $1 in the window manager's stacking order, the
# bottom one first; -1 when it is not there.
stacking_index() {
    local i=0 w
    for w in $(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g'); do
        [ $((w)) -eq "$1" ] && { echo "$i"; return; }
        i=$((i + 1))
    done
    echo -1
}
menu_taken() { has_focus "$main" && shows_untitled "$main"; }

program_start "$program"
first_start
big_register 50000

# The register opened on today's date, Setup > Year End to its last page,
# then Finish.
year_end_last_page year-end
before=$(stored_year_end)
program_pid=$(pgrep -P "$pid")
trap 'kill -CONT "$program_pid" 2>/dev/null; session_end' EXIT
finish_stopped_at_first_window

# Alt+Tab to Main and the first half of the keys, while the first window
# is up: taken before it ends.
alt_tab_to_main
keys alt+t Down Down Down Down
in_bursts_until "Main's Tools menu open with the keyboard" menu_taken
{ ! in_the_roll_over && xdotool search --onlyvisible --name '^Processing Records$' 2>/dev/null | grep -qx "$first_run"; } ||
    fail "the year end's first window ended before the keys were taken: a bigger register is needed"
pid= shot tools-menu                               # no settle: the program is stopped

# The year end's next window comes: the roll-over has begun (its
# transaction has changed the control file, its journal is there) once
# that window has opened. The rest of the keys from that moment on.
in_bursts_until "the roll-over to begin" in_the_roll_over
keys Down Down Down Down Return
kill -CONT "$program_pid"

# 1. The item chosen and refused, naming the year end: Main's box, with
# the keyboard.
refusal=$(window "Recalculate Depreciation")
until_true "the refusal with the keyboard" has_focus "$refusal"
shot refused-naming-the-year-end
# The year end goes on meanwhile to the box it ends with, which comes up
# beneath the box being answered, not over it (the pack and the new
# year's recalculation take a while on a loaded machine: four patiences).
patience=$((patience * 4))
ended=$(window "ADMINISTRATOR")
patience=$((patience / 4))
shot year-end-beneath-the-refusal
[ "$(stacking_index "$refusal")" -gt "$(stacking_index "$ended")" ] || fail "the year end's box covers the refusal"
keys Return
gone "Recalculate Depreciation"
until_true "Main with the keyboard after the refusal" has_focus "$main"

# 2. The year end goes on, its windows leaving the keyboard with Main,
# until the box it ends with (the pack and the new year's recalculation
# take a while on a loaded machine: four patiences). Its later windows
# may all have come and gone while the refusal was up: each one still
# there is seen behind Main.
shown_behind=
behind_main() {
    if xdotool search --onlyvisible --name '^Processing Records$' >/dev/null 2>&1; then
        [ -n "$shown_behind" ] && settle || shot year-end-behind-main
        shown_behind=1
        xdotool search --onlyvisible --name '^Processing Records$' >/dev/null 2>&1 && ! has_focus "$main" &&
            fail "the year end's window took the keyboard from Main"
    fi
    xdotool search --onlyvisible --name '^ADMINISTRATOR$' >/dev/null 2>&1
}
patience=$((patience * 4))
until_true "the box the year end ends with" behind_main
patience=$((patience / 4))
box=$(window "ADMINISTRATOR")
settle
has_focus "$main" || fail "the year end's box took the keyboard from Main"
shot year-end-complete
year_end_box_answered_a_year_on "$box" "$before" "the year end did not complete"

echo "xvfb keys across windows: keys typed on Main across the year end's next window reached Main's menu, refused naming the year end, which went on ($before -> $after); pictures in $out/shots"
