#!/usr/bin/env bash
# Keys typed while the keyboard is on its way land where they were meant:
# the real program under a virtual X display with a window manager
# (openbox), on a register of 50000 assets made by tarvel-demo-register, by
# the keyboard alone.
#
#   1. Typed ahead of a busy program: with the program stopped, Tools >
#      Backup chosen by its letters, the backup folder typed and Return.
#      Let go, the Backup window takes the folder and Return: the backup is
#      made in that folder, and no other window opened (Main's menu bar took
#      none of the letters).
#   2. Typed as Main's box goes: during the year end, About opened on Main
#      by its letters while the year end's next window comes up beneath
#      it; Return closes About and Escape follows 50 ms later, before the
#      program has handed the keyboard back to Main (the window manager
#      gives it to the year end's window for that moment). The Escape is
#      Main's: the year end is not cancelled, it completes, and Main keeps
#      the keyboard.
#
#   scripts/xvfb_keys_on_the_way.sh PROGRAM DEMO-REGISTER-MAKER REGISTER-FACTS OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh); the
# 50 ms between Return and Escape is the user's pace, not a wait.
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox.
set -euo pipefail
source "$(dirname "$0")/xvfb_year_end.sh"
year_end_session "xvfb keys on the way" "$@"

# The program's windows shown now, by title, one a line (boxes without a
# title and Qt's helper windows left out).
titled_windows() {
    local w
    for w in $(xdotool search --onlyvisible --class tarvel 2>/dev/null || true); do
        xdotool getwindowname "$w" 2>/dev/null || true
    done | grep -v '^tarvel$' | sort -u
}

program_start "$program"
first_start
big_register 50000
big_register_open
program_pid=$(pgrep -P "$pid")
trap 'kill -CONT "$program_pid" 2>/dev/null; session_end' EXIT

# 1. Tools > Backup, the folder and Return, all typed while the program is
# stopped.
mkdir -p "$out/backups"
click "TARVEL - BIG" 400 300
settle
kill -STOP "$program_pid"
keys alt+t b
type_text "$out/backups"
keys Return
kill -CONT "$program_pid"
until_true "the backup archive in the folder typed ahead" sh -c "ls '$out/backups' | grep -q '^tarvel-backup-.*\.tar$'"
# The outcome is told in a box titled as the window was, once the window
# has gone.
settle
outcome_alone() { [ "$(xdotool search --onlyvisible --name '^Backup$' 2>/dev/null | wc -l)" = 1 ]; }
until_true "the backup's outcome" outcome_alone
box=$(window "Backup")
shot backup-typed-ahead
others=$(titled_windows | grep -vx -e "TARVEL - BIG" -e Backup || true)
[ -z "$others" ] || fail "windows opened by keys typed ahead for the backup: $others"
xdotool mousemove --window "$box" 20 20 click 1 key Return
gone "Backup"

# 2. The year end: its first window (the closing year's recalculation),
# then About on Main by its letters, the program run in bursts, stopped
# between them, so that each moment is caught as it comes however fast or
# slow the machine is.
year_end_wizard_last_page year-end
before=$(stored_year_end)
finish_stopped_at_first_window
alt_tab_to_main
keys alt+h a
about_up() {
    about=$(untitled "$main" "$first_run") && has_focus "$about"
}
in_bursts_until "About on Main with the keyboard" about_up
xdotool search --onlyvisible --name '^ADMINISTRATOR$' >/dev/null 2>&1 &&
    fail "the year end ended before About was up: a bigger register is needed"
pid= shot about-over-the-year-end                   # no settle: the program is stopped
# The year end's next window comes up beneath About, over Main (the first
# one went beneath Main at the Alt+Tab): the window the window manager
# gives the focus to as About goes.
next_run_up() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Processing Records$' 2>/dev/null || true); do
        [ "$w" != "$first_run" ] && above "$w" "$main" && return 0
    done
    return 1
}
in_bursts_until "the year end's next window beneath About" next_run_up
has_focus "$about" || fail "the year end's next window took the keyboard from About"
pid= shot next-window-beneath-about
kill -CONT "$program_pid"
keys Return
sleep 0.05
keys Escape
gone_about() { ! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx "$about"; }
until_true "About to close" gone_about
# The year end goes on to the box it ends with (the pack and the new
# year's recalculation take a while on a loaded machine: four patiences);
# cancelled, it would end with a box of the same title, the year as it was.
patience=$((patience * 4))
ended=$(window "ADMINISTRATOR")
patience=$((patience / 4))
shot year-end-ended
year_end_box_answered_a_year_on "$ended" "$before" "the Escape typed for Main cancelled the year end"

echo "xvfb keys on the way: the backup typed ahead was made in its folder; the Escape typed as About went was Main's, the year end completed ($before -> $after); pictures in $out/shots"
