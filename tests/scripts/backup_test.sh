#!/usr/bin/env bash
# The backup script: a backup that reads back records today's date in
# gardix.ini and keeps its other settings; refused backups write nothing
# (a planted link, a station with a register open); the running copies'
# entries are left out of the archive; a restore swaps the archive in and
# keeps the data directory it replaces, refuses a crafted archive (links,
# devices, set-id members, absolute names) leaving nothing behind, and
# takes neither the archive's owners nor its modes, and refuses while a
# station runs the program, naming it. A planted
# name with newlines and option-like lines brings nothing from outside the
# data directory into the archive or back through a restore; a failing tar
# leaves no partial archive.
set -euo pipefail
script=$1
work=$(mktemp -d)
holder=""
trap '[ -z "$holder" ] || kill -KILL "$holder" 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "backup test: $*" >&2; exit 1; }

data=$work/data; backups=$work/backups
mkdir -p "$data/REG1" "$backups"
echo register >"$data/REG1/AssetMaster"
printf '[setup]\r\nBuildRequired=1\r\nlastbackup=01/01/2020\r\n[other]\r\nx=1\r\n' >"$data/GARDIX.INI"

bash "$script" "$backups" "$data" >/dev/null
archive=$(ls "$backups"/tarvel-backup-*.tar.gz)
tar -tzf "$archive" | grep -q './REG1/AssetMaster' || fail "the register is not in the archive"
[ -z "$(ls -A "$backups" | grep -v '^tarvel-backup-')" ] || fail "a partial archive was left"
[ ! -e "$data/gardix.ini" ] || fail "a second gardix.ini was made beside GARDIX.INI"
grep -q "^lastbackup=$(date +%d/%m/%Y)\$" "$data/GARDIX.INI" || fail "lastbackup is not today"
grep -q '^BuildRequired=1' "$data/GARDIX.INI" || fail "BuildRequired was lost"
grep -q '^x=1' "$data/GARDIX.INI" || fail "another section was lost"
[ "$(grep -c lastbackup "$data/GARDIX.INI")" = 1 ] || fail "lastbackup written twice"

# No gardix.ini yet: one is made with the section; a second backup made in
# the same second keeps the first.
fresh=$work/fresh; mkdir -p "$fresh"; echo a >"$fresh/file"
bash "$script" "$backups" "$fresh" >/dev/null
bash "$script" "$backups" "$fresh" >/dev/null
[ "$(ls "$backups" | wc -l)" = 3 ] || fail "a backup replaced an earlier one"
grep -q '^\[setup\]' "$fresh/gardix.ini" && grep -q '^lastbackup=' "$fresh/gardix.ini" || fail "no gardix.ini made"

# Refused: no data directory, a backup directory inside the data directory.
before=$(ls "$backups" | wc -l)
! bash "$script" "$backups" "$work/missing" 2>/dev/null || fail "a missing data directory was accepted"
mkdir "$data/inside"
! bash "$script" "$data/inside" "$data" 2>/dev/null || fail "a backup inside the data directory was accepted"
[ "$(ls "$backups" | wc -l)" = "$before" ] && [ -z "$(ls -A "$data/inside")" ] || fail "a refused backup wrote something"
rmdir "$data/inside"

# A planted name holding newlines and option-like lines: archived as the
# one name it is; nothing from outside the data directory reaches the
# archive, nor the share through a restore of it.
echo OUTSIDE-SECRET >"$work/secret"
tricked=$work/tricked; mkdir -p "$tricked/REG1"; echo register >"$tricked/REG1/AssetMaster"
planted_name=$'REG1\n--directory=..\nsecret\n--directory=tricked'
: >"$tricked/$planted_name"
: >"$tricked/--directory=.."
tricks=$work/tricks; mkdir -p "$tricks"
bash "$script" "$tricks" "$tricked" >/dev/null || fail "a data directory with odd names was not backed up"
tricked_archive=$(ls "$tricks"/tarvel-backup-*.tar.gz)
! tar -xzOf "$tricked_archive" | grep OUTSIDE-SECRET >/dev/null || fail "a file from outside the data directory was archived"
tar -tzf "$tricked_archive" | grep -x '\./REG1\\n--directory=\.\.\\nsecret\\n--directory=tricked' >/dev/null ||
    fail "the planted name was not archived as one name"
! tar -tzf "$tricked_archive" | grep -x '\(\./\)\?secret' >/dev/null || fail "a name from the planted one was archived"
bash "$script" --restore "$tricked_archive" "$work/untricked" >/dev/null || fail "the archive with odd names was not restored"
! grep -rq OUTSIDE-SECRET "$work/untricked" || fail "a restore put a file from outside into the data directory"
[ -f "$work/untricked/$planted_name" ] && [ -f "$work/untricked/--directory=.." ] || fail "the odd names were not restored"

