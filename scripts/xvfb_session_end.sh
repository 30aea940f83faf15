#!/usr/bin/env bash
# The desktop session ended by a real session manager while the program
# holds work, in the real program under a virtual X display with a window
# manager (openbox). The session manager is the tests' own small XSMP one
# (tests/app/xsmp_session_manager.c); the program reaches it through
# SESSION_MANAGER, as under a desktop, by Qt's session management.
#
#   1. A form holding a typed change, and a shutdown that lets the program
#      ask the user: Main names the form, the shutdown is cancelled (the
#      manager hears the interaction end cancelling it), and the form keeps
#      its text.
#   2. The same form, a shutdown that does not let it ask, then the
#      manager's "die": the save is reported as failed, and at the die the
#      form asks about its change as at the program's end. A second die
#      while it asks is answered by that question: Cancel keeps the change
#      and the program open, and nothing asks again.
#   3. A report printing to a PDF (the asset listing of a register of 3000
#      assets made by tarvel-demo-register, twenty copies: some thousands
#      of pages, which last), the same shutdown and die: Main names the
#      print, its progress window stays, and the print ends whole: the PDF
#      reads back with every copy.
#   4. With nothing held, a shutdown and die end the program, status 0.
#
#   scripts/xvfb_session_end.sh PROGRAM SESSION-MANAGER DEMO-REGISTER-MAKER OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import, openbox and poppler-utils (pdfinfo), and Qt's xcb
# platform built with session management (libSM; without it the program
# never joins the session, and the walk fails saying so).
set -euo pipefail
program=$(realpath "$1")
manager=$(realpath "$2")
maker=$(realpath "$3")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb session end" openbox xdotool xclip xprop xdpyinfo import pdfinfo
session_start "$4" openbox
export HOME="$out/home"
mkdir -p "$HOME" "$out/print"

# The session manager: commands in through a pipe held open for the walk,
# what its clients say out into a log, a line each.
mkfifo "$out/manager.in"
"$manager" <"$out/manager.in" >"$out/manager.log" 2>"$out/manager.err" &
manager_pid=$!
exec 4>"$out/manager.in"
# The program ends first: a program whose session manager is gone ends at
# once (libICE's own handler of a broken connection).
trap 'session_end; exec 4>&-; kill "$manager_pid" 2>/dev/null || true' EXIT
tell_manager() { echo "$1" >&4; }
# The manager has said line $1 (exactly) $2 times, or once.
manager_said() { [ "$(grep -cx "$1" "$out/manager.log")" -ge "${2:-1}" ]; }
manager_says() { until_true "the session manager to say \"$1\"" manager_said "$@"; }
until_true "the session manager to listen" grep -q '^SESSION_MANAGER=' "$out/manager.log"
export SESSION_MANAGER=$(sed -n 's/^SESSION_MANAGER=//p' "$out/manager.log")

program_start "$program"
# Qt joins the session as the program starts, and saves its state once.
manager_says registered
manager_says "save-yourself-done local 1"
first_start

# The big register, made beside the running program, opened from File > Open.
XDG_DATA_HOME="$out/data" TARVEL_WINDIR="$out/windir" "$maker" --count 3000 --code BIG >"$out/maker.log" 2>&1 ||
    fail "the register was not made (see $out/maker.log)"
click "TARVEL" 400 300
keys alt+f o
click "Open an Asset Register" 82 57                # the first row: "BIG" sorts first
shot open-register
click "Open an Asset Register" 77 226
gone "Open an Asset Register"
click "Security" 150 37
enter_at "Security" 150 63 "15/12/2026"
keys Tab
click "Security" 123 109                           # Ok
gone "Security"
frame_titled "TARVEL - BIG"
frame="TARVEL - BIG"
main=$(window "$frame")
background=$(pixel "$frame" 45 309)

