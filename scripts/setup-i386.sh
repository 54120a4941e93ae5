#!/usr/bin/env bash
# Makes 32-bit Linux programs (Wine's i386 loader) run on a machine whose
# kernel refuses them: brings qemu-i386 9.0 or newer from Debian's package
# registry into build/host/ and registers it with binfmt_misc for i386 ELF
# programs (flag F, so the interpreter also works inside Wine's own child
# processes). Does nothing where the loader starts already. Says in one
# line what it did; never fails the set-up (scripts/test.sh tells why the
# 32-bit suite cannot run when this could not help).
#
# qemu 9 is the oldest that honours MAP_FIXED_NOREPLACE; with an older one
# Wine's address-space reservation makes every start take about a minute.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
loader=/usr/lib/wine/wine
binfmt=/proc/sys/fs/binfmt_misc
host="$root/build/host"
qemu="$host/qemu-i386"
entry=korrin-i386
# i386 ELF executables and shared objects (e_machine 3), as qemu's own
# binfmt configuration describes them.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'
wanted_major=9

say() { echo "setup-i386: $*"; }

[ -x "$loader" ] || { say "no 32-bit Wine loader ($loader); nothing to do"; exit 0; }

loader_starts() { "$loader" --version >/dev/null 2>&1; }

# The major version of a qemu-i386 binary, empty when it does not answer.
qemu_major() {
  "$1" --version 2>/dev/null | sed -n '1s/^qemu-i386 version \([0-9]*\)\..*/\1/p'
}

# The interpreters of enabled binfmt entries that take i386 ELF programs.
i386_interpreters() {
  local f
  for f in "$binfmt"/*; do
    case ${f##*/} in register | status) continue ;; esac
    grep -qx enabled "$f" 2>/dev/null || continue
    grep -q '^magic 7f454c4601010100000000000000000002000300' "$f" 2>/dev/null || continue
    sed -n 's/^interpreter //p' "$f"
  done
}

if loader_starts; then
  # The kernel runs it, natively or through a registered qemu. An old
  # registered qemu starts it too, but a minute a program: replace only that.
  slow=""
  while read -r interp; do
    [ -n "$interp" ] || continue
    major=$(qemu_major "$interp")
    if [ -n "$major" ] && [ "$major" -lt "$wanted_major" ]; then slow="$interp (qemu $major)"; fi
  done < <(i386_interpreters 2>/dev/null)
  [ -z "$slow" ] && exit 0
  say "the registered $slow is too old for Wine; registering a newer one"
  for f in "$binfmt"/*; do
    case ${f##*/} in register | status) continue ;; esac
    grep -q "^interpreter ${slow%% *}\$" "$f" 2>/dev/null && echo 0 >"$f"
  done
fi

# binfmt_misc: mounted where it is not yet (as root).
if [ ! -e "$binfmt/register" ]; then
  mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    { say "binfmt_misc cannot be mounted here; 32-bit programs will not run"; exit 0; }
fi

# qemu-i386: the machine's own when it is new enough, else ours, else
# fetched from Debian trixie without touching the machine's package sources.
candidate=""
for q in "$(command -v qemu-i386-static 2>/dev/null)" "$(command -v qemu-i386 2>/dev/null)" "$qemu"; do
  [ -n "$q" ] && [ -x "$q" ] || continue
  major=$(qemu_major "$q")
  if [ -n "$major" ] && [ "$major" -ge "$wanted_major" ]; then candidate=$q; break; fi
done
if [ -z "$candidate" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/etc/sources.list.d" "$work/etc/preferences.d" "$work/state/lists/partial" \
    "$work/cache/archives/partial" "$work/deb"
  echo 'deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian trixie main' \
    >"$work/etc/sources.list"
  apt_opts=(-q -o Dir::Etc="$work/etc" -o Dir::Etc::sourcelist="$work/etc/sources.list"
    -o Dir::Etc::sourceparts="$work/etc/sources.list.d" -o Dir::Etc::preferencesparts="$work/etc/preferences.d"
    -o Dir::State="$work/state" -o Dir::Cache="$work/cache" -o Debug::NoLocking=1
    -o APT::Architecture=amd64 -o APT::Architectures=amd64 -o APT::Sandbox::User=root)
  if apt-get "${apt_opts[@]}" update >"$work/apt.log" 2>&1 &&
    (cd "$work/deb" && apt-get "${apt_opts[@]}" download qemu-user >>"$work/apt.log" 2>&1) &&
    dpkg-deb -x "$work"/deb/qemu-user_*.deb "$work/x" 2>>"$work/apt.log" &&
    [ -x "$work/x/usr/bin/qemu-i386" ]; then
    mkdir -p "$host"
    cp "$work/x/usr/bin/qemu-i386" "$qemu.new" && mv "$qemu.new" "$qemu"
  else
    say "qemu-user could not be fetched from Debian trixie ($(tail -n 1 "$work/apt.log")); 32-bit programs will not run"
    exit 0
  fi
  major=$(qemu_major "$qemu")
  if [ -z "$major" ] || [ "$major" -lt "$wanted_major" ]; then
    say "the fetched qemu-i386 is version ${major:-unknown}, older than $wanted_major; 32-bit programs will not run"
    exit 0
  fi
  candidate=$qemu
fi

[ -e "$binfmt/$entry" ] && echo -1 >"$binfmt/$entry"
if ! echo ":$entry:M::$magic:$mask:$candidate:F" >"$binfmt/register" 2>/dev/null; then
  say "binfmt_misc refused the registration of $candidate; 32-bit programs will not run"
  exit 0
fi
if loader_starts; then
  say "32-bit programs run through $candidate (qemu $(qemu_major "$candidate"), binfmt_misc entry $entry)"
else
  say "registered $candidate with binfmt_misc, but Wine's 32-bit loader still does not start"
fi
exit 0