# tar failing halfway: the script fails with tar's failure, not its own,
# and leaves no partial archive.
mkdir -p "$work/bin" "$work/failing"
printf '#!/bin/sh\nfor a; do case $a in *.tarvel-backup-*) echo half >"$a" ;; esac; done\necho "tar: failed" >&2\nexit 2\n' >"$work/bin/tar"
chmod +x "$work/bin/tar"
failed=$(PATH="$work/bin:$PATH" bash "$script" "$work/failing" "$fresh" 2>&1) && fail "a failed tar made a backup"
! echo "$failed" | grep -q 'unbound variable' || fail "the script's clean-up failed: $failed"
[ -z "$(ls -A "$work/failing")" ] || fail "a failed backup left a partial archive: $(ls -A "$work/failing")"

# Restore: the archive comes back, the replaced directory is kept.
echo changed >"$data/REG1/AssetMaster"
bash "$script" --restore "$archive" "$data" >/dev/null
[ "$(cat "$data/REG1/AssetMaster")" = register ] || fail "the restore did not bring the register back"
kept=$(ls -d "$data".before-restore-*)
[ "$(cat "$kept/REG1/AssetMaster")" = changed ] || fail "the replaced data directory was not kept"
! bash "$script" --restore "$work/none.tar.gz" "$data" 2>/dev/null || fail "a missing archive was accepted"

# A link planted in the data directory (gardix.ini pointing elsewhere, or a
# register file): refused, the link's target untouched, no archive.
echo precious >"$work/target"
planted=$work/planted; mkdir -p "$planted/REG1"; echo x >"$planted/REG1/AssetMaster"
ln -s "$work/target" "$planted/gardix.ini"
before=$(ls "$backups" | wc -l)
! bash "$script" "$backups" "$planted" 2>/dev/null || fail "a data directory holding a link was backed up"
[ "$(cat "$work/target")" = precious ] || fail "the backup wrote through a planted link"
[ "$(ls "$backups" | wc -l)" = "$before" ] || fail "a refused backup left an archive"
rm "$planted/gardix.ini"; ln -s "$work/target" "$planted/REG1/ASS_MAST.DAT"
! bash "$script" "$backups" "$planted" 2>/dev/null || fail "a register file that is a link was backed up"
rm "$planted/REG1/ASS_MAST.DAT"

# A station with a register open: refused, naming it. An entry counts
# while its copy holds its lock, as the program holds it (an open file
# description lock on the entry's first byte), whichever machine wrote it;
# an entry nobody holds belongs to a copy that ended, here or on another
# machine, by a signal or a crash included, and stops nothing.
mkdir -p "$planted/DsGd2.Run"
entry=$planted/DsGd2.Run/otherstation-4242.usr
# Holds the lock of the entry given until killed (it replaces the shell it
# runs in); says "held" once it does.
hold_entry() {
    exec perl -MFcntl -MConfig -e '
        use strict;
        sysopen(my $fh, $ARGV[0], O_RDWR) or die "open: $!";
        my $F_OFD_SETLK = 37;   # Linux
        my $pad = $Config{alignbytes} >= 8 ? "x4" : "";
        fcntl($fh, $F_OFD_SETLK, pack("s s $pad q q l $pad", F_WRLCK, 0, 0, 1, 0)) or die "lock: $!";
        $| = 1;
        print "held\n";
        sleep 3600 while 1;' "$1"
}
refused_naming() {
    local refusal
    refusal=$(bash "$script" "$backups" "$planted" 2>&1 >/dev/null) && fail "a backup was made while $1 was in use"
    echo "$refusal" | grep -qF "First Clerk at station otherstation ($1)" ||
        fail "the refusal does not name the station with $1: $refusal"
}
printf 'First Clerk\nREG1\n' >"$entry"
coproc HOLDER { hold_entry "$entry"; }
holder=$HOLDER_PID
read -r said <&"${HOLDER[0]}" && [ "$said" = held ] || fail "the entry's lock was not taken"
refused_naming REG1
# One opening another register while REG1 is open: both are named.
printf 'First Clerk\nREG1\nREG2\n' >"$entry"
refused_naming REG1
refused_naming REG2
# The station ends by a signal: its entry stays, held by nobody.
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
holder=""
written=$(bash "$script" "$backups" "$planted") || fail "the entry of another machine's ended station refused the backup"
rm "$entry"
# Nor does an entry of this machine whose process number is in use by
# another process that holds no entry.
printf 'Gone\nREG1\n' >"$planted/DsGd2.Run/$(hostname | tr './\\' '___')-$$.usr"
written=$(bash "$script" "$backups" "$planted") || fail "an unheld entry of a running process number refused the backup"
# The running copies' entries describe processes, not data: their
# directory is archived, empty.
listing=$(tar -tzf "${written##*Backup written to }")
echo "$listing" | grep -qx './DsGd2.Run/' || fail "the entries' directory is not archived: $listing"
! echo "$listing" | grep -q 'DsGd2.Run/.' || fail "a running copy's entry was archived: $listing"

