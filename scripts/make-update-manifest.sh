#!/bin/sh
# Writes the update manifest of a network program directory: one line
# "<sha256>  <name>" for every file directly in it. Stations copy only the
# files named here whose SHA-256 matches, and only from a directory and a
# manifest that no one but their owner can write. Run it, as the owner of
# the directory, after every change to the network copy.
set -eu
dir=${1:?usage: make-update-manifest.sh <network program directory>}
cd "$dir"
manifest=tarvel-update.sha256
tmp=$(mktemp .tarvel-update.XXXXXX)
trap 'rm -f "$tmp"' EXIT
find . -maxdepth 1 -type f ! -name "$manifest" ! -name "${tmp#./}" -printf '%P\n' | LC_ALL=C sort |
  while IFS= read -r name; do
    case $name in
      *\\*) echo "skipped (a backslash in its name): $name" >&2; continue ;;
    esac
    sha256sum -- "$name"
  done > "$tmp"
chmod 644 "$tmp"
mv "$tmp" "$manifest"
trap - EXIT
chmod go-w .
echo "$(wc -l < "$manifest") files in $dir/$manifest"
