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
# The backup refuses while a station has an asset register open (the
# running users' entries in DsGd2.Run of the security directory say which;
# an entry counts while its station holds its lock, as the program
# decides, whichever machine the station runs on),
# and when the data directory holds anything but files and directories (a
# link, a device): it never follows a link out of the data directory, and
# records the date in a gardix.ini it writes itself. The running copies'
# entries (DsGd2.Run of the security directory) describe processes, not
# data: their directory is archived empty, so a restore starts with nobody
# logged in.
#
# Restore refuses while any station is running the program (logged in,
# with or without a register open: a live entry, as the backup decides it),
# naming each. It unpacks an archive (the script's .tar.gz or the program's
# .tar) beside the data directory and swaps it in; the present data directory is
# kept under a name ending in ".before-restore-" and the time, so a restore
# can be undone by hand. An archive holding links, devices, set-id members
# or names leading out of it is refused; members are extracted with neither
# the archive's owners nor its modes; a failed restore leaves nothing
# behind and the data directory as it was.
#
#   scripts/backup.sh BACKUP-DIRECTORY [DATA-DIRECTORY]
#   scripts/backup.sh --restore ARCHIVE [DATA-DIRECTORY]
#
# Without DATA-DIRECTORY the one the program uses is taken: Tarvel.ini
# [tarvel] datadir in $TARVEL_WINDIR (default ~/.config/tarvel), else
# $XDG_DATA_HOME/tarvel (default ~/.local/share/tarvel). Run it while no
# station is running Tarvel: the restore refuses otherwise.
set -euo pipefail
# Nothing it makes is open to others; the group keeps the user's access.
umask "$(printf '%04o' $(( 0$(umask) | 07 )))"

