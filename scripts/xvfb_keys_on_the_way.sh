#!/usr/bin/env bash
# Keys typed while the keyboard is on its way land where they were meant:
# the real program under a virtual X display with a window manager
# (openbox), on a register of 20000 assets made by tarvel-demo-register, by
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
cancelled_box() { xdotool search --onlyvisible --name 'Cancelled' >/dev/null 2>&1; }

program_start "$program"
first_start
big_register 20000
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
backup=$(window "Backup")
until_true "the backup's outcome" box_shows "$main" "$backup"
box=$(box_over "$main" "$backup")
shot backup-typed-ahead
others=$(titled_windows | grep -vx -e "TARVEL - BIG" -e Backup || true)
[ -z "$others" ] || fail "windows opened by keys typed ahead for the backup: $others"
xdotool mousemove --window "$box" 20 20 click 1 key Return
until_true "the backup's outcome to close" sh -c "! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx $box"
gone "Backup"

# 2. The year end: its first window, then About on Main while the year end
# goes on.
year_end_wizard_last_page year-end
keys alt+f                                         # Finish
first_run=$(window "Processing Records")
settle
keys alt+Tab
until_true "Main with the keyboard" has_focus "$main"
keys alt+h a
until_true "About on Main" shows_untitled "$main" "$first_run"
about=$(untitled "$main" "$first_run")
until_true "About with the keyboard" has_focus "$about"
shot about-over-the-year-end
# The year end's next window comes up beneath About.
next_run_up() {
    local w
    for w in $(xdotool search --onlyvisible --name '^Processing Records$' 2>/dev/null || true); do
        [ "$w" != "$first_run" ] && return 0
    done
    return 1
}
patience=$((patience * 4))
until_true "the year end's next window" next_run_up
patience=$((patience / 4))
has_focus "$about" || fail "the year end's next window took the keyboard from About"
shot next-window-beneath-about
keys Return
sleep 0.05
keys Escape
gone_about() { ! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx "$about"; }
until_true "About to close" gone_about
# The year end goes on to its end (the pack and the new year's
# recalculation take a while on a loaded machine: four patiences).
ended_or_cancelled() { cancelled_box || xdotool search --onlyvisible --name '^ADMINISTRATOR$' >/dev/null 2>&1; }
patience=$((patience * 4))
until_true "the year end to end" ended_or_cancelled
patience=$((patience / 4))
shot year-end-ended
cancelled_box && fail "the Escape typed for Main cancelled the year end"
ended=$(window "ADMINISTRATOR")
xdotool mousemove --window "$ended" 20 20 click 1
until_true "the year end's box with the keyboard" has_focus "$ended"
keys Return
gone "ADMINISTRATOR"

echo "xvfb keys on the way: the backup typed ahead was made in its folder; the Escape typed as About went was Main's, the year end completed; pictures in $out/shots"
