#!/bin/bash
# libgardix.so as another program meets it.
#
#   gardix_host_test.sh symbols LIBRARY MEMBERS-FILE
#       the library's dynamic symbols are exactly the members listed
#   gardix_host_test.sh calls HOST STORE-MAKER LIBRARY OUTPUT-DIRECTORY
#       the plain C host (gardix_host.c) on a store made for it (the maker
#       is also its other station), then the failed login it ended with,
#       found counted in the store
set -euo pipefail

case "${1:-}" in
symbols)
    library=$2 members=$3
    if ! diff -u "$members" <(nm -D --defined-only "$library" | awk '{print $3}' | LC_ALL=C sort); then
        echo "the library's dynamic symbols differ from the members (- missing, + extra)" >&2
        exit 1
    fi
    ;;
calls)
    host=$2 maker=$3 library=$4 out=$5
    rm -rf "$out"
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
*)
    echo "usage: $0 symbols LIBRARY MEMBERS | calls HOST STORE-MAKER LIBRARY OUTPUT" >&2
    exit 2
    ;;
esac
