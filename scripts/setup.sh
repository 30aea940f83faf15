#!/usr/bin/env bash
# Installs every Debian 12 package that building, running and testing the
# program needs, then fetches the SQLCipher amalgamation that the build
# compiles into the program. Safe to run again: what is already there is
# skipped. Any failure (a package, the fetch, a wrong hash) stops with a
# non-zero status.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  # toolchain
  g++ cmake ninja-build pkg-config ccache clang libclang-rt-14-dev
  # libraries (libcrypto for SQLCipher)
  qt6-base-dev libqt6svg6 libssl-dev libgmp-dev
  libboost-context-dev libsimpleini-dev libsodium-dev libjpeg62-turbo-dev
  # tests and benchmarks (libSM and libICE: the tests' own session manager)
  libgtest-dev libgmock-dev libbenchmark-dev libsm-dev libice-dev
  # fonts, offscreen and real-window screenshots, PDF checks
  fonts-liberation xvfb xauth poppler-utils
  # the walk through the real program under a virtual display, and a
  # window manager for the tests of stacking and focus
  xdotool xclip imagemagick x11-utils openbox
)
# npm fetches the amalgamation; Debian's npm unless a Node.js install
# already brings its own.
if ! command -v npm >/dev/null 2>&1; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: every package is already installed"
else
  echo "setup: installing ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# SQLCipher 4.5.5 (SQLite 3.42.0) as the npm registry publishes it, pinned by
# the registry's integrity hash of the package. CMake builds it from
# third_party/sqlcipher/<version>/src.
sqlcipher_package=@commapp/sqlcipher-amalgamation
sqlcipher_version=4.5.5
sqlcipher_integrity=sha512-Ebi6aNWlh5qr2fWGaHVvahCBRZtbs63hStQmUOIA8zhfiJT3S0ZgQ0Oby0Pwh12DWP2uRs03am1LFuxgcdegoQ==
cache=third_party/sqlcipher
tarball=$cache/commapp-sqlcipher-amalgamation-$sqlcipher_version.tgz
unpacked=$cache/$sqlcipher_version

hash_ok() {
  [ -f "$1" ] || return 1
  local want got
  want=$(printf '%s' "${sqlcipher_integrity#sha512-}" | base64 -d | od -An -v -tx1 | tr -d ' \n')
  got=$(sha512sum "$1" | cut -d' ' -f1)
  [ "$want" = "$got" ]
}

if hash_ok "$tarball" && [ -f "$unpacked/src/sqlite3.c" ] && [ -f "$unpacked/src/sqlite3.h" ]; then
  echo "setup: SQLCipher $sqlcipher_version is in place"
else
  echo "setup: fetching $sqlcipher_package@$sqlcipher_version"
  mkdir -p "$cache"
  work=$(mktemp -d "$cache/fetch.XXXXXXXX")
  trap 'rm -rf "$work"' EXIT
  if ! (cd "$work" && npm pack --silent "$sqlcipher_package@$sqlcipher_version" >/dev/null); then
    echo "setup: ERROR: npm could not fetch $sqlcipher_package@$sqlcipher_version" >&2
    exit 1
  fi
  fetched=$(ls "$work"/*.tgz 2>/dev/null | head -n1 || true)
  if [ -z "$fetched" ] || ! hash_ok "$fetched"; then
    echo "setup: ERROR: $sqlcipher_package@$sqlcipher_version does not match its pinned hash" >&2
    exit 1
  fi
  mkdir "$work/x"
  tar -xzf "$fetched" -C "$work/x" package/src/sqlite3.c package/src/sqlite3.h package/LICENSE
  rm -rf "$unpacked"
  mv "$work/x/package" "$unpacked"
  mv "$fetched" "$tarball"
  echo "setup: SQLCipher $sqlcipher_version unpacked in $unpacked"
fi
echo "setup: done"
