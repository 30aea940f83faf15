#!/usr/bin/env bash
# An asset's notes in the real program under a virtual X display with a
# window manager (openbox), typed and clicked as a user does.
#
# The asset form runs on its browse's thread, never Main's. Notes typed
# into its Notes tab stay there while the user clicks Main's empty area,
# which gives Main the keyboard (its File menu opens on Alt+F, the form's
# tabs are left alone), and comes back; File > Open Asset Register names
# the form and closes nothing; Return, Space and Escape on Main's empty
# area start and close nothing; OK saves the notes with the asset: the
# browse shows its note icon, and the form opened again shows the notes.
#
#   scripts/xvfb_asset_notes.sh PROGRAM OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb asset notes" openbox xdotool xclip xprop xdpyinfo import
session_start "$2" openbox
program_start "$program"
first_start
register_with_tables
notes="Oil changed in May"

# The Notes tab of the form titled $1, its text box clicked: the keyboard is there.
notes_tab() {
    click "$1" 405 18
    click "$1" 200 120
}

# A new asset, its notes typed last.
asset_form_started "PUMP1" "Pump"
click "Adding an Asset" 112 18                     # the Book Values tab
enter_at "Adding an Asset" 190 40 "12000"
keys Tab
notes_tab "Adding an Asset"
type_text "$notes"
holds "$notes" || fail "the notes hold \"$held\" as typed"
shot notes-typed

# A click on Main's empty area gives Main the keyboard: Alt+F opens its
# File menu, and Escape closes the menu alone.
main=$(window "$frame")
form=$(window "Adding an Asset")
xdotool mousemove --window "$main" 780 450 click 1
until_true "Main with the keyboard after a click on its empty area" has_focus "$main"
settle
keys alt+f
until_true "Main's File menu" shows_untitled "$main" "$form"
shot main-file-menu
keys Escape
until_true "the File menu to close" no_untitled "$main" "$form"

# File > Open Asset Register would close the form: it names the form
# holding a typed change instead, closes nothing and opens nothing.
keys alt+f o
until_true "the box naming the form that holds a change" box_shows "$main" "$form"
box=$(box_over "$main" "$form")
[ "$(xdotool getwindowname "$box")" = "Open Asset Register" ] ||
    fail "the box over Main is \"$(xdotool getwindowname "$box")\", not File > Open Asset Register's"
shot open-register-keeps-the-form
xdotool mousemove --window "$box" 20 20 click 1 key Return
until_true "the box to close" no_box "$main" "$form"

# Main's empty area clicked again: Return and Space start nothing (no
# toolbar button holds the keyboard), Escape closes nothing.
xdotool mousemove --window "$main" 780 450 click 1
until_true "Main with the keyboard after a click on its empty area" has_focus "$main"
keys Return space Escape
settle
no_box "$main" "$form" || fail "a window opened over Main: \"$(xdotool getwindowname "$(box_over "$main" "$form")")\""
window "Adding an Asset" >/dev/null

# Back in the form: the notes are still there, and OK saves them.
notes_tab "Adding an Asset"
holds "$notes" || fail "the notes hold \"$held\" after the keyboard came back"
shot notes-kept
click "Adding an Asset" 388 277                    # OK
gone "Adding an Asset"
until_true "the note icon on the asset's row" drawn "$frame" 22 152 14 14
shot browse-note-icon

# Opened again, the form shows the notes saved.
click "$frame" 100 179                             # the asset's row
click "$frame" 543 393                             # Change
notes_tab "Changing an Asset"
holds "$notes" || fail "the asset opened again holds the notes \"$held\""
shot notes-reopened
click "Changing an Asset" 457 277                  # Cancel
gone "Changing an Asset"
click "$frame" 669 393                             # Close the browse
inside "$frame" 480 393 gone

# End the program from its menu; answer what it asks on the way out.
click "$frame" 780 450
keys alt+f x
answer_until_ended "$(window "$frame")" closing
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb asset notes: the notes were kept, saved and shown again; Main took the keyboard from the form; pictures in $out/shots"