with_keyboard() { has_focus "$1" || { xdotool windowactivate "$1" 2>/dev/null || true; false; }; }
# The box over Main and the windows named, once it shows; it must be
# titled $1 (the title says whose box it is: "TARVEL" is Main's, a form's
# is the form's title, a print's failure "Print"). Its text is in the
# picture $2.
box_titled() {
    local title=$1 name=$2 box
    shift 2
    until_true "a box \"$title\"" box_shows "$main" "$@"
    box=$(box_over "$main" "$@")
    shot "$name"
    [ "$(xdotool getwindowname "$box")" = "$title" ] || fail "a box \"$(xdotool getwindowname "$box")\", not \"$title\""
}

# 1. A cost centre's form with a typed change; a shutdown that lets the
# program ask.
click "$frame" 600 400
keys alt+e c
inside "$frame" 45 309
click "$frame" 45 309                              # Add
enter_at "Adding a Cost Centre" 193 40 "Bank"
form=$(window "Adding a Cost Centre")
shot typed-change
tell_manager "shutdown any"
manager_says "interact-done 1"
manager_says shutdown-cancelled
manager_says "save-yourself-done shutdown 0"
box_titled TARVEL named-to-the-session "$form"
keys Return
until_true "Main's box to close" no_box "$main" "$form"
click "Adding a Cost Centre" 193 40
holds "Bank" || fail "the form holds \"$held\", not its typed change"

# 2. A shutdown that does not let it ask, then the die.
tell_manager "shutdown none"
manager_says "save-yourself-done shutdown 0" 2
tell_manager die
box_titled "Adding a Cost Centre" asked-at-the-die "$form"
# The second die, taken by the program once a save asked after it on the
# same connection is answered.
tell_manager die
tell_manager "shutdown none"
manager_says "save-yourself-done shutdown 0" 3
settle
keys Escape                                        # Cancel: the change stays, and the program
until_true "the form's question to close (not asked again)" no_box "$main" "$form"
settle
if box_shows "$main" "$form"; then
    shot asked-again
    fail "the second die asked the form's question again after Cancel"
fi
click "Adding a Cost Centre" 193 40
holds "Bank" || fail "the form holds \"$held\", not its typed change"
click "Adding a Cost Centre" 262 112               # Cancel: the change is given up
gone "Adding a Cost Centre"
click "$frame" 234 309                             # the browse's Close
inside "$frame" 45 309 gone

# 3. The asset listing printed to a PDF, twenty copies (some thousands of
# pages: it lasts), and again a shutdown that does not let the program
# ask, then the die.
pdf="$out/print/listing.pdf"
rm -f "$pdf"
click "$frame" 600 400
keys alt+r a
settle
keys alt+o                                         # the options' Ok: the report's preview
preview=$(window "Report Preview")
click "Report Preview" 300 200
keys alt+f p
dialog=$(window "Print")
until_true "the print dialog with the keyboard" with_keyboard "$dialog"
settle
enter_at "Print" 190 119 "$pdf"
keys Tab alt+o                                     # Options >>: the copies
settle
shot print-options
enter_at "Print" 355 224 "20"
shot print-dialog
keys Return
gone "Print"
printing=$(window "Printing")                      # shown once the print has lasted a second
shot printing
tell_manager "shutdown none"
manager_says "save-yourself-done shutdown 0" 4
tell_manager die
box_titled TARVEL print-named "$preview" "$printing"
window "Printing" >/dev/null
keys Return
gone "Printing"
settle
if box_shows "$main"; then
    shot told-after-the-print
    fail "a box \"$(xdotool getwindowname "$(box_over "$main")")\" after the print"
fi
pages=$(pdfinfo "$pdf" 2>/dev/null | sed -n 's/^Pages: *//p')
[ -n "$pages" ] || fail "the PDF does not read back: $(head -c 40 "$pdf")"
[ $((pages % 20)) -eq 0 ] && [ "$pages" -ge 2000 ] || fail "the PDF holds $pages pages, not twenty whole copies"

# 4. Nothing held: the session ends the program.
tell_manager "shutdown none"
manager_says "save-yourself-done shutdown 1"
tell_manager die
program_ended "at the die with nothing held"
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb session end: a typed change was named to a session that may ask (its shutdown cancelled) and asked about once at two dies; a print was named at the die and ended whole ($pages pages); with nothing held the die ended the program; pictures in $out/shots"
