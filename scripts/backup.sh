#!/usr/bin/env bash
# Tarvel's Backup and Restore Module.
#
# Backup copies the whole data directory (the register list, the method
# lists, every register directory and the security store kept there) into
# one compressed archive in a backup directory, reads the archive back to
# check it, and only then records today's date as the last backup
# (gardix.ini [setup] lastbackup in the data directory, dd/mm/yyyy): the year
# end and the group-defaults reset go on only after a backup made today.
#
# Restore unpacks an archive beside the data directory and swaps it in; the
# present data directory is kept under a name ending in ".before-restore-"
# and the time, so a restore can be undone by hand.
#
#   scripts/backup.sh BACKUP-DIRECTORY [DATA-DIRECTORY]
#   scripts/backup.sh --restore ARCHIVE [DATA-DIRECTORY]
#
# Without DATA-DIRECTORY the one the program uses is taken: Tarvel.ini
# [tarvel] datadir in $TARVEL_WINDIR (default ~/.config/tarvel), else
# $XDG_DATA_HOME/tarvel (default ~/.local/share/tarvel). Run it while no
# station is running Tarvel.
set -euo pipefail

usage() {
    sed -n '15,16p' "$0" | sed 's/^# *//' >&2
    exit 2
}

# The value of KEY in SECTION of an INI file, names compared without case.
ini_value() {
    awk -v section="$2" -v key="$3" '
        BEGIN { section = tolower(section); key = tolower(key) }
        /^[ \t]*\[/ { inside = tolower($0) ~ "^[ \t]*\\[" section "\\]"; next }
        inside {
            eq = index($0, "=")
            if (eq == 0) next
            name = tolower(substr($0, 1, eq - 1)); gsub(/^[ \t]+|[ \t\r]+$/, "", name)
            if (name == key) { value = substr($0, eq + 1); gsub(/^[ \t]+|[ \t\r]+$/, "", value); print value; exit }
        }' "$1"
}

# The file NAME in DIRECTORY whatever the case of its letters, or DIRECTORY/NAME.
file_in() {
    local found
    found=$(find "$1" -maxdepth 1 -type f -iname "$2" -print -quit 2>/dev/null || true)
    echo "${found:-$1/$2}"
}

data_directory() {
    local windir=${TARVEL_WINDIR:-$HOME/.config/tarvel} ini dir=""
    ini=$(file_in "$windir" Tarvel.ini)
    [ -f "$ini" ] && dir=$(ini_value "$ini" tarvel datadir)
    echo "${dir:-${XDG_DATA_HOME:-$HOME/.local/share}/tarvel}"
}

# Sets KEY=VALUE in SECTION of an INI file, keeping every other line; the
# file is written whole under another name and renamed over the old one.
ini_set() {
    local file=$1 section=$2 key=$3 value=$4 tmp
    tmp=$(mktemp "$file.XXXXXX")
    awk -v section="$section" -v key="$key" -v value="$value" '
        BEGIN { lsection = tolower(section); lkey = tolower(key) }
        /^[ \t]*\[/ {
            if (inside && !done) { print key "=" value; done = 1 }
            inside = tolower($0) ~ "^[ \t]*\\[" lsection "\\]"
            print; next
        }
        inside && !done {
            eq = index($0, "=")
            name = tolower(substr($0, 1, eq - 1)); gsub(/^[ \t]+|[ \t\r]+$/, "", name)
            if (eq > 0 && name == lkey) { print key "=" value; done = 1; next }
        }
        { print }
        END {
            if (!done) {
                if (!inside) print "[" section "]"
                print key "=" value
            }
        }' "$file" >"$tmp"
    chmod --reference="$file" "$tmp" 2>/dev/null || true
    mv -f "$tmp" "$file"
}

backup() {
    local target=$1 data=$2 stamp archive partial gardix
    [ -d "$data" ] || { echo "backup: the data directory $data does not exist" >&2; exit 1; }
    [ -d "$target" ] || { echo "backup: the backup directory $target does not exist" >&2; exit 1; }
    data=$(realpath "$data"); target=$(realpath "$target")
    case "$target/" in "$data"/*)
        echo "backup: the backup directory must not lie inside the data directory" >&2; exit 1 ;;
    esac
    stamp=$(date +%Y%m%d-%H%M%S)
    archive="$target/tarvel-backup-$stamp.tar.gz"
    # A second backup within the same second never replaces the first.
    n=1
    while [ -e "$archive" ]; do n=$((n + 1)); archive="$target/tarvel-backup-$stamp-$n.tar.gz"; done
    partial=$(mktemp "$target/.tarvel-backup-$stamp.XXXXXX")
    trap 'rm -f "$partial"' EXIT
    tar -C "$data" -czf "$partial" .
    tar -tzf "$partial" >/dev/null
    sync "$partial" 2>/dev/null || sync
    mv "$partial" "$archive"
    trap - EXIT
    gardix=$(file_in "$data" gardix.ini)
    [ -f "$gardix" ] || : >"$gardix"
    ini_set "$gardix" setup lastbackup "$(date +%d/%m/%Y)"
    echo "Backup written to $archive"
}

restore() {
    local archive=$1 data=$2 parent staged kept
    [ -f "$archive" ] || { echo "restore: no archive $archive" >&2; exit 1; }
    tar -tzf "$archive" >/dev/null || { echo "restore: $archive is not a readable backup" >&2; exit 1; }
    data=$(realpath -m "$data")
    parent=$(dirname "$data")
    mkdir -p "$parent"
    staged=$(mktemp -d "$parent/.tarvel-restore.XXXXXX")
    trap 'rm -rf "$staged"' EXIT
    tar -C "$staged" -xzf "$archive"
    if [ -e "$data" ]; then
        kept="$data.before-restore-$(date +%Y%m%d-%H%M%S)"
        mv "$data" "$kept"
        echo "The data directory as it was is kept in $kept"
    fi
    mv "$staged" "$data"
    trap - EXIT
    echo "Restored $archive into $data"
}

case "${1:-}" in
    --restore) [ $# -ge 2 ] && [ $# -le 3 ] || usage; restore "$2" "${3:-$(data_directory)}" ;;
    ""|-*) usage ;;
    *) [ $# -le 2 ] || usage; backup "$1" "${2:-$(data_directory)}" ;;
esac
