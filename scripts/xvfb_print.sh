#!/usr/bin/env bash
# A report printed to a PDF file in the real program under a virtual X
# display with a window manager (openbox), typed and clicked as a user does.
#
# Reports > Company Information, its preview's File > Print, the print
# dialog's output file typed in: the PDF is there, whole, as a reader sees
# it (pdfinfo, pdftotext). Printed again to a named pipe, the program says
# it could not print, naming the pipe, and keeps answering: nothing waits
# on the pipe, nothing is written to it. Printed once more with the name the
# dialog offers (the report's title, in the home directory), the PDF is
# there under that name.
#
#   scripts/xvfb_print.sh PROGRAM OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import, openbox and poppler-utils (pdfinfo, pdftotext).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb print" openbox xdotool xclip xprop xdpyinfo import pdfinfo pdftotext
session_start "$2" openbox
# The program's own home directory, where the print dialog offers files.
export HOME="$out/home"
mkdir -p "$HOME"
program_start "$program"
first_start
register_with_tables
mkdir -p "$out/print"
pdf="$out/print/company.pdf"
pipe="$out/print/pipe.pdf"
mkfifo "$pipe"

# The report's preview, then its File > Print: the print dialog, once it
# has the keyboard (placed by the window manager, clicks land on it). A
# dialog the window manager left without the keyboard is asked to take it.
preview_printed() {
    click "$frame" 600 400
    keys alt+r c
    click "Report Preview" 300 200
    keys alt+f p
    dialog=$(window "Print")
    until_true "the print dialog with the keyboard" with_keyboard "$dialog"
    settle
}
with_keyboard() { has_focus "$1" || { xdotool windowactivate "$1" 2>/dev/null || true; false; }; }

# The file typed into the dialog's Output file; Return prints.
preview_printed
enter_at "Print" 190 119 "$pdf"
shot print-dialog
keys Return
gone "Print"
until_true "the PDF at $pdf" test -s "$pdf"
settle
info=$(pdfinfo "$pdf") || fail "pdfinfo cannot read $pdf"
grep -qx "Title: *Company Information Report" <<<"$info" || fail "the PDF's title: $(grep Title <<<"$info")"
grep -qx "Pages: *1" <<<"$info" || fail "the PDF's pages: $(grep Pages <<<"$info")"
pdftotext -layout "$pdf" - | grep -q "Walk Trading Ltd" || fail "the PDF does not show the company's name"
[ "$(ls -A "$out/print" | sort | tr '\n' ' ')" = "company.pdf pipe.pdf " ] || fail "beside the PDF: $(ls -A "$out/print")"

# Again, to the named pipe: refused in the dialog (its box, "... is a named
# pipe, not a file", in the picture pipe-refused) before anything opens it;
# the dialog stays for another name, and Cancel leaves the report
# unprinted. The program answers on throughout.
preview_printed
enter_at "Print" 190 119 "$pipe"
keys Return
main=$(window "$frame")
until_true "the print dialog's answer" box_shows "$main" "$dialog"
box=$(box_over "$main" "$dialog")
shot pipe-refused
[ "$(xdotool getwindowname "$box")" = Print ] || fail "a box \"$(xdotool getwindowname "$box")\" over the dialog"
xdotool mousemove --window "$box" 20 20 click 1 key Return
until_true "the refusal to close" sh -c "! xdotool search --onlyvisible --class tarvel 2>/dev/null | grep -qx $box"
window "Print" >/dev/null
[ -p "$pipe" ] || fail "the pipe is gone"
click "Print" 287 159                              # Cancel
gone "Print"
shot unprinted

# Once more, with the name the dialog offers: Return prints it there.
offered="$HOME/Company Information Report.pdf"
preview_printed
click "Print" 190 119
holds "$offered" || fail "the print dialog offers \"$held\", not \"$offered\""
keys Return
gone "Print"
until_true "the PDF at $offered" test -s "$offered"
settle
pdftotext -layout "$offered" - | grep -q "Walk Trading Ltd" || fail "the offered PDF does not show the company's name"

# End the program from its menu; answer what it asks on the way out.
click "$frame" 780 450
keys alt+f x
answer_until_ended "$(window "$frame")" closing
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb print: the report's PDF was written whole and reads back; a named pipe as the output was refused in the dialog; the name the dialog offers prints; pictures in $out/shots"
