# A year end in the real program under a virtual X display with a window
# manager (scripts/xvfb_session.sh), on a big register "BIG" made by the
# benchmarks' register maker: sourced by the walks that drive one
# (xvfb_exit.sh, xvfb_keys_across_windows.sh, xvfb_keys_on_the_way.sh).
#
#   source scripts/xvfb_year_end.sh
#   year_end_session WALK PROGRAM MAKER FACTS OUTPUT-DIRECTORY
#   program_start "$program"; first_start
#   big_register 20000                 # made by the maker
#   year_end_last_page NAME            # opened on today's date, Setup > Year End to its last page
#                                      # (big_register_open, then year_end_wizard_last_page NAME)
#   before=$(facts_now)                # what the register holds
#   before=$(stored_year_end)          # its year end alone
#   keys alt+f                         # Finish
#   in_bursts_until WHAT COMMAND...    # the stopped program run in bursts until COMMAND holds
#   year_end_box_answered_a_year_on BOX "$before" WHAT   # its end answered, the year moved on
#
# Needs what xvfb_session.sh needs, openbox and pgrep.
source "$(dirname "${BASH_SOURCE[0]}")/xvfb_session.sh"

# The session of the walk WALK (display, openbox, a home of its own) for
# PROGRAM, the register maker MAKER and the register's facts FACTS; sets
# $program, $maker, $facts, $register (the register's directory) and
# $today, and records a backup today, read as Main starts, so that the
# wizard lets the year end run.
year_end_session() {
    local walk=$1
    program=$(realpath "$2")
    maker=$(realpath "$3")
    facts=$(realpath "$4")
    session_needs "$walk" openbox xdotool xclip xprop xdpyinfo import pgrep
    session_start "$5" openbox
    export HOME="$out/home"
    mkdir -p "$HOME"
    register="$out/data/tarvel/BIG"
    today=$(date +%d/%m/%Y)
    mkdir -p "$out/data/tarvel"
    printf '[setup]\r\nlastbackup=%s\r\n' "$today" >"$out/data/tarvel/gardix.ini"
}

# The register BIG of $1 assets, made beside the running program.
big_register() {
    XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$maker" --count "$1" --code BIG >"$out/maker.log" 2>&1 ||
        fail "the register was not made (see $out/maker.log)"
}

# What the register holds (tarvel-register-facts: its stored year end, and
# each year-end file's records and digest), also kept in $out/facts.txt.
facts_now() {
    XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$facts" BIG >"$out/facts.txt" 2>&1 ||
        fail "the register could not be read: $(cat "$out/facts.txt")"
    cat "$out/facts.txt"
}

# The register's stored year end (dd/mm/yyyy), from its facts.
stored_year_end() {
    facts_now >/dev/null
    sed -n 's/^year end //p' "$out/facts.txt"
}

# BIG opened from File > Open on today's date, then Setup > Year End to its
# last page, Finish next; sets $main. Its pictures are named $1.
year_end_last_page() {
    big_register_open
    year_end_wizard_last_page "$1"
}

# BIG opened from File > Open on today's date; sets $main.
big_register_open() {
    main=$(window "TARVEL")
    click "TARVEL" 400 300
    keys alt+f o
    click "Open an Asset Register" 82 57               # the first row: "BIG" sorts first
    click "Open an Asset Register" 77 226
    gone "Open an Asset Register"
    click "Security" 150 37
    enter_at "Security" 150 63 "$today"
    keys Tab
    click "Security" 123 109                           # Ok
    gone "Security"
    frame_titled "TARVEL - BIG"
}

# Setup > Year End on the open register BIG to its last page, Finish next.
# Its pictures are named $1.
year_end_wizard_last_page() {
    click "TARVEL - BIG" 600 400
    keys alt+u y
    settle
    shot "$1-wizard"
    keys alt+n                                         # the dates page (the year ends in 2027)
    settle
    keys alt+n                                         # the last page
    settle
    shot "$1-last-page"
}

# The program ($program_pid, stopped) runs in bursts, stopped between them,
# until the command succeeds (checked while it is stopped: so it stays
# stopped at the moment the state came); $1 says what for. Keys typed while
# it is stopped wait for it in the X server, in the order typed.
in_bursts_until() {
    local what=$1 until=$((SECONDS + patience / 10))
    shift
    until "$@"; do
        [ "$SECONDS" -le "$until" ] || fail "gave up waiting for $what"
        kill -0 "$program_pid" 2>/dev/null || fail "the program ended while waiting for $what"
        kill -CONT "$program_pid"
        sleep 0.02
        kill -STOP "$program_pid"
    done
}

# The box the year end ended with ("ADMINISTRATOR", window $1) answered with
# a click that gives it the keyboard and Return; the register's year end
# must then be a year on from $2, else the walk fails saying $3. Sets $after.
year_end_box_answered_a_year_on() {
    xdotool mousemove --window "$1" 20 20 click 1
    until_true "the year end's box with the keyboard after a click on it" has_focus "$1"
    keys Return
    gone "ADMINISTRATOR"
    after=$(stored_year_end)
    [ "$after" = "${2%/*}/$((${2##*/} + 1))" ] || fail "$3: it moved from $2 to \"$after\", not a year on"
}
