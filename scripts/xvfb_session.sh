# The program under a virtual X display, as a user drives it with mouse and
# keyboard: sourced by the scripts that walk the real program.
#
# Every wait is for a state, never for a fixed time, so a busy machine only
# makes a walk slower: a window is waited for by its title, every typed
# entry is read back (through the clipboard) and typed again when a key
# went astray, and a click waits until the program has handled what came
# before it. A wait gives up after $patience and saves a picture of the
# screen. The display platform is the session's own (xcb), whatever the
# environment says.
#
#   source scripts/xvfb_session.sh
#   session_needs WALK TOOL...                # skipped without Xvfb, fails without a tool
#   session_start OUTPUT-DIRECTORY [openbox]   # display (and window manager);
#                                             # $out: this run's own folder in
#                                             # OUTPUT-DIRECTORY (run_folder.sh),
#                                             # its pictures in $out/shots
#   program_start PROGRAM                     # sets $pid (see program_run)
#   first_start                               # the Supervisor, then Main "TARVEL"
#
# Needs Xvfb, xdotool, xclip, ImageMagick's import, x11-utils and flock; openbox
# when asked (scripts/setup.sh installs them).

source "$(dirname "${BASH_SOURCE[0]}")/run_folder.sh"

# How long a state may take to come on a busy machine, in tenths of a second.
patience=900

# The program draws on the virtual display, whatever platform, theme, style
# or scaling the environment asks for: the walks click at fixed places.
export QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
    QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI

# What a walk needs, asked before anything starts: without Xvfb it is
# skipped (exit 77); without one of `tools` it fails, naming it.
#   session_needs "xvfb dialogs" openbox xdotool ...
session_needs() {
    local walk=$1
    shift
    command -v Xvfb >/dev/null || { echo "$walk: no Xvfb, skipped"; exit 77; }
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "$walk: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
    done
}

session_start() {
    run_folder "$1"
    mkdir -p "$out/data" "$out/windir" "$out/shots"
    step=0
    pid=
    trap 'session_end' EXIT
    display_start "${2:-}"
}
# A display of its own (and the window manager when asked): at the
# session's start, and again after a walk has ended the one before.
display_start() {
    # Xvfb takes a free display itself and names it once it is ready, so
    # sessions started at the same moment never share one.
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    until_true "Xvfb to start" display_named
    export DISPLAY=:$(tr -d '[:space:]' <"$out/display")
    until_true "the display $DISPLAY to answer" sh -c 'xdpyinfo >/dev/null 2>&1'
    [ "${1:-}" = openbox ] && wm_start
    return 0
}
wm_start() {
    local try
    for try in 1 2 3; do
        openbox --sm-disable >"$out/openbox.log" 2>&1 &
        wm=$!
        for _ in $(seq $patience); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
        kill -0 "$wm" 2>/dev/null && fail "gave up waiting for openbox to start"
        cp "$out/openbox.log" "$out/openbox-ended-$try.log"
    done
    fail "openbox ended at each of its starts (see $out/openbox-ended-*.log)"
}
# Xvfb ends the display's number with a newline once it is ready.
display_named() {
    kill -0 "$xvfb" 2>/dev/null || fail "Xvfb ended at its start (see $out/xvfb.log)"
    [ "$(wc -l <"$out/display")" -ge 1 ]
}

session_end() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}

program_start() {
    program_run "$1"
}
# Starts PROGRAM [SWITCH...] in the session's directories; $pid is a shell
# that waits for it and ends as it ends. A start that never reached the
# display (Qt says "could not connect to display" and aborts; seen now and
# then on a loaded machine while other virtual displays start, the display
# answering again at once) did nothing yet, so it is made again, twice at
# most. A TERM to $pid ends the program.
program_run() {
    (
        child=
        trap '[ -n "$child" ] && kill "$child" 2>/dev/null; wait; exit 143' TERM
        for try in 1 2 3; do
            from=$(stat -c %s "$out/program.log" 2>/dev/null || echo 0)
            XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$@" >>"$out/program.log" 2>&1 &
            child=$!
            ran=0
            wait "$child" || ran=$?
            [ "$try" -lt 3 ] && [ "$ran" -ne 0 ] &&
                grep -q "could not connect to display" <(tail -c +$((from + 1)) "$out/program.log") ||
                exit "$ran"
            echo "${0##*/}: the program could not connect to the display $DISPLAY; started again" >&2
        done
    ) &
    pid=$!
}
# Waits until the program has ended and sets $status to its exit status.
program_ended() {
    for _ in $(seq $patience); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end ($1)"
    status=0
    wait "$pid" || status=$?
    pid=
}

