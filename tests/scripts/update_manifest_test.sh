#!/usr/bin/env bash
# The update manifest script with the real signing tool and update program:
# the key pair is made once and never replaced; a signed manifest lets the
# update program copy the new files; a manifest signed with another key, or
# re-signed with an older version, copies nothing, nor does one older than
# the update program on a station with no manifest installed; the secret key
# may not lie in the network directory.
#
# The update version of the program is the one the update program run here
# holds, as its refusal of the oldest possible manifest states it, not the
# one the build directory was last configured with: a build reconfigured
# since the program was made (a new commit) must not make this test believe
# a sound program takes a downgrade.
set -euo pipefail
script=$1; signer=$2; updater=$3
export TARVEL_UPDATE_SIGN=$signer
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "update manifest test: $*" >&2; exit 1; }
export TARVEL_WINDIR=$work/windir
mkdir -p "$TARVEL_WINDIR" "$work/net" "$work/local" "$work/keys"
chmod 755 "$work/net"

sh "$script" --make-key "$work/keys/update.key" "$work/keys/update.pub" >/dev/null
[ "$(stat -c %a "$work/keys/update.key")" = 600 ] || fail "the secret key is readable by others"
! sh "$script" --make-key "$work/keys/update.key" "$work/keys/other.pub" 2>/dev/null || fail "a key was replaced"
printf '[tarvel]\nupdatekey=%s\n' "$(cat "$work/keys/update.pub")" >"$TARVEL_WINDIR/Tarvel.ini"

# One update: the request as the program logs it, the program restarted is
# /bin/true; what the update program says is kept in $work/said.
update() {
    printf '[Request]\nNetPath=%s/\nLocalPath=%s/\nProgram=/bin/true\nParameters=\n' \
        "$work/net" "$work/local" >"$work/Tandor.log"
    "$updater" "$work/Tandor.log" 2>"$work/said"
}

echo new >"$work/net/A.DLL"; echo old >"$work/local/A.DLL"
cp "$work/keys/update.key" "$work/net/update.key"
! sh "$script" --key "$work/net/update.key" "$work/net" 2>/dev/null || fail "a secret key in the network directory was used"
[ ! -e "$work/net/tarvel-update.sha256" ] || fail "a manifest was written with a key on the share"
rm "$work/net/update.key"
# The program's update version, as it states it refusing version 1.
sh "$script" --key "$work/keys/update.key" --version 1 "$work/net" >/dev/null
! update || fail "a manifest of version 1 was believed"
built=$(sed -n 's/.*is older than this program (version \([0-9][0-9]*\)).*/\1/p' "$work/said")
[ -n "$built" ] || fail "the refusal of version 1 does not state the program's version: $(cat "$work/said")"
# On a station with none installed, a correctly signed manifest older than
# the program it runs (a downgrade): nothing copied.
sh "$script" --key "$work/keys/update.key" --version $((built - 1)) "$work/net" >/dev/null
! update || fail "a manifest older than the program was believed"
grep -q "older than this program" "$work/said" || fail "the downgrade was refused for another reason: $(cat "$work/said")"
[ "$(cat "$work/local/A.DLL")" = old ] && [ ! -e "$work/local/tarvel-update.sha256" ] ||
    fail "an update older than the program copied a file"

sh "$script" --key "$work/keys/update.key" --version $((built + 5)) "$work/net" >/dev/null
head -1 "$work/net/tarvel-update.sha256" | grep -qx "version $((built + 5))" || fail "no version line"
tail -1 "$work/net/tarvel-update.sha256" | grep -qE '^signature [0-9a-f]{128}$' || fail "no signature line"
update || fail "a correctly signed update was refused: $(cat "$work/said")"
[ "$(cat "$work/local/A.DLL")" = new ] || fail "the signed update was not applied"

# Signed with another key: nothing copied.
sh "$script" --make-key "$work/keys/other.key" "$work/keys/other.pub" >/dev/null
echo newer >"$work/net/A.DLL"
sh "$script" --key "$work/keys/other.key" --version $((built + 6)) "$work/net" >/dev/null
! update || fail "a manifest signed with another key was believed"
[ "$(cat "$work/local/A.DLL")" = new ] || fail "a wrongly signed update copied a file"

# An older version, correctly signed (a replay): nothing copied.
sh "$script" --key "$work/keys/update.key" --version $((built + 4)) "$work/net" >/dev/null
! update || fail "an older manifest was believed"
[ "$(cat "$work/local/A.DLL")" = new ] || fail "a replayed update copied a file"
echo "update manifest test passed"
