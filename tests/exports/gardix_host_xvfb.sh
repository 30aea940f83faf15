#!/bin/bash
# The plain C host (gardix_host.c) calls ds_login on a virtual display: the
# library opens its login window there, a user types the Supervisor's login
# and password, and the host gets the area's number back. Skipped (77)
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
