# The program under a virtual X display, as a user drives it with mouse and
# keyboard: sourced by the scripts that walk the real program. Every wait is
# for a state (a window shows, closes, has the focus), never for a fixed time;
# each gives up after 20 seconds and saves a picture of the screen.
#
#   source scripts/xvfb_session.sh
#   session_start OUTPUT-DIRECTORY [openbox]   # display (and window manager)
#   program_start PROGRAM                     # sets $pid
#   first_start                               # the Supervisor, then Main "TARVEL"
#
# Needs Xvfb, xdotool, ImageMagick's import and x11-utils; openbox when asked.

session_start() {
    out=$1
    rm -rf "$out"
    mkdir -p "$out/data" "$out/windir" "$out/shots"
    # Xvfb takes a free display itself and names it once it is ready, so
    # sessions started at the same moment never share one.
    Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$out/display" >"$out/xvfb.log" 2>&1 &
    xvfb=$!
    trap 'session_end' EXIT
    until_true "Xvfb to start" test -s "$out/display"
    export DISPLAY=:$(tr -d '[:space:]' <"$out/display")
    if [ "${2:-}" = openbox ]; then
        openbox --sm-disable >"$out/openbox.log" 2>&1 &
        wm=$!
        # The window manager is up once it has named itself on the root window.
        until_true "openbox to start" sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"'
    fi
    step=0
}

session_end() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
}

program_start() {
    XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$1" >"$out/program.log" 2>&1 &
    pid=$!
}

fail() {
    echo "${0##*/}: $*" >&2
    import -window root "$out/shots/failed.png" 2>/dev/null || true
    echo "windows open:" >&2
    xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null >&2 || true
    exit 1
}

# Runs the command until it succeeds (20 seconds at most); $1 says what for.
until_true() {
    local what=$1
    shift
    for _ in $(seq 200); do
        "$@" && return 0
        [ -n "${pid:-}" ] && ! kill -0 "$pid" 2>/dev/null && fail "the program ended while waiting for $what"
        sleep 0.1
    done
    fail "gave up waiting for $what"
}

# The window whose title is exactly $1, once it shows.
window() {
    local id pattern
    pattern="^$(printf '%s' "$1" | sed 's/[][\\.*^$|()+?{}]/\\&/g')\$"
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$1\""
        sleep 0.2
    done
    fail "no window \"$1\""
}
# Clicks at x,y inside the window titled $1; the pointer stays there, so
# the keys typed next go to that window.
click() { xdotool mousemove --window "$(window "$1")" "$2" "$3" click 1; sleep 0.3; }
type_text() { xdotool type --delay 15 "$1"; }
keys() { xdotool key --delay 60 "$@"; sleep 0.3; }
# Waits until the window titled $1 has closed.
gone() {
    for _ in $(seq 100); do
        window_id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -z "$window_id" ] && return 0
        sleep 0.2
    done
    fail "\"$1\" did not close"
}
shot() {
    step=$((step + 1))
    sleep 0.5
    import -window root "$out/shots/$(printf %02d "$step")-$1.png"
}

# The first start: the Supervisor's user form, then the forced password
# change; ends when Main ("TARVEL") shows.
first_start() {
    click "Update Users - TARVEL | MAIN" 178 43
    type_text "Anna"; keys Tab; type_text "Smith"; keys Tab; type_text "super"
    shot supervisor
    keys Return
    click "Password Change Required" 60 50
    shot password-notice
    keys Return
    click "Change User Password" 185 19
    # Each entry is checked as the user leaves it; OK opens after the last one.
    type_text "super"; keys Tab; type_text "Walk#2026x"; keys Tab; type_text "Walk#2026x"; keys Tab
    shot password-change
    click "Change User Password" 138 115
    window "TARVEL" >/dev/null
}
