#!/usr/bin/env bash
# The backup script: a backup that reads back records today's date in
# gardix.ini and keeps its other settings; refused backups write nothing;
# a restore swaps the archive in and keeps the data directory it replaces.
set -euo pipefail
script=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

# Restore: the archive comes back, the replaced directory is kept.
echo changed >"$data/REG1/AssetMaster"
bash "$script" --restore "$archive" "$data" >/dev/null
[ "$(cat "$data/REG1/AssetMaster")" = register ] || fail "the restore did not bring the register back"
kept=$(ls -d "$data".before-restore-*)
[ "$(cat "$kept/REG1/AssetMaster")" = changed ] || fail "the replaced data directory was not kept"
! bash "$script" --restore "$work/none.tar.gz" "$data" 2>/dev/null || fail "a missing archive was accepted"
echo "backup test passed"
