# Steps of the dialogs walk (scripts/xvfb_dialogs.sh sources this file and
# runs them after its own steps), in the asset form under the window
# manager: help answers for the field asked about, and the variable
# write-off's total follows its rows however the edit of a rate ends.
# They need Main ($main) with the keyboard and no register open yet.

# A fingerprint of what the w by h area at x,y of the window titled $1
# shows ($4 by $5 at $2,$3): two areas showing the same text give the same.
area_print() {
    import -window "$(window "$1")" -crop "${4}x${5}+$2+$3" -depth 8 rgb:- 2>/dev/null | md5sum | cut -d' ' -f1
}
area_is() { [ "$(area_print "$1" "$2" "$3" "$4" "$5")" = "$6" ]; }
area_is_not() { ! area_is "$@"; }

# The tip window that shows next (no other untitled window before it)
# begins with $1: its text is read through its editor (Alt+E shows the
# text in a box that can be copied). Escape closes it unsaved, and the
# window $2 has the keyboard again. Its picture is named $3.
tip_says() {
    local expected=$1 back=$2 name=$3 tip text=
    until_true "the tip window" shows_untitled
    tip=$(untitled)
    until_true "the tip window with the keyboard" has_focus "$tip"
    shot "$name"
    keys alt+e
    window "Edit Help Tip..." >/dev/null
    for _ in $(seq $((patience / 3))); do
        xdotool key ctrl+a ctrl+c
        text=$(timeout 10 xclip -o -selection clipboard 2>/dev/null || true)
        case "$text" in "$expected"*) break ;; esac
        sleep 0.3
    done
    case "$text" in "$expected"*) ;; *) fail "the tip reads \"$text\", not \"$expected...\"" ;; esac
    keys Escape
    gone "Edit Help Tip..."
    until_true "the keyboard back after the tip" has_focus "$back"
}

# F1 on a field shows that field's tip, not its tab's; What's This?
# (Shift+F1) and then a click on a field shows the clicked field's tip, and
# the click does not reach the field; a click beside the fields shows the
# tab's tip, one beside the pages the window's.
help_on_fields() {
    local form
    form=$(window "Adding an Asset")
    click "Adding an Asset" 112 18                 # the Book Values tab
    click "Adding an Asset" 190 40                 # Cost
    keys F1
    tip_says "The book cost of the asset." "$form" asset-cost-f1
    click "Adding an Asset" 38 19                  # the General tab
    click "Adding an Asset" 175 40                 # the asset code: the keyboard stays there
    keys shift+F1
    xdotool mousemove --window "$form" 305 64 click 1   # Description
    tip_says "The asset's description" "$form" asset-description-whats-this
    holds "LATHE2" || fail "the asset code lost the keyboard to the What's This? click (it holds \"$held\")"
    # A click on no field: on a tab's page the tab answers, on the window's
    # background the window, each with a tip of this window (never that of
    # the lists' rows of tabs).
    click "Adding an Asset" 112 18                 # the Book Values tab
    keys shift+F1
    xdotool mousemove --window "$form" 60 245 click 1   # the page, below its fields
    tip_says "Click the tab to show its page" "$form" asset-page-whats-this
    keys shift+F1
    xdotool mousemove --window "$form" 40 280 click 1   # below the pages, beside the buttons
    tip_says "Press F1 on a field" "$form" asset-window-whats-this
}

# A rate typed into row $1 of the open schedule: a click on its Rate cell,
# its first digit opens the cell's editor, the rest is typed there.
rate_typed() {
    local title="Variable Write-off - (Book Value)"
    click "$title" "$rate_x" $((rate_y0 + $1 * rate_dy))
    keys "${2:0:1}"
    holds "${2:0:1}" || fail "the Rate cell of row $1 did not open for editing (it holds \"$held\")"
    enter "$2"
}

# Rates 50, 30 and 20, the first left with Enter, the second with a click on
# the next row, the third with Tab: the total changes after each; Enter
# does not press OK; the total shown at the end is the one the saved
# schedule opens with (100.00).
totals_follow_rows() {
    local title="Variable Write-off - (Book Value)" before
    rate_x=396 rate_y0=41 rate_dy=15
    local total_at="130 168 100 18"
    click "Adding an Asset" 112 18                 # the Book Values tab
    choose "Adding an Asset" 190 64 V              # the book method: "Variable write-off"
    click "Adding an Asset" 213 89                 # its "Depreciation Information"
    window "$title" >/dev/null
    enter_at "$title" 184 41 "3"                   # years
    keys Tab
    settle
    before=$(area_print "$title" $total_at)
    rate_typed 1 50
    keys Return
    until_true "the total after a rate left with Enter" area_is_not "$title" $total_at "$before"
    settle
    no_untitled || fail "Enter in a rate's cell pressed OK (a message box came)"
    before=$(area_print "$title" $total_at)
    rate_typed 2 30
    click "$title" "$rate_x" $((rate_y0 + 3 * rate_dy))
    until_true "the total after a rate left by a click on another row" area_is_not "$title" $total_at "$before"
    before=$(area_print "$title" $total_at)
    keys 2
    holds 2 || fail "the Rate cell of row 3 did not open for editing (it holds \"$held\")"
    enter 20
    keys Tab
    until_true "the total after a rate left with Tab" area_is_not "$title" $total_at "$before"
    shot write-off-rates
    before=$(area_print "$title" $total_at)
    click "$title" 343 371                         # OK: the total is 100
    gone "$title"
    click "Adding an Asset" 112 18                 # back to the Book Values tab
    click "Adding an Asset" 213 89
    window "$title" >/dev/null
    until_true "the saved schedule's total to be the one shown before OK" area_is "$title" $total_at "$before"
    click "$title" 412 371                         # Cancel
    gone "$title"
}

# The asset form of a new asset in the register, with these steps.
rows_and_help() {
    register_with_tables
    click "$frame" 600 400
    keys alt+e a
    inside "$frame" 480 393
    click "$frame" 480 393                         # Add
    enter_at "Adding an Asset" 175 40 "LATHE2"
    help_on_fields
    totals_follow_rows
    keys Escape                                    # Cancel the asset
    gone "Adding an Asset"
    click "$frame" 669 393                         # Close the browse
    inside "$frame" 480 393 gone
}
