#!/usr/bin/env bash
# Walks the real program through a first day under a virtual X display, as
# a user would with mouse and keyboard: a first start is cancelled, which
# ends the program, and the next start offers the first Supervisor's form
# again; the Supervisor is made and changes the first password; a register
# is created, given its company settings and opened on a working date typed
# into its Security window, which a new asset then takes as its acquired
# date; the company report is previewed; Tools > Backup tells a backup
# directory that does not exist and stays open to correct it, then writes
# the backup; the program is ended from its File menu and must exit with
# status 0. A picture of every step is saved in the
# output directory.
#
# The walk waits for states, never for time (scripts/xvfb_session.sh), so a
# busy machine only makes it slower. Lists are chosen with the keyboard,
# which reaches a list's popup in the order it was typed, where a click
# could land before the popup shows.
#
#   scripts/xvfb_walk.sh PROGRAM OUTPUT-DIRECTORY
#
# Needs Xvfb, xdotool, xclip and ImageMagick's import (scripts/setup.sh
# installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_start "$2"

# A first start cancelled: the form that makes the first Supervisor says so
# in a line of its own; Cancel ends the program without locking anyone out.
first_form="Update Users - TARVEL | MAIN"
program_start "$program"
window "$first_form" >/dev/null
until_true "the line about the first Supervisor" drawn "$first_form" 10 236 240 14
shot first-start
click "$first_form" 300 268                        # Cancel
gone "$first_form"
answer_until_ended "" first-start-cancelled
[ "$status" -lt 128 ] || fail "the program ended with status $status after the first start was cancelled"

# Started again, it offers the form again: the Supervisor is made and
# changes the first password.
program_start "$program"
window "$first_form" >/dev/null
until_true "the line about the first Supervisor" drawn "$first_form" 10 236 240 14
first_start
shot main

# A register with its company settings, opened on a working date typed into
# its Security window, and a group, a cost centre and a department.
register_with_tables

# The asset: its code and description, the three lists, its cost.
asset_form_started "LATHE1" "Lathe"
# A new asset is acquired on the working date.
click "Adding an Asset" 183 184
holds "$working_date" || fail "the new asset's acquired date is \"$held\", not the working date $working_date"
shot asset-general
click "Adding an Asset" 112 18                     # the Book Values tab
enter_at "Adding an Asset" 190 40 "12000"
keys Tab
shot asset-book-values
click "Adding an Asset" 388 277                    # OK
gone "Adding an Asset"
shot asset-browse
click "$frame" 669 393                             # Close
inside "$frame" 480 393 gone

# The company report in the preview, dated with the working date.
click "$frame" 400 300
keys alt+r c
window "Report Preview" >/dev/null
shot report-preview
click "Report Preview" 58 23
gone "Report Preview"

# Tools > Backup: a backup directory that does not exist is told, and the
# window stays with the typed text to be corrected; corrected, the backup
# is made into it.
mkdir -p "$out/backups"
frame_id=$(window "$frame")
click "$frame" 400 300
keys alt+t b
backup=$(window "Backup")
shot backup
xdotool mousemove --window "$backup" 227 26 click 1
enter "$out/backups/missing"
keys Return
until_true "the missing backup directory to be told" box_shows "$frame_id" "$backup"
box=$(box_over "$frame_id" "$backup")
shot backup-missing-directory
xdotool mousemove --window "$box" 20 20 click 1 key Return
until_true "the message about the missing directory to close" sh -c "! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx $box"
xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx "$backup" || fail "the backup window closed after the missing directory"
xdotool mousemove --window "$backup" 227 26 click 1
holds "$out/backups/missing" || fail "the backup window holds \"$held\", not the directory typed"
enter "$out/backups"
keys Return
# The date is recorded once the archive is written and read back, after
# its progress window has gone; the outcome is told then.
until_true "the backup date to be recorded" sh -c "grep -qis '^lastbackup=.' '$out/data/tarvel/gardix.ini'"
ls "$out/backups" | grep -q '^tarvel-backup-.*\.tar$' || fail "no backup archive in $out/backups"
until_true "the backup's outcome" box_shows "$frame_id" "$backup"
box=$(box_over "$frame_id" "$backup")
shot backup-written
xdotool mousemove --window "$box" 20 20 click 1 key Return
until_true "the backup's outcome to close" sh -c "! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx $box"

# End the program from its menu; answer what it asks on the way out.
click "TARVEL - WALK" 400 300
keys alt+f x
answer_until_ended "$(window "TARVEL - WALK")" closing
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb walk: $step steps, pictures in $out/shots"
