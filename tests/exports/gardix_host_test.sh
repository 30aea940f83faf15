#!/bin/bash
# libgardix.so as another program meets it.
#
#   gardix_host_test.sh symbols LIBRARY MEMBERS-FILE
#       the library's dynamic symbols are exactly the members listed
#   gardix_host_test.sh calls HOST STORE-MAKER LIBRARY OUTPUT-DIRECTORY
#       the plain C host (gardix_host.c) on a store made for it (the maker
#       is also its other station), then the failed login it ended with,
#       found counted in the store
#   gardix_host_test.sh upgrade HOST STORE-MAKER LIBRARY OUTPUT-DIRECTORY
#       the C host's upgrade entries on data files the maker made under a
#       first declaration: registered, then without a display nothing
#       changes, then with one both files stand under the second
#       declaration with every item (one found under its former name,
#       which stays)
set -euo pipefail
# Each run writes into a folder of its own in OUTPUT-DIRECTORY ($out).
source "$(dirname "$0")/../../scripts/run_folder.sh"

case "${1:-}" in
symbols)
    library=$2 members=$3
    if ! diff -u "$members" <(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort); then
        echo "the library's dynamic symbols differ from the members (- missing, + extra)" >&2
        exit 1
    fi
    ;;
calls)
    host=$2 maker=$3 library=$4
    run_folder "$5"
    mkdir -p "$out/store" "$out/windir" "$out/data"
    export TARVEL_WINDIR="$out/windir" XDG_DATA_HOME="$out/data"
    area="TARVEL | Main"
    "$maker" make "$out/store" "$area" boss 'Secret#2026'
    "$host" "$library" "$out/store" "$area" calls 'Secret#2026' 'Ledger#2027x' "$maker"
    counted=$("$maker" failures "$out/store" boss)
    if [ "$counted" != 1 ]; then
        echo "the wrong password was counted $counted times, not once" >&2
        exit 1
    fi
    ;;
upgrade)
    host=$2 maker=$3 library=$4
    run_folder "$5"
    mkdir -p "$out/history" "$out/data" "$out/windir"
    export TARVEL_WINDIR="$out/windir" XDG_DATA_HOME="$out/data"
    "$maker" structures "$out"
    "$maker" items "$out/data/ITEMS.DAT" "$out/data/OLDITEMS.DAT"
    "$host" "$library" "$out" upgrade-history
    "$host" "$library" "$out" upgrade-no-display
    unchanged=$("$maker" read-items "$out/data/ITEMS.DAT" || true)
    [ "$unchanged" = "error 47" ] ||
        { echo "without a display the file was touched: $unchanged" >&2; exit 1; }
    "$host" "$library" "$out" upgrade
    want=$'A1||0\nB2||0\nC3||0'
    for file in ITEMS.DAT NEWITEMS.DAT; do
        got=$("$maker" read-items "$out/data/$file") || { echo "$file: $got" >&2; exit 1; }
        [ "$got" = "$want" ] || { echo "$file holds"$'\n'"$got"$'\n'"not"$'\n'"$want" >&2; exit 1; }
    done
    [ -e "$out/data/OLDITEMS.DAT" ] || { echo "the file under the former name went" >&2; exit 1; }
    ;;
*)
    echo "usage: $0 symbols LIBRARY MEMBERS | calls|upgrade HOST STORE-MAKER LIBRARY OUTPUT" >&2
    exit 2
    ;;
esac
