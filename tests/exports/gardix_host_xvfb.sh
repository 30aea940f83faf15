#!/bin/bash
# The plain C host (gardix_host.c) calls ds_login on a virtual display: the
# library opens its login window there, a user types the Supervisor's login
# and password, and the host gets the area's number back. Then, on a damaged
# store, the file error is told and the host gets the failure result back:
# the security code's end of its run never ends the host. Skipped (77)
# where there is no Xvfb.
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

# The store damaged (every table overwritten after its first 16 bytes, its
# size kept): the file error and the halt are told, and ds_login returns 0
# to the host, which goes on to print it.
for table in "$out/store"/DsGd2.Tps*; do
    case "$table" in *.lck) continue ;; esac
    size=$(stat -c %s "$table")
    [ "$size" -gt 16 ] || continue
    head -c $((size - 16)) /dev/zero | tr '\0' 'x' | dd of="$table" bs=16 seek=1 conv=notrunc status=none
done
"$host" "$library" "$out/store" "$area" window >"$out/host-damaged.log" 2>&1 &
pid=$!
# The host's boxes carry the host's window class, so they are found by title.
for box in Security Halt; do
    click "$box" 20 20
    shot "damaged-store-$box"
    keys Return
    gone "$box"
done
program_ended "the damaged store's boxes"
cat "$out/host-damaged.log"
grep -q '^logged in 0 level 0$' "$out/host-damaged.log" || fail "a damaged store ended the host instead of answering the failure result"
[ "$status" = 1 ] || fail "the host ended with status $status on a damaged store, not its own 1"
