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
#   3. The X server ended while the year end packs the asset file, after
#      the roll-over's commit: status 1 again, no crash, and the register
#      is its new year, whole (it opens, and its open recovers whatever
#      the pack left), with its recalculation due.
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
# to its last page, what the register holds noted, then Finish; its
# pictures are named $1, and $program_pid is the program's process.
year_end_finished() {
    year_end_last_page "$1"
    before=$(facts_now)
    program_pid=$(pgrep -P "$pid")
    keys alt+f                                         # Finish
}
# The roll-over has committed (its mark of the new year is there, no
# journal), and the pack holds the asset file under its exclusive lock
# (SQLite's shared bytes write-locked by the program, in /proc/locks) with
# no journal of its own: the compaction's first part, in which it lets the
# windows run between its slices.
in_the_pack() {
    local inode
    [ -e "$register/.tarvel.newyear" ] && ! in_the_roll_over &&
        [ ! -e "$register/ASS_MAST.DAT-journal" ] || return 1
    inode=$(stat -c %i "$register/ASS_MAST.DAT") || return 1
    grep -qE "POSIX +ADVISORY +WRITE +$program_pid +[0-9a-f]+:[0-9a-f]+:$inode +107374182[4-6] +1073742335( |$)" /proc/locks
}
year_end_running() {
    year_end_finished "$1"
    stopped_when in_the_roll_over "the roll-over"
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

# 3. The X server ended in the pack.
display_start openbox
program_start "$program"
click "User Login" 150 30
enter "super"; keys Tab; type_text "Walk#2026x"; keys Return
gone "User Login"
year_end_finished pack
stopped_when in_the_pack "the pack"
kill "$xvfb"
wait "$xvfb" 2>/dev/null || true
kill -CONT "$program_pid"
program_ended "at the X server's end in the pack"
! grep -qE "malloc\(\)|corrupt|double free|ERROR: AddressSanitizer|runtime error" "$out/program.log" ||
    fail "the program's end in the pack damaged its heap (see $out/program.log)"
[ "$status" -eq 1 ] || fail "the program ended with status $status at the X server's end in the pack, not 1"
[ -e "$register/.tarvel.newyear" ] || fail "the new year's recalculation is not marked as due"
# Ended in the pack's last part (its pages' copy and commit), its journal
# is there: the next open rolls the pack back, and the file is whole.
after=$(facts_now)
[ "$(head -1 <<<"$after")" != "$(head -1 <<<"$before")" ] || fail "the year end's roll-over is not there: $after"
left=$(cd "$register" && ls -A | grep -E -- '-journal$|-mj' || true)
[ -z "$left" ] || fail "the pack's end left what the next open did not recover: $left"
echo "xvfb exit: a year end ended by SIGTERM (status $((143))) and by the X server's end (status 1) left the whole old year, nothing to recover; ended by the X server's end in its pack (status 1), the whole new year; pictures in $out/shots"
