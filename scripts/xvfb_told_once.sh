# Each message is told once, in the real program under a window manager:
# sourced by scripts/xvfb_dialogs.sh after its own steps (the program runs,
# Main has the keyboard, the Supervisor "super" has the password
# "Walk#2026x").
#
#   told_once   # the three checks below, in this order; ends the program
#
# 1. A refused entry: text the tax rate cannot hold, left with Tab, gives
#    exactly one message box; after OK the form has the keyboard back and
#    the refused text is selected, so what is typed next replaces it.
# 2. The user list's debug stops (/debuggardix): three users give exactly
#    three stops and then the list; covering the window and uncovering it
#    gives none (a stop answered is never asked again by a repaint or by
#    the keyboard coming back from its box).
# 3. A damaged security store: one file-error box, then "Halt", status 1.
# 4. A store no page of which opens under the station's owner passwords (as
#    one made under other owner passwords): one "Owner Passwords" box,
#    status 1.

# Overwrites every table of the security store after its first 16 bytes,
# up to byte $1 (0: to its end), its size kept.
overwrite_store() {
    local table size end
    for table in "$out/data/tarvel/DsGd2.Tps" "$out/data/tarvel/DsGd2.Tps~"*; do
        case "$table" in *.lck) continue ;; esac
        size=$(stat -c %s "$table")
        end=$size
        [ "$1" -gt 0 ] && [ "$1" -lt "$size" ] && end=$1
        [ "$end" -gt 16 ] || continue
        head -c $((end - 16)) /dev/zero | tr '\0' 'x' | dd of="$table" bs=16 seek=1 conv=notrunc status=none
    done
}

# The windows (mapped or not yet) whose title is exactly $1.
titled() { xdotool search --name "$(title_pattern "$1")" 2>/dev/null || true; }
shown_titled() { xdotool search --onlyvisible --name "$(title_pattern "$1")" 2>/dev/null || true; }
shown_count_is() { [ "$(shown_titled "$1" | grep -c .)" -eq "$2" ]; }
keyboard_with() { [ "$(xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | sed -n 's/.*window id # //p')" = "$(printf '0x%x' "$1")" ]; }
not_titled() { ! titled "$1" | grep -qx "$2"; }

# Starts the program with the switches given, as program_start does.
program_start_with() {
    program_run "$program" "$@"
}