# Crafted archives: refused before anything is unpacked or moved.
crafted=$work/crafted; mkdir -p "$crafted/REG1"; echo x >"$crafted/REG1/AssetMaster"
ln -s /etc/passwd "$crafted/REG1/link"
tar -C "$crafted" -czf "$work/link.tar.gz" .
rm "$crafted/REG1/link"; mkfifo "$crafted/REG1/fifo"
tar -C "$crafted" -czf "$work/fifo.tar.gz" .
rm "$crafted/REG1/fifo"; echo s >"$crafted/REG1/setid"; chmod 4755 "$crafted/REG1/setid"
tar -C "$crafted" -czf "$work/setid.tar.gz" .
rm "$crafted/REG1/setid"
tar -cPzf "$work/absolute.tar.gz" "$crafted/REG1/AssetMaster" 2>/dev/null
echo "the data" >"$data/REG1/marker"
for bad in link fifo setid absolute; do
    ! bash "$script" --restore "$work/$bad.tar.gz" "$data" 2>/dev/null || fail "the $bad archive was restored"
    [ "$(cat "$data/REG1/marker")" = "the data" ] || fail "the $bad archive changed the data directory"
done
[ -z "$(ls -A "$work" | grep '^\.tarvel-restore')" ] || fail "a refused restore left its staging directory"

# A restore while a station runs the program, logged in or with a register
# open: refused naming each, the data directory as it was, nothing staged
# or kept aside. Once the station has ended, the restore goes on.
mkdir -p "$data/DsGd2.Run"
printf 'First Clerk\r\n' >"$data/DsGd2.Run/loggedin-4243.usr"
coproc HOLDER { hold_entry "$data/DsGd2.Run/loggedin-4243.usr"; }
holder=$HOLDER_PID
read -r said <&"${HOLDER[0]}" && [ "$said" = held ] || fail "the entry's lock was not taken"
kept_before=$(ls -d "$data".before-restore-* | wc -l)
refusal=$(bash "$script" --restore "$archive" "$data" 2>&1 >/dev/null) && fail "a restore went on beside a running station"
echo "$refusal" | grep -qxF "  First Clerk at station loggedin" || fail "the refusal does not name the station: $refusal"
printf 'First Clerk\nREG1\n' >"$data/DsGd2.Run/loggedin-4243.usr"
refusal=$(bash "$script" --restore "$archive" "$data" 2>&1 >/dev/null) && fail "a restore went on beside an open register"
echo "$refusal" | grep -qF "First Clerk at station loggedin (REG1)" || fail "the refusal does not name the register: $refusal"
[ "$(cat "$data/REG1/marker")" = "the data" ] || fail "a refused restore changed the data directory"
[ "$(ls -d "$data".before-restore-* | wc -l)" = "$kept_before" ] || fail "a refused restore moved the data directory"
[ -z "$(ls -A "$work" | grep '^\.tarvel-restore')" ] || fail "a refused restore left its staging directory"
kill -KILL "$holder"
wait "$holder" 2>/dev/null || true
holder=""
bash "$script" --restore "$archive" "$data" >/dev/null || fail "the restore was refused once the station had ended"
[ ! -e "$data/REG1/marker" ] || fail "the restore did not swap the archive in"

# Neither the archive's owners nor its modes: the program's own modes.
tar -C "$crafted" --owner=1234 --group=1234 --mode=0777 -cf "$work/modes.tar" .
restored=$work/restored
bash "$script" --restore "$work/modes.tar" "$restored" >/dev/null || fail "a plain .tar archive was not restored"
[ "$(stat -c %a "$restored/REG1/AssetMaster")" = 660 ] || fail "the archive's mode was taken"
[ "$(stat -c %u "$restored/REG1/AssetMaster")" = "$(id -u)" ] || fail "the archive's owner was taken"
[ "$(stat -c %a "$restored/REG1")" = 770 ] || fail "a directory's mode was taken from the archive"
echo "backup test passed"
