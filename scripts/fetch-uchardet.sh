#!/usr/bin/env bash
# uchardet, the charset detector Korrin opens text files with, from Debian
# bookworm's source package, fetched without touching the machine's own
# package sources (a private apt configuration in a temporary folder, as
# setup-i386.sh fetches qemu-user).
#   fetch-uchardet.sh           its test files (one file a language and
#                               charset) into build/host/uchardet/, where
#                               the tests read them; nothing when there
#   fetch-uchardet.sh --vendor  also its library sources and licence into
#                               third_party/uchardet (the build uses those,
#                               so it needs no network)
# Says in one line what it did; never fails the set-up (the tests that need
# the files say so when they are missing).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
version=0.0.7
dest="$root/build/host/uchardet"
vendor=0
[ "${1:-}" = --vendor ] && vendor=1

say() { echo "fetch-uchardet: $*"; }

if ((!vendor)) && [ -f "$dest/test/zh/gb18030.txt" ]; then exit 0; fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/etc/sources.list.d" "$work/etc/preferences.d" "$work/state/lists/partial" \
  "$work/cache/archives/partial" "$work/src"
echo 'deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main' \
  >"$work/etc/sources.list"
apt_opts=(-q -o Dir::Etc="$work/etc" -o Dir::Etc::sourcelist="$work/etc/sources.list"
  -o Dir::Etc::sourceparts="$work/etc/sources.list.d" -o Dir::Etc::preferencesparts="$work/etc/preferences.d"
  -o Dir::State="$work/state" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
if ! apt-get "${apt_opts[@]}" update >"$work/apt.log" 2>&1 ||
  ! (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only "uchardet=$version-1" >>"$work/apt.log" 2>&1) ||
  ! tar -xf "$work/src/uchardet_$version.orig.tar.xz" -C "$work/src" 2>>"$work/apt.log"; then
  say "uchardet $version could not be fetched from Debian bookworm ($(tail -n 1 "$work/apt.log")); the tests of its files will fail"
  exit 0
fi
src="$work/src/uchardet-$version"

rm -rf "$dest.new"
mkdir -p "$dest.new"
cp -r "$src/test" "$src/COPYING" "$dest.new/"
rm -rf "$dest" && mv "$dest.new" "$dest"

if ((vendor)); then
  # The library as Debian builds it (the package carries no patches): the
  # detector's sources, its language models and frequency tables, its
  # licence; not its command-line tool, scripts or tests.
  third="$root/third_party/uchardet"
  rm -rf "$third/src"
  mkdir -p "$third/src/LangModels"
  cp "$src/COPYING" "$src/AUTHORS" "$third/"
  cp "$src"/src/*.cpp "$src"/src/*.h "$src"/src/*.tab "$third/src/"
  cp "$src"/src/LangModels/*.cpp "$third/src/LangModels/"
  say "uchardet $version vendored into third_party/uchardet, its test files into build/host/uchardet"
else
  say "uchardet $version's test files are in build/host/uchardet"
fi
exit 0
