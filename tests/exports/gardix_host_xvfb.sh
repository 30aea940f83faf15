#!/bin/bash
# The plain C host (gardix_host.c) calls ds_login on a virtual display: the
# library opens its login window there, a user types the Supervisor's login
# and password, and the host gets the area's number back. Then, on a store
# with a damaged table, and on one that does not open under the station's
# owner passwords, that is told (not that the application ends) and the host
# gets the failure result back: the security code's end of its run never
# ends the host. Skipped (77) where there is no Xvfb. Then a store
# directory that does not exist is told with its path, and the host goes on.
# Then the other members' windows, each on the display as the host calls
# it: a message, the password change typed as a user types it, the access
# editor (its X window id handed to the host's styling), the users running
# and the forced change, cancelled. Last, an
# upgrade entry's stop box: its Abort ends the call, never the host.
#
#   gardix_host_xvfb.sh HOST STORE-MAKER LIBRARY OUTPUT-DIRECTORY
set -euo pipefail
host=$1 maker=$2 library=$3
for tool in Xvfb xdotool xclip import openbox; do
    command -v "$tool" >/dev/null || { echo "no $tool: skipped"; exit 77; }
done
source "$(dirname "$0")/../../scripts/xvfb_session.sh"
session_start "$4" openbox
export TARVEL_WINDIR="$out/windir" XDG_DATA_HOME="$out/data"
area="TARVEL | Main"
mkdir -p "$out/store"
"$maker" make "$out/store" "$area" boss 'Secret#2026'

"$host" "$library" "$out/store" "$area" window >"$out/host.log" 2>&1 &
pid=$!
click "User Login" 150 20
enter "boss"
keys Tab
type_text 'Secret#2026'
shot login
keys Return
program_ended "the login"
cat "$out/host.log"
[ "$status" = 0 ] || fail "the host was not logged in (status $status)"
grep -q '^logged in -\?[1-9][0-9]* level 3$' "$out/host.log" || fail "the host did not get the area's number"

# A table of the store overwritten after its first 16 bytes (its size
# kept): no page of it opens under this station's owner passwords, while the
# store's other tables do, so the passwords are the site's and the table is
# damaged: told as a file that cannot be opened, then the request given up.
# Then the whole store: no page of it opens, as with a store made under
# other owner passwords, and that is told. Each time every box is told
# once, never that the application ends, and ds_login returns 0 to the
# host, which goes on to print it: the security code's end of its run never
# ends the host.
overwrite() {
    local table size
    for table; do
        case "$table" in *.lck) continue ;; esac
        size=$(stat -c %s "$table")
        [ "$size" -gt 16 ] || continue
        head -c $((size - 16)) /dev/zero | tr '\0' 'x' | dd of="$table" bs=16 seek=1 conv=notrunc status=none
    done
}
for damage in operators store; do
    case $damage in
    operators)
        overwrite "$out/store/DsGd2.Tps~ope"
        boxes=("File Access Error" "Request Given Up")
        ;;
    store)
        overwrite "$out/store"/DsGd2.Tps*
        boxes=("Owner Passwords")
        ;;
    esac
    "$host" "$library" "$out/store" "$area" window >"$out/host-$damage.log" 2>&1 &
    pid=$!
    # The host's boxes carry the host's window class, so they are found by
    # title: the expected ones in turn, never "Invalid File" (whose text says
    # the application ends) nor another box beside them.
    n=0
    for box in "${boxes[@]}"; do
        click "$box" 20 20
        shot "damaged-$damage-$((++n))"
        for other in "Owner Passwords" "File Access Error" "Invalid File" "Halt"; do
            [ "$other" = "$box" ] && continue
            xdotool search --onlyvisible --name "$(title_pattern "$other")" >/dev/null 2>&1 &&
                fail "$damage: a box titled $other beside $box"
        done
        keys Return
        gone "$box"
    done
    program_ended "the $damage damage's boxes"
    cat "$out/host-$damage.log"
    grep -q '^logged in 0 level 0$' "$out/host-$damage.log" ||
        fail "$damage: the damage ended the host instead of answering the failure result"
    [ "$status" = 1 ] || fail "$damage: the host ended with status $status, not its own 1"
done

# A store directory that does not exist: told once, with its path, in a box
# titled "Security" (never "Halt", never "Request Given Up"), and ds_login
# returns 0 to the host, which goes on. Nothing is made there.
"$host" "$library" "$out/no-such-store" "$area" window >"$out/host-missing.log" 2>&1 &
pid=$!
click "Security" 20 20
shot missing-store
for title in "Halt" "Request Given Up"; do
    xdotool search --onlyvisible --name "$(title_pattern "$title")" >/dev/null 2>&1 &&
        fail "a box titled $title beside the missing store's"
done
keys Return
gone "Security"
program_ended "the missing store's box"
cat "$out/host-missing.log"
grep -q '^logged in 0 level 0$' "$out/host-missing.log" || fail "the missing store ended the host"
[ "$status" = 1 ] || fail "the missing store: the host ended with status $status, not its own 1"
[ ! -e "$out/no-such-store" ] || fail "a directory was made for the missing store"

# The other windows, in the order the host calls them (it says which comes
# next); each styled through the host's call back. A store of their own:
# the one above was damaged on purpose.
mkdir -p "$out/windows-store"
"$maker" make "$out/windows-store" "$area" boss 'Secret#2026'
"$host" "$library" "$out/windows-store" "$area" windows 'Secret#2026' 'Ledger#2027x' >"$out/host-windows.log" 2>&1 &
pid=$!
click "Security" 20 20
shot message
keys Return
gone "Security"
click "Change User Password" 20 20
shot password-change
type_text 'Secret#2026'
keys Tab
type_text 'Ledger#2027x'
keys Tab
type_text 'Ledger#2027x'
keys Tab Return
gone "Change User Password"
click "Set User Access" 20 20
shot access-editor
# The styling's native id is the editor's X window: a host that is no Qt
# program finds the window by it.
editor=$(window "Set User Access")
until_true "the access editor's native id" grep -qx "native $editor" "$out/host-windows.log"
keys Escape
gone "Set User Access"
click "System Monitor Window" 20 20
shot monitor
keys Escape
gone "System Monitor Window"
click "Password Change Required" 20 20
shot forced-change
keys Return
click "Change User Password" 20 20
keys Escape
gone "Change User Password"
program_ended "the windows"
cat "$out/host-windows.log"
[ "$status" = 0 ] || fail "the windows' checks failed (status $status)"
grep -q '^done$' "$out/host-windows.log" || fail "the host did not reach its end"

# A structure history that does not open: the stop box says so, and Abort
# ends the host's call, after which the host goes on to its own end.
mkdir -p "$out/broken-history"
head -c 5000 /dev/zero | tr '\0' 'x' >"$out/broken-history/Upg.Tps~Upg2"
"$host" "$library" "$out/broken-history" upgrade-abort >"$out/host-abort.log" 2>&1 &
pid=$!
click "Stop" 20 20
shot stop-box
keys alt+a
gone "Stop"
program_ended "the stop box's Abort"
cat "$out/host-abort.log"
[ "$status" = 0 ] || fail "Abort ended the host (status $status)"
grep -q '^went on$' "$out/host-abort.log" || fail "the host did not go on after Abort"
