#!/usr/bin/env bash
# A login that waits for another station's backup says so: the real program
# under a virtual X display with a window manager (openbox).
#
# Another station's backup (played here by a small holder: the backup's
# mark on each security file's lock file, SQLite's shared lock on each
# security file, and the backup's entry naming "Anna Smith" on station
# FRONTDESK) holds the security store while the Supervisor logs in. Once the
# wait has lasted a second the notice "Waiting for a Backup" comes up over
# the login window, in front with the keyboard; the login goes on by itself
# when the holder lets go, and the notice comes down. At the second login
# the notice's Cancel gives the login itself up: no box, nobody logged in,
# the login window as typed; its OK once the holder has let go logs in.
#
#   scripts/xvfb_backup_wait.sh PROGRAM OUTPUT-DIRECTORY
#
# Exits 77 (skipped) when there is no Xvfb; needs python3, xdotool, xclip,
# x11-utils, ImageMagick's import and openbox (scripts/setup.sh installs them).
set -euo pipefail
program=$(realpath "$1")
source "$(dirname "$0")/xvfb_session.sh"
session_needs "xvfb backup wait" python3 openbox xdotool xclip xprop xdpyinfo import
session_start "$2" openbox
program_start "$program"
first_start

# Holds the security store as a backup does until it is killed; says
# "held" in $out/holder.log once it holds every file.
hold_store() {
    python3 - "$out/data/tarvel" >"$out/holder.log" 2>&1 <<'EOF' &
import fcntl, glob, os, struct, sys, time
store = sys.argv[1]
backup_byte = (1 << 62) + (1 << 32)   # the backup's mark on a lock file
shared_first, shared_size = (1 << 30) + 2, 510   # SQLite's shared lock range
kept = []
def ofd(fd, kind, start):
    fcntl.fcntl(fd, fcntl.F_OFD_SETLK, struct.pack("hhqqi", kind, os.SEEK_SET, start, 1, 0))
for lock in sorted(glob.glob(os.path.join(store, "DsGd2.Tps*.lck"))):
    database = lock[:-len(".lck")]
    mark = os.open(lock, os.O_RDONLY)
    ofd(mark, fcntl.F_RDLCK, backup_byte)
    held = os.open(database, os.O_RDONLY)
    fcntl.lockf(held, fcntl.LOCK_SH | fcntl.LOCK_NB, shared_size, shared_first)
    kept += [mark, held]
entry = os.path.join(store, "DsGd2.Run", "FRONTDESK-4242.backup")
os.makedirs(os.path.dirname(entry), exist_ok=True)
with open(entry, "w") as f:
    f.write("Anna Smith\nFRONTDESK\n")
alive = os.open(entry, os.O_RDWR)
ofd(alive, fcntl.F_WRLCK, 0)
print("held", len(kept) // 2, flush=True)
while True:
    time.sleep(60)
EOF
    holder=$!
    until_true "the store to be held" grep -q held "$out/holder.log"
}
let_go() {
    kill "$holder"
    wait "$holder" 2>/dev/null || true
    rm -f "$out/data/tarvel/DsGd2.Run/FRONTDESK-4242.backup"
}
# Logs "super" in at the login window while the store is held.
login_while_held() {
    program_start "$program"
    login=$(window "User Login")
    hold_store
    click "User Login" 150 24
    enter "super"
    keys Tab
    type_text "Walk#2026x"
    keys Return
    notice=$(window "Waiting for a Backup")
    until_true "the notice above the login window" above "$notice" "$login"
    until_true "the notice with the keyboard" has_focus "$notice"
}
quit() {
    click "TARVEL" 400 300
    keys alt+f x
    answer_until_ended "$(window "TARVEL")" "quit-$step"
}

# The end of the first run: the next start asks for a login.
quit

# 1. The wait is told, and the login goes on by itself after the backup.
login_while_held
shot notice
let_go
gone "Waiting for a Backup"
window "TARVEL" >/dev/null
shot main-after-the-backup
quit

# 2. The wait given up: the login does not happen. No box answers it, Main
# does not open, and the window keeps what was typed; its OK, once the
# backup has let go, logs in.
login_while_held
xdotool mousemove --window "$notice" 20 20 click 1
keys alt+c
gone "Waiting for a Backup"
settle
box_shows "$login" && fail "a box after the Cancel: $(xdotool getwindowname "$(other_window "$login")")"
xdotool search --onlyvisible --name "$(title_pattern TARVEL)" >/dev/null 2>&1 && fail "Main opened after the Cancel"
shot login-after-cancel
click "User Login" 150 24
holds "super" || fail "the login entry holds \"$held\" after the Cancel, not what was typed"
let_go
keys Return
gone "User Login"
window "TARVEL" >/dev/null
quit

echo "xvfb backup wait: the notice came up over the login window and went with the wait; pictures in $out/shots"