fail() {
    echo "${0##*/}: $*" >&2
    import -window root "$out/shots/failed.png" 2>/dev/null || true
    echo "windows open:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ >&2 2>/dev/null || true
    exit 1
}

# Runs the command until it succeeds or the patience runs out; $1 says what
# for.
until_true() {
    local what=$1
    shift
    for _ in $(seq $patience); do
        "$@" && return 0
        [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && fail "the program ended while waiting for $what"
        sleep 0.1
    done
    fail "gave up waiting for $what"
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
# working through the keys) or the patience runs out. $held is what it
# held last.
holds() {
    for _ in $(seq $((patience / 3))); do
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
    for _ in 1 2 3; do
        settle
        xdotool key ctrl+a
        type_text "$1"
        holds "$1" && return 0
        echo "${0##*/}: an entry held \"$held\" after typing \"$1\"; typing it again" >&2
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
# A picture of the whole screen, numbered in the order taken, once the
# program has drawn what came before.
shot() {
    step=$((step + 1))
    [ -n "${pid:-}" ] && settle
    import -window root "$out/shots/$(printf %02d "$step")-$1.png"
}
# A window inside the frame (a browse) has no title on the display to wait
# for; it shows by what it draws. The colour of the screen at x,y of the
# window titled $1:
pixel() {
    local X Y WIDTH HEIGHT SCREEN WINDOW
    eval "$(xdotool getwindowgeometry --shell "$(window "$1")")"
    { import -window root -crop "1x1+$((X + $2))+$((Y + $3))" -depth 8 txt:- 2>/dev/null || true; } |
        sed -n '2s/.*\(#[0-9A-Fa-f]\{6\}\).*/\1/p'
}
# Waits until something other than the frame's empty background (the
# colour $background, taken by the caller) shows at x,y of the frame $1 (a
# window inside it has opened there) or, with "gone", until the background
# shows there again.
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
# Whether something is drawn in the w by h area at x,y of the window
# titled $1 ($4 by $5 at $2,$3): more than one colour shows there.
drawn() {
    local X Y WIDTH HEIGHT SCREEN WINDOW colours
    eval "$(xdotool getwindowgeometry --shell "$(window "$1")")"
    colours=$(import -window root -crop "${4}x${5}+$((X + $2))+$((Y + $3))" -format %k info: 2>/dev/null || echo 0)
    [ "${colours:-0}" -gt 1 ]
}
# Clicks the frame until its title is $1: the frame takes the open
# register's title as it gains the focus. The title may change between the
# look and the click: the frame is clicked only while it still shows as
# "TARVEL".
frame_titled() {
    local pattern id
    pattern=$(title_pattern "$1")
    for _ in $(seq $((patience / 20))); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && return 0
        id=$(xdotool search --onlyvisible --name '^TARVEL$' 2>/dev/null | head -1 || true)
        [ -n "$id" ] && xdotool mousemove --window "$id" 400 300 click 1
        [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && fail "the program ended while waiting for the title \"$1\""
        sleep 2
    done
    fail "the frame's title never became \"$1\""
}

# A window of the program other than the windows named (by id), if one
# shows: a message box over them. (Qt keeps 1x1 and 3x3 helper windows of
# its own mapped.)
box_over() {
    local w geometry
    for w in $(xdotool search --onlyvisible --class tarvel 2>/dev/null || true); do
        case " $* " in *" $w "*) continue ;; esac
        geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
        [ -z "$geometry" ] || [ "$geometry" = 1x1 ] || [ "$geometry" = 3x3 ] || { echo "$w"; return 0; }
    done
    return 1
}
box_shows() { box_over "$@" >/dev/null; }
no_box() { ! box_over "$@" >/dev/null; }
# A window of the program other than the window $1, if one shows: a box
# without a caption has no name to search by. Nothing when there is none,
# or the program is ending.
other_window() { box_over "$1" || true; }
# A window of the program without a title, other than the windows named:
# a popup menu or the tip window. (Qt keeps 1x1 and 3x3 helper windows of
# its own mapped.)
untitled() {
    local w geometry
    for w in $(xdotool search --onlyvisible --class tarvel 2>/dev/null || true); do
        case " $* " in *" $w "*) continue ;; esac
        [ "$(xdotool getwindowname "$w" 2>/dev/null)" = tarvel ] || continue
        geometry=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p' || true)
        [ -z "$geometry" ] || [ "$geometry" = 1x1 ] || [ "$geometry" = 3x3 ] || { echo "$w"; return 0; }
    done
    return 1
}
shows_untitled() { untitled "$@" >/dev/null; }
no_untitled() { ! untitled "$@" >/dev/null; }
# Keyboard and stacking under a window manager: the window with the
# keyboard, whether window $1 has it, whether it is stacked above window $2.
hex() { printf '0x%x' "$1"; }
active() { xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # //p'; }
has_focus() { [ "$(active)" = "$(hex "$1")" ]; }
above() {
    local order
    order=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //; s/,//g')
    local first=$(hex "$1") second=$(hex "$2") seen=
    for w in $order; do
        [ "$w" = "$second" ] && seen=yes
        [ "$w" = "$first" ] && { [ -n "$seen" ]; return; }
    done
    return 1
}

# Answers what the program asks on its way out (every box but the window
# $1, with a click that gives it the keyboard and Return for its default
# button) until it ends; a picture of each box is named $2. Sets $status,
# and $titles to the boxes' titles in the order they came, one a line.
answer_until_ended() {
    local main=$1 name=$2 id answered=
    titles=
    for _ in $(seq $((patience / 3))); do
        kill -0 "$pid" 2>/dev/null || break
        id=$(other_window "$main")
        if [ -z "$id" ]; then
            sleep 0.3
            continue
        fi
        if [ "$id" != "$answered" ]; then
            titles+="$(xdotool getwindowname "$id" 2>/dev/null || echo "?")"$'\n'
            shot "$name"
        fi
        answered=$id
        xdotool mousemove --window "$id" 20 20 click 1 key Return
        # Once answered the box closes; when it is still up after a while
        # the keys missed it and it is answered again.
        for _ in $(seq 50); do
            kill -0 "$pid" 2>/dev/null || break
            xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx "$id" || break
            sleep 0.1
        done
    done
    program_ended "while answering $name"
}

# The first start: the Supervisor's user form, then the forced password
# change; ends when Main ("TARVEL") shows.
first_start() {
    click "Update Users - TARVEL | MAIN" 178 43
    enter "Anna"; keys Tab; enter "Smith"; keys Tab; enter "super"
    shot supervisor
    keys Return
    click "Password Change Required" 60 50
    shot password-notice
    keys Return
    # Each entry is checked as the user leaves it; OK opens after the last
    # one. A password entry cannot be read back: what it got shows in the
    # outcome.
    click "Change User Password" 185 19
    type_text "super"; keys Tab; type_text "Walk#2026x"; keys Tab; type_text "Walk#2026x"; keys Tab
    shot password-change
    click "Change User Password" 138 115
    gone "Change User Password"
    window "TARVEL" >/dev/null
}

# A register for a walk (after first_start): "WALK", given its company
# settings and opened on the working date $working_date typed into its
# Security window; then what an asset needs first: a group (its book and
# tax methods), a cost centre and a department, each added from its browse
# in the Edit menu. Sets $frame (Main's title with the register open) and
# $background (the colour of the frame's empty background).
register_with_tables() {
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
    # The Security window: no password yet, and the working date, today's until
    # the user types another; the register then works on that date.
    working_date="15/08/2026"
    click "Security" 150 37
    enter_at "Security" 150 63 "$working_date"
    keys Tab
    shot security
    click "Security" 123 109                           # Ok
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
    keys Tab                                           # out of the page's last field: the tax values
    shot group-tax-values
    click "Adding a Group" 358 202                     # OK: the tax values are still missing, and said
    window "Administrator" >/dev/null
    keys Return
    gone "Administrator"
    choose "Adding a Group" 275 40 S t r               # the tax method: "Straight Line"
    enter_at "Adding a Group" 300 64 "20"
    keys Tab
    click "Adding a Group" 358 202
    gone "Adding a Group"
    click "$frame" 234 309                             # Close
    inside "$frame" 45 309 gone
    local table key what name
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
}

# The asset form of a new asset, from Edit > Assets and the browse's Add
# (after register_with_tables): its code $1, its description $2 and the
# only entry of each of its three lists (group, cost centre, department).
# The form ("Adding an Asset") stays open on its General tab.
asset_form_started() {
    click "$frame" 600 400
    keys alt+e a
    inside "$frame" 480 393
    click "$frame" 480 393                         # Add
    enter_at "Adding an Asset" 175 40 "$1"
    enter_at "Adding an Asset" 305 64 "$2"
    local y
    for y in 88 112 136; do
        choose "Adding an Asset" 305 "$y" Home     # the only entry
    done
}