# What a failure leaves behind goes, whatever failed, a signal included: the
# partial archive of a backup; a restore's staged copy, and the data
# directory put back when it was moved aside.
partial="" staged="" kept="" data_moved=""
cleanup() {
    [ -z "$partial" ] || rm -f -- "$partial"
    [ -z "$staged" ] || rm -rf -- "$staged"
    if [ -n "$kept" ] && [ -n "$data_moved" ] && [ ! -e "$data_moved" ]; then mv -- "$kept" "$data_moved"; fi
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

usage() {
    sed -n '/^#   scripts/p' "$0" | sed 's/^# *//' >&2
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

tarvel_ini() { file_in "${TARVEL_WINDIR:-$HOME/.config/tarvel}" Tarvel.ini; }

data_directory() {
    local ini dir=""
    ini=$(tarvel_ini)
    [ -f "$ini" ] && dir=$(ini_value "$ini" tarvel datadir)
    echo "${dir:-${XDG_DATA_HOME:-$HOME/.local/share}/tarvel}"
}

# The directory of the running copies' entries: DsGd2.Run in the security
# directory (Tarvel.ini [tarvel] securitydir, else the data directory).
running_entries() {
    local ini security=""
    ini=$(tarvel_ini)
    [ -f "$ini" ] && security=$(ini_value "$ini" tarvel securitydir)
    echo "${security:-$1}/DsGd2.Run"
}

# The entries of the data directory, relative to it ("./..."), that the
# backup archives: each NUL-terminated, when its FIND-TEST (a find test
# such as "-type f") holds. The running copies' entries describe processes,
# not data: their directory is archived empty, so a restore starts with
# nobody logged in.
data_entries() {
    local data=$1 run relative=""
    shift
    run=$(realpath -m "$(running_entries "$data")")
    case "$run/" in "$data"/?*) relative=${run#"$data"/} ;; esac
    # find's -path takes a pattern: the name's own *, ?, [ and \ are escaped.
    relative=$(printf '%s' "$relative" | sed 's/[][*?\\]/\\&/g')
    if [ -n "$relative" ]; then
        (cd "$data" && find . -mindepth 1 -path "./$relative/*" -prune -o "$@" -print0)
    else
        (cd "$data" && find . -mindepth 1 "$@" -print0)
    fi
}

# Of the entries given (paths), those whose copy of the program is running,
# by their places in the list (0 for the first), a line each; decided as
# the program decides it: a running copy holds a
# lock on the first byte of its entry (an open file description lock,
# which the system lets go when the process ends, however it ends), so an
# entry is live exactly while a read lock on that byte would conflict,
# whichever machine sharing the directory wrote it and whatever its name
# says. The lock is only asked about (F_GETLK), never taken. An entry that
# cannot be opened is not listed, as the program leaves it out; one whose
# lock cannot be asked about is taken as live. Perl (perl-base, always
# installed) asks, with struct flock laid out as this machine's C does.
live_entries() {
    perl -MFcntl -MConfig -e '
        use strict;
        # short l_type, l_whence; off_t l_start, l_len; pid_t l_pid: the
        # 64-bit offsets aligned as the system aligns them.
        my $pad = $Config{alignbytes} >= 8 ? "x4" : "";
        my $template = "s s $pad q q l $pad";
        for my $place (0 .. $#ARGV) {
            sysopen(my $fh, $ARGV[$place], O_RDONLY | O_NOFOLLOW | O_NONBLOCK) or next;
            next unless -f $fh;
            my $lock = pack($template, F_RDLCK, 0, 0, 1, 0);
            my $asked = fcntl($fh, F_GETLK, $lock);
            my ($type) = unpack("s", $lock);
            print "$place\n" if !$asked || $type != F_UNLCK;
        }' -- "$@"
}

# The running copies of the program, as the program words them: "<user>
# at station <machine> (<register>)" a line for each register a copy has
# open or is opening, or, with WHICH "all", "<user> at station <machine>"
# for a copy with none. Each copy's entry DsGd2.Run/<machine>-<process>.usr
# in the security directory holds its user and, on a second line, its open
# register, on a third the one it is opening. Only live entries count
# (live_entries): a copy that ended, here or on another machine, by a
# signal or a crash included, holds nothing.
stations_running() {
    local data=$1 which=$2 entry name host code codes user live place
    local -a entries=()
    for entry in "$(running_entries "$data")"/*.usr; do
        [ -f "$entry" ] && [ ! -L "$entry" ] || continue
        entries+=("$entry")
    done
    [ ${#entries[@]} -gt 0 ] || return 0
    command -v perl >/dev/null ||
        { echo "backup: perl is needed to tell which stations are running Tarvel" >&2; exit 1; }
    # A failure to ask stops the script (set -e), never passes for nobody.
    live=$(live_entries "${entries[@]}")
    for place in $live; do
        entry=${entries[$place]}
        codes=$(sed -n '2,3p' "$entry" | tr -d '\r' | sed 's/[[:space:]]*$//' | awk 'NF && !seen[$0]++')
        name=$(basename "$entry" .usr); host=${name%-*}
        user=$(sed -n '1p' "$entry" | tr -d '\r' | sed 's/[[:space:]]*$//')
        if [ -n "$codes" ]; then
            while IFS= read -r code; do echo "$user at station $host ($code)"; done <<<"$codes"
        elif [ "$which" = all ]; then
            echo "$user at station $host"
        fi
    done
}

# Sets KEY=VALUE in SECTION of an INI file, keeping every other line; the
# file is written whole under another name and renamed over the old one, so
# a link in its place is replaced, never followed. An existing file is read
# only when it is a plain file.
ini_set() {
    local file=$1 section=$2 key=$3 value=$4 tmp
    tmp=$(mktemp "$file.XXXXXX")
    { if [ -f "$file" ] && [ ! -L "$file" ]; then cat -- "$file"; fi; } | awk -v section="$section" -v key="$key" -v value="$value" '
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
        }' >"$tmp" || { rm -f "$tmp"; return 1; }
    chmod 0660 "$tmp"
    mv -f "$tmp" "$file"
}

# The file NAME in DIRECTORY whatever the case of its letters and whatever
# it is (a link included), or DIRECTORY/NAME.
entry_in() {
    local found
    found=$(find "$1" -maxdepth 1 -mindepth 1 -iname "$2" -print -quit 2>/dev/null || true)
    echo "${found:-$1/$2}"
}

backup() {
    local target=$1 data=$2 stamp archive gardix strange in_use
    [ -d "$data" ] || { echo "backup: the data directory $data does not exist" >&2; exit 1; }
    [ -d "$target" ] || { echo "backup: the backup directory $target does not exist" >&2; exit 1; }
    data=$(realpath "$data"); target=$(realpath "$target")
    case "$target/" in "$data"/*)
        echo "backup: the backup directory must not lie inside the data directory" >&2; exit 1 ;;
    esac
    in_use=$(stations_running "$data" registers)
    if [ -n "$in_use" ]; then
        echo "backup: refused while an asset register is open:" >&2
        echo "$in_use" | sed 's/^/  /' >&2
        exit 1
    fi
    strange=$(data_entries "$data" ! -type f ! -type d | tr '\0' '\n' | head -5)
    if [ -n "$strange" ]; then
        echo "backup: the data directory holds entries that are neither files nor directories (links, devices); remove them first:" >&2
        echo "$strange" | sed 's/^/  /' >&2
        exit 1
    fi
    stamp=$(date +%Y%m%d-%H%M%S)
    archive="$target/tarvel-backup-$stamp.tar.gz"
    partial=$(mktemp "$target/.tarvel-backup-$stamp.XXXXXX")
    # The names go to tar NUL-separated and verbatim: a name holding a
    # newline or looking like an option (--directory=..) is a name, never
    # an instruction, so nothing outside the data directory is archived.
    data_entries "$data" \( -type f -o -type d \) |
        tar -C "$data" --no-recursion --null --verbatim-files-from -czf "$partial" -T -
    tar -tzf "$partial" >/dev/null
    sync "$partial" 2>/dev/null || sync
    # Never over an earlier backup, even one made in the same second.
    local n=1
    while ! mv -n "$partial" "$archive" || [ -e "$partial" ]; do
        n=$((n + 1)); archive="$target/tarvel-backup-$stamp-$n.tar.gz"
    done
    partial=""
    gardix=$(entry_in "$data" gardix.ini)
    if [ -L "$gardix" ] || { [ -e "$gardix" ] && [ ! -f "$gardix" ]; }; then
        echo "backup: $gardix is not a plain file: the backup date was not recorded" >&2
        echo "Backup written to $archive"
        exit 1
    fi
    ini_set "$gardix" setup lastbackup "$(date +%d/%m/%Y)"
    echo "Backup written to $archive"
}

# The archive's members are files and directories only, with no set-id
# bit and no name leading out of it; the reason otherwise.
archive_problem() {
    local archive=$1
    tar -tvf "$archive" | awk '
        { type = substr($1, 1, 1)
          if (type != "-" && type != "d") { print "it holds a link or a device: " $0; exit }
          if (substr($1, 4, 1) ~ /[sS]/ || substr($1, 7, 1) ~ /[sS]/) { print "it holds a set-id member: " $0; exit } }'
    tar -tf "$archive" | awk '
        /^\// || /(^|\/)\.\.(\/|$)/ { print "it holds a name leading out of it: " $0; exit }'
}

restore() {
    local archive=$1 data=$2 parent problem running
    [ -f "$archive" ] || { echo "restore: no archive $archive" >&2; exit 1; }
    tar -tf "$archive" >/dev/null 2>&1 || { echo "restore: $archive is not a readable backup" >&2; exit 1; }
    problem=$(archive_problem "$archive")
    [ -z "$problem" ] || { echo "restore: $archive refused: $problem" >&2; exit 1; }
    data=$(realpath -m "$data")
    # A station running the program would go on with the files it has open
    # and write them over the restored ones: nothing is swapped while one
    # runs, logged in or with a register open.
    if [ -d "$data" ]; then
        running=$(stations_running "$data" all)
        if [ -n "$running" ]; then
            echo "restore: refused while Tarvel is running; close it on every station first:" >&2
            echo "$running" | sed 's/^/  /' >&2
            exit 1
        fi
    fi
    parent=$(dirname "$data")
    mkdir -p "$parent"
    # On any failure the staged copy goes and the data directory is put back
    # (cleanup).
    staged=$(mktemp -d "$parent/.tarvel-restore.XXXXXX")
    data_moved=$data
    tar -C "$staged" --no-same-owner --no-same-permissions --no-overwrite-dir -xf "$archive"
    # The modes are the program's own, not the archive's.
    find "$staged" -type d -exec chmod 0770 {} +
    find "$staged" -type f -exec chmod 0660 {} +
    if [ -e "$data" ]; then
        kept="$data.before-restore-$(date +%Y%m%d-%H%M%S)"
        mv "$data" "$kept"
    fi
    mv "$staged" "$data"
    staged="" data_moved=""
    [ -z "$kept" ] || echo "The data directory as it was is kept in $kept"
    echo "Restored $archive into $data"
}

case "${1:-}" in
    --restore) [ $# -ge 2 ] && [ $# -le 3 ] || usage; restore "$2" "${3:-$(data_directory)}" ;;
    ""|-*) usage ;;
    *) [ $# -le 2 ] || usage; backup "$1" "${2:-$(data_directory)}" ;;
esac
