#!/usr/bin/env bash
# Each run of a script that writes output takes a folder of its own
# (scripts/run_folder.sh): two runs started together write into two
# folders, a folder whose run goes on is never removed, and of the runs
# that have ended the newest three stay.
#   tests/scripts/run_folder_test.sh RUN-FOLDER-SCRIPT
set -euo pipefail
helper=$(realpath "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
base=$scratch/walk
fail() { echo "run_folder: $*" >&2; exit 1; }

# A run: takes its folder, writes its name there and into $1, then waits
# for the file $2 to appear (its run goes on meanwhile).
run() {
    bash -c 'source "$0"; run_folder "$1"; echo "$out" >"$out/mine"; echo "$out" >"$2"
             until [ -e "$3" ]; do sleep 0.01; done' "$helper" "$base" "$1" "$2"
}

# Ended runs as earlier runs left them, named as started later than the
# runs below, so that a running folder not held would be swept first.
for n in 1 2 3 4 5; do mkdir -p "$base/run-2999010$n-000000-1"; done
run "$scratch/a" "$scratch/go" &
a=$!
run "$scratch/b" "$scratch/go" &
b=$!
until [ -s "$scratch/a" ] && [ -s "$scratch/b" ]; do
    kill -0 "$a" 2>/dev/null || kill -0 "$b" 2>/dev/null || fail "a run ended before taking its folder"
    sleep 0.01
done
first=$(cat "$scratch/a") second=$(cat "$scratch/b")
[ "$first" != "$second" ] || fail "two runs took the same folder $first"
[ "$(cat "$first/mine")" = "$first" ] && [ "$(cat "$second/mine")" = "$second" ] ||
    fail "a run's folder holds another run's output"
# The second run to start swept while the first went on.
[ -d "$first" ] && [ -d "$second" ] || fail "a folder whose run goes on was removed"
left=$(cd "$base" && ls -d run-2999* | tr '\n' ' ')
[ "$left" = "run-29990103-000000-1 run-29990104-000000-1 run-29990105-000000-1 " ] ||
    fail "the ended runs left are $left, not the newest three"
[ -L "$base/latest" ] || fail "no latest"
touch "$scratch/go"
wait "$a" "$b"

# A third run: the two have ended, older than the three left before.
run "$scratch/c" "$scratch/go"
[ ! -e "$first" ] && [ ! -e "$second" ] || fail "the oldest ended runs were kept"
left=$(cd "$base" && ls -d run-* | wc -l)
[ "$left" -eq 4 ] || fail "$left folders left, not the newest three ended and the last"
[ "$(readlink "$base/latest")" = "$(basename "$(cat "$scratch/c")")" ] || fail "latest does not name the newest run"
echo "run_folder: each run its own folder, the running kept, the newest three ended kept"
