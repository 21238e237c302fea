#!/usr/bin/env bash
# Sources of FreeType, HarfBuzz, FriBidi and LZ4 for the Windows cross-build.
#
#   bash tools/winlibs.sh
#
# Debian ships these libraries for Linux only, so the cross-build compiles
# them from Debian's own source packages: the same versions, with the same
# Debian patches, as the Linux -dev packages the native build links. Each
# source is fetched and unpacked once into a cache outside the build
# (${XDG_CACHE_HOME:-~/.cache}/halcyonwarde/src/<package>-<version>); later
# runs reuse it and need no network. The system's apt sources are left as
# they are: apt reads a private list of deb-src entries.
#
# Prints one line per library, "<package>=<unpacked source folder>", for
# cmake/winlibs.cmake; progress goes to standard error.
set -euo pipefail

cache="${HW_WINLIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/halcyonwarde/src}"
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")"
mirror="http://deb.debian.org"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Source package, the Linux package built from it, and the version this
# release offered when the cross-build was set up. The version in use is the
# one of the installed Linux package, so both builds compile the same code;
# the pin stands in when that package is missing.
libs=(
  "freetype libfreetype-dev 2.12.1+dfsg-5+deb12u4"
  "harfbuzz libharfbuzz-dev 6.0.0+dfsg-3"
  "fribidi libfribidi-dev 1.0.8-2.1"
  "lz4 liblz4-dev 1.9.4-1"
)

say() { echo "winlibs: $*" >&2; }

version_of() {
  local bin="$1" pin="$2" v
  v="$(dpkg-query -W -f='${source:Version}' "$bin" 2>/dev/null || true)"
  if [ -n "$v" ] && dpkg-query -W -f='${Status}' "$bin" 2>/dev/null | grep -q "install ok installed"; then
    echo "$v"
  else
    echo "$pin"
  fi
}

apt_dir=""
apt_opts=()
work=""
cleanup() {
  if [ -n "$apt_dir" ]; then rm -rf "$apt_dir"; fi
  if [ -n "$work" ]; then rm -rf "$work"; fi
}
trap cleanup EXIT

# A private apt state with deb-src entries only, read once per run that has
# something to fetch.
private_apt() {
  if [ -n "$apt_dir" ]; then return; fi
  apt_dir="$(mktemp -d)"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$apt_dir/prefs"
  local s="[signed-by=$keyring]"
  cat >"$apt_dir/sources.list" <<EOF
deb-src $s $mirror/debian $release main
deb-src $s $mirror/debian ${release}-updates main
deb-src $s $mirror/debian-security ${release}-security main
EOF
  apt_opts=(
    -o "Dir::Etc::SourceList=$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::Etc::PreferencesParts=$apt_dir/prefs"
    -o "Dir::State::Lists=$apt_dir/lists"
    -o "Dir::Cache=$apt_dir/cache"
    -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "APT::Sandbox::User=root"
    -o "Debug::NoLocking=1"
  )
  say "reading the $release source index"
  apt-get -qq "${apt_opts[@]}" update >&2
}

fetch() {
  local pkg="$1" ver="$2" dest="$3"
  private_apt
  work="$(mktemp -d "$cache/.fetch-$pkg.XXXXXX")"
  say "fetching $pkg $ver"
  # apt checks every file against the signed source index; dpkg-source then
  # checks each against the .dsc's checksums before it unpacks and applies
  # Debian's patches, and stops on a mismatch.
  if ! (cd "$work" && apt-get -qq "${apt_opts[@]}" source --download-only "$pkg=$ver" >&2); then
    say "$release's archive does not offer $pkg $ver (the Linux package's source); upgrade that package"
    return 1
  fi
  local dsc
  dsc="$(ls "$work"/"${pkg}"_*.dsc | head -n1)"
  (cd "$work" && dpkg-source -x "$dsc" "$work/tree" >&2)
  rm -rf "$dest"
  mv "$work/tree" "$dest"
  touch "$dest/.hw-complete"
  rm -rf "$work"
  work=""
}

mkdir -p "$cache"
for entry in "${libs[@]}"; do
  read -r pkg bin pin <<<"$entry"
  ver="$(version_of "$bin" "$pin")"
  dest="$cache/$pkg-${ver#*:}"
  if [ ! -f "$dest/.hw-complete" ]; then
    fetch "$pkg" "$ver" "$dest"
  fi
  echo "$pkg=$dest"
done
