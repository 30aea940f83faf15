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
#   finish_stopped_at_first_window     # or Finish, the program stopped at its first window ($first_run)
#   alt_tab_to_main                    # Alt+Tab, the window manager's focus on Main
#   in_the_roll_over                   # whether the roll-over is under way
#   stopped_when MOMENT WHAT           # the program stopped at the first MOMENT (a command) that holds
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

# The running program ($program_pid) stopped (SIGSTOP) at the first moment
# the command $1 holds, and found there still: what the walk does next
# comes at that moment however slowly it goes on; $2 names the moment.
stopped_when() {
    local tries=$((patience * 10))
    while :; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] && kill -0 "$program_pid" 2>/dev/null || fail "the year end never came to $2"
        if "$1"; then
            kill -STOP "$program_pid"
            "$1" && return 0
            kill -CONT "$program_pid"
        fi
        sleep 0.01
    done
}

# The roll-over is under way, for a second or so: its transaction has
# changed the control file (its journal is there).
in_the_roll_over() { [ -e "$register/CNTRL.DAT-journal" ]; }

# Finish typed on the year end's last page, and the program ($program_pid)
# stopped while the year end's first window (the closing year's
# recalculation) has the keyboard; sets $first_run. The window manager
# gives the window the keyboard as it maps it, before the program has seen
# it mapped and made its own request for the keyboard, which would come
# after whatever the walk does next: so the program first answers a read
# of the clipboard it holds (it has handled the mapping then), and is
# stopped after.
finish_stopped_at_first_window() {
    first_run=
    keys alt+f
    until_true "the year end's first window with the keyboard" first_window_has_focus
    timeout 60 xclip -o -selection clipboard >/dev/null 2>&1 || true
    stopped_when first_window_has_focus "its first window with the keyboard"
}
# The window with the keyboard is the year end's first ("Processing
# Records", the first such window seen with it), before the roll-over has
# begun (its transaction has changed the control file: its journal is
# there); another such window with it means the first has gone. Asked of
# the window with the keyboard alone: a search of every window takes a
# second or more, in which the first window may come and go.
first_window_has_focus() {
    local id
    id=$(active)
    [ -n "$id" ] && [ "$(xprop -id "$id" _NET_WM_NAME 2>/dev/null | sed -n 's/^[^"]*"\(.*\)"$/\1/p')" = "Processing Records" ] ||
        return 1
    first_run=${first_run:-$((id))}
    { [ "$((id))" = "$first_run" ] && ! in_the_roll_over; } ||
        fail "the year end's first window went before the walk could stop there: a bigger register is needed"
}
# Alt+Tab to Main ($main), while the program may be stopped: once the
# window manager has moved the focus there, so that the keys typed next
# are Main's by the X server too.
alt_tab_to_main() {
    keys alt+Tab
    until_true "Main with the keyboard after Alt+Tab" has_focus "$main"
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
