#!/bin/sh
# The signed update manifest of a network program directory.
#
#   make-update-manifest.sh --make-key SECRET-KEY PUBLIC-KEY
#       makes the update key pair, once: keep SECRET-KEY off the share
#       (readable by you alone); give PUBLIC-KEY to every station (Tarvel.ini
#       [tarvel] updatekey=<its text>, or the file tarvel-update.pub in the
#       station's program directory).
#   make-update-manifest.sh --key SECRET-KEY [--version N] DIRECTORY
#       writes DIRECTORY/tarvel-update.sha256: "version N" (by default the
#       UTC time as YYYYMMDDHHMMSS; every new copy needs a higher one), one
#       line "<sha256>  <name>" for every file directly in DIRECTORY, and the
#       Ed25519 signature of all that. Run it, as the owner of the
#       directory, after every change to the network copy.
#
# Stations copy only files named here whose SHA-256 matches, from a
# manifest whose signature verifies against their own public key and whose
# version is older neither than the one they have installed nor than the
# program they run (its update version: the UTC time of the commit it was
# built from, unless the build gave another). The signing tool is
# $TARVEL_UPDATE_SIGN, else build/app/tarvel-update-sign, else
# tarvel-update-sign on the PATH.
set -eu
usage() { sed -n '4,13p' "$0" | sed 's/^# *//' >&2; exit 2; }

signer=${TARVEL_UPDATE_SIGN:-}
if [ -z "$signer" ]; then
    signer="$(dirname "$0")/../build/app/tarvel-update-sign"
    [ -x "$signer" ] || signer=tarvel-update-sign
fi

case "${1:-}" in
    --make-key)
        [ $# -eq 3 ] || usage
        "$signer" keygen "$2" "$3"
        echo "Secret key in $2 (keep it off the share); public key in $3: $(cat "$3")"
        exit 0 ;;
    --key) [ $# -ge 3 ] || usage; key=$2; shift 2 ;;
    *) usage ;;
esac
version=$(date -u +%Y%m%d%H%M%S)
if [ "${1:-}" = --version ]; then
    [ $# -ge 2 ] || usage
    version=$2; shift 2
fi
[ $# -eq 1 ] || usage
dir=$1
case $version in ''|*[!0-9]*) echo "the version must be a number: $version" >&2; exit 2 ;; esac
[ -f "$key" ] || { echo "no secret key $key" >&2; exit 1; }
[ -d "$dir" ] || { echo "no directory $dir" >&2; exit 1; }
case "$(realpath "$key")" in "$(realpath "$dir")"/*)
    echo "the secret key must not lie in the network directory" >&2; exit 1 ;;
esac
key=$(realpath "$key")
cd "$dir"
manifest=tarvel-update.sha256
tmp=$(mktemp .tarvel-update.XXXXXX)
trap 'rm -f "$tmp"' EXIT
{
    echo "version $version"
    find . -maxdepth 1 -type f ! -name "$manifest" ! -name "${tmp#./}" -printf '%P\n' | LC_ALL=C sort |
      while IFS= read -r name; do
        case $name in
          *\\*) echo "skipped (a backslash in its name): $name" >&2; continue ;;
        esac
        sha256sum -- "$name"
      done
} > "$tmp"
"$signer" sign "$key" "$tmp"
chmod 644 "$tmp"
mv "$tmp" "$manifest"
trap - EXIT
chmod go-w .
echo "$(($(wc -l < "$manifest") - 2)) files, version $version, signed, in $dir/$manifest"
