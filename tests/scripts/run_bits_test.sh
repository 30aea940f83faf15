#!/usr/bin/env bash
# Every script of scripts/ that starts with "#!" is run by its name (the
# README's "scripts/backup.sh BACKUP-DIRECTORY"), so it carries its run bit;
# the files without one are sourced by the others and need none.
#   tests/scripts/run_bits_test.sh SCRIPTS-DIRECTORY
set -u
status=0
for script in "$1"/*.sh; do
    [ "$(head -c 2 "$script")" = "#!" ] || continue
    if [ ! -x "$script" ]; then
        echo "not executable: $script" >&2
        status=1
    fi
done
exit $status
