#!/usr/bin/env bash
# An asset added and sold by the keyboard alone in the real program under a
# virtual X display with a window manager (openbox): after the set-up, no
# click. Main's menus by their letters, the asset form's lists by their
# first letters, a letter that names nothing never typed, Quantity left
# with Tab onto the Book Values page, Return for OK; the sale wizard's buttons and its picker's Select by their
# letters (never Main's menus of the same letters); the sale's row shows
# in its browse.
#
#   scripts/xvfb_keyboard_sale.sh PROGRAM OUTPUT-DIRECTORY
#
# The walk waits for states, never for time (scripts/xvfb_session.sh).
# Exits 77 (skipped) when there is no Xvfb; needs xdotool, xclip, x11-utils,
# ImageMagick's import and openbox (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb keyboard sale" openbox xdotool xclip xprop xdpyinfo import
session_start "$2" openbox
program_start "$program"
first_start
register_with_tables
main=$(window "$frame")
click "$frame" 600 400                             # the last click: Main has the keyboard
until_true "Main with the keyboard" has_focus "$main"

# Keys from here on, each handled before the next (settle).
press() {
    settle
    keys "$@"
}

# A new asset: Edit > Assets, Add; its code, its description, the only
# entry of each list by its first letter; Quantity left with Tab opens the
# Book Values page with the keyboard on the cost; Return is OK.
press alt+e a
press alt+a
window "Adding an Asset" >/dev/null
enter "LATHE1"
press Tab Tab
enter "Lathe"
press alt+z                                        # names nothing: never typed
holds "Lathe" || fail "Alt+Z reached the description: \"$held\""
press Tab p Tab h Tab w
press alt+q
enter "1"
press Tab
enter "12000"
shot asset-book-values
press Return
gone "Adding an Asset"
shot asset-added
press alt+o                                        # Close the browse

# Edit > Sell/Scrap, Add: the wizard; Next opens the picker, whose Select
# (Alt+S, also Main's Security menu) takes the asset.
press alt+e s
press alt+a
press alt+n
press alt+s
until_true "no menu of Main open" no_untitled "$main"
shot sale-asset
press alt+n                                        # the disposal page: Sell, one item, a price
press alt+s Tab
enter "1"
press Tab Tab Tab Tab
enter "5000"
shot sale-disposal
press alt+n
shot sale-summary
press alt+f                                        # Finish (Main's File menu is F too)
until_true "no menu of Main open" no_untitled "$main"
until_true "the sale's row in the browse" drawn "$frame" 22 115 60 10
shot sale-posted

# The sale opened from the browse by View (a picture of it), then closed
# by Return.
press alt+v
shot sale-view
press Return
press alt+o

# End the program from its menu; answer what it asks on the way out.
press alt+f x
answer_until_ended "$main" closing
[ "$status" -eq 0 ] || fail "the program ended with status $status"
echo "xvfb keyboard sale: an asset added and sold by the keyboard alone; pictures in $out/shots"