# Ends the program from Main's File menu (Main titled $1), with status 0.
program_quit() {
    click "$1" 400 300
    keys alt+f x
    answer_until_ended "$(window "$1")" "quit-$step"
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# The entry at x,y of the window $1 gets $4 and is left with Tab: one box,
# titled as the window, says why; after OK the window has the keyboard and
# typing $5 replaces the refused text in the entry.
refused_once() {
    local title=$1 x=$2 y=$3 bad=$4 good=$5 form box
    form=$(window "$title")
    enter_at "$title" "$x" "$y" "$bad"
    keys Tab
    until_true "the refusal of \"$bad\"" shown_count_is "$title" 2
    box=$(shown_titled "$title" | grep -vx "$form" | head -1)
    until_true "the refusal's box with the keyboard" keyboard_with "$box"
    shot "refused-$bad"
    keys Return
    until_true "the refusal's box to close" not_titled "$title" "$box"
    settle
    [ "$(titled "$title" | grep -c .)" -eq 1 ] || fail "the refusal of \"$bad\" was told a second time"
    until_true "the form with the keyboard after the refusal" keyboard_with "$form"
    type_text "$good"
    holds "$good" || fail "after the refusal of \"$bad\" the entry holds \"$held\", not the \"$good\" typed over it"
    [ "$(titled "$title" | grep -c .)" -eq 1 ] || fail "the refusal of \"$bad\" was told a second time"
}

# Answers every stop box with Ignore until the program has none up, and
# sets $stops to how many it answered. The program is settled before each
# look, so a stop it was about to show exists by then (mapped or not).
answer_stops() {
    local id
    stops=0
    while :; do
        settle
        id=$(titled Stop | head -1)
        [ -z "$id" ] && return 0
        until_true "the stop box to show" sh -c "xdotool search --onlyvisible --name '^Stop\$' | grep -qx $id"
        xdotool mousemove --window "$id" 20 20 click 1 key Return
        until_true "the stop box to close" not_titled Stop "$id"
        stops=$((stops + 1))
        [ "$stops" -le 12 ] || fail "the stops never end ($stops answered)"
    done
}

told_once() {
    # Main's title names the register the walk before left open, if any.
    local main=${frame:-TARVEL}
    # 1. A refused tax rate, on a new register's company settings.
    click "$main" 400 300
    keys alt+f c
    enter_at "Create an Asset Register" 210 22 "ONCE"
    keys Return
    click "Set Default Date" 112 55
    local settings="Company Settings Will Be Added"
    enter_at "$settings" 260 43 "Told Once Ltd"
    enter_at "$settings" 195 70 "28/02/2027"
    keys Tab
    click "$settings" 193 18
    refused_once "$settings" 278 187 "abc" "28"
    keys Tab
    click "$settings" 257 235
    gone "$settings"

    # Two more users, then the program ends.
    local browse="Browse Users - TARVEL | MAIN" user="Update Users - TARVEL | MAIN" first last login
    click "$main" 400 300
    keys alt+s o
    for each in "Bob Brown bob" "Carl Clark carl"; do
        read -r first last login <<<"$each"
        click "$browse" 45 269                      # Insert
        click "$user" 178 43
        enter "$first"; keys Tab; enter "$last"; keys Tab; enter "$login"
        keys Return
        gone "$user"
    done
    click "$browse" 332 269                         # Close
    gone "$browse"
    program_quit "$main"

    # 2. The user list with its debug stops: one per user, then the list.
    program_start_with /debuggardix
    click "User Login" 150 30
    enter "super"; keys Tab; type_text "Walk#2026x"; keys Return
    gone "User Login"
    click "TARVEL" 400 300
    keys alt+s o
    local list
    list=$(window "$browse")
    answer_stops
    [ "$stops" -eq 3 ] || fail "the user list showed $stops debug stops for its 3 users"
    until_true "the user list with the keyboard after its stops" keyboard_with "$list"
    shot user-list-after-stops
    # Covered by a window that takes no keyboard, then uncovered: a repaint.
    xmessage -xrm '*input: false' -geometry 560x300+340+270 "covering the user list" 2>>"$out/xmessage.log" &
    local cover=$!
    until_true "the cover to show" sh -c "xdotool search --onlyvisible --class xmessage | grep -q ."
    shot user-list-covered
    keyboard_with "$list" || fail "the cover took the keyboard from the user list"
    kill "$cover"
    wait "$cover" 2>/dev/null || true
    until_true "the cover to go" sh -c "! xdotool search --onlyvisible --class xmessage | grep -q ."
    answer_stops
    [ "$stops" -eq 0 ] || fail "covering and uncovering the user list showed $stops debug stops"
    click "$browse" 332 269
    gone "$browse"
    program_quit "TARVEL"

    # 3. A damaged security store: the first page of every table overwritten
    # after its first 16 bytes (the other pages still pass under the key).
    overwrite_store 4096
    program_start "$program"
    answer_until_ended "" damaged-store-box
    [ "$titles" = $'Security\nHalt\n' ] || fail "a damaged store showed the boxes: $(echo $titles), not one \"Security\" then \"Halt\""
    [ "$status" -eq 1 ] || fail "a damaged store ended the program with status $status, not 1"

    # 4. Every table overwritten whole after its first 16 bytes, its size
    # kept: nothing opens under this station's owner passwords.
    overwrite_store 0
    program_start "$program"
    answer_until_ended "" owner-passwords-box
    [ "$titles" = $'Owner Passwords\n' ] || fail "a store of other owner passwords showed the boxes: $(echo $titles), not one \"Owner Passwords\""
    [ "$status" -eq 1 ] || fail "a store of other owner passwords ended the program with status $status, not 1"
}
