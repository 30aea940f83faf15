#!/usr/bin/env bash
# The program ended in the middle of a year end, in the real program under
# a virtual X display with a window manager (openbox), on a register of
# 20000 assets made by tarvel-demo-register:
#
#   1. SIGTERM while the year end rolls the register over (its transaction
#      holds changed pages of the control file: its journal is there): the
#      program ends killed by SIGTERM, as it does when idle (status 143).
#   2. The X server ended while the year end runs: Qt's display plugin ends
#      the program with exit(1), as it does when idle (status 1), without
#      heap damage on the way out.
#
# Each time the register is its whole old year, rolled back before the
# program ended: the year end's files hold the records they held before
# Finish (tarvel-register-facts), and no journal is left for the next open
# to recover.
#
#   scripts/xvfb_exit.sh PROGRAM DEMO-REGISTER-MAKER REGISTER-FACTS OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox.
set -euo pipefail
source "$(dirname "$0")/xvfb_year_end.sh"
year_end_session "xvfb exit" "$@"

# The register opened from File > Open on today's date, Setup > Year End
# to its last page, what the register holds noted, then Finish. The roll-
# over lasts a second or so: as soon as its transaction has changed the
# control file (its journal is there) the program is stopped (SIGSTOP), so
# that the end comes in the middle of the roll-over however slowly this
# script goes on; $program_pid is the program's process. Its pictures are
# named $1.
year_end_running() {
    year_end_last_page "$1"
    before=$(facts_now)
    program_pid=$(pgrep -P "$pid")
    keys alt+f                                         # Finish
    local tries=$((patience * 10))
    until [ -e "$register/CNTRL.DAT-journal" ]; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] && kill -0 "$program_pid" 2>/dev/null || fail "the roll-over never changed the control file"
        sleep 0.01
    done
    kill -STOP "$program_pid"
    [ -e "$register/CNTRL.DAT-journal" ] || fail "the roll-over had ended when the program was stopped"
}
# The register as it was before Finish, nothing left to recover.
whole_old_year() {
    local left
    left=$(cd "$register" && ls -A | grep -E -- '-journal$|-mj' || true)
    [ -z "$left" ] || fail "$1: left for the next open to recover: $left"
    after=$(facts_now)
    [ "$after" = "$before" ] || fail "$1: the register does not hold what it held before Finish: $(diff <(echo "$before") <(echo "$after") || true)"
}

program_start "$program"
first_start
big_register 20000

# 1. SIGTERM mid-run.
year_end_running term
kill -TERM "$program_pid"
kill -CONT "$program_pid"
program_ended "at SIGTERM"
[ "$status" -eq 143 ] || fail "the program ended with status $status at SIGTERM, not killed by it (143)"
whole_old_year "SIGTERM"

# 2. The X server ended mid-run.
program_start "$program"
click "User Login" 150 30
enter "super"; keys Tab; type_text "Walk#2026x"; keys Return
gone "User Login"
year_end_running display
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
kill -CONT "$program_pid"
program_ended "at the X server's end"
grep -q "X11 connection broke" "$out/program.log" || fail "the program did not end by the display's loss (see $out/program.log)"
! grep -qE "malloc\(\)|corrupt|double free|ERROR: AddressSanitizer|runtime error" "$out/program.log" ||
    fail "the program's end damaged its heap (see $out/program.log)"
[ "$status" -eq 1 ] || fail "the program ended with status $status at the X server's end, not 1"
whole_old_year "the X server's end"
echo "xvfb exit: a year end ended by SIGTERM (status $((143))) and by the X server's end (status 1) left the whole old year, nothing to recover; pictures in $out/shots"
