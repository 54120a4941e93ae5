#!/usr/bin/env bash
# Installs what building and testing need on Debian 12 (run as root).
# Quiet and quick when everything is already there.
set -euo pipefail

packages=(
  cmake ninja-build
  g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix libz-mingw-w64-dev
  googletest
  wine wine64
  xvfb xauth x11-utils imagemagick
  # SimSun's stand-in (AR PL SungtiL GB) and faces for the rest of Chinese
  locales fonts-arphic-gbsn00lp fonts-wqy-microhei fonts-arphic-uming
  # Marlett: the glyphs of the caption buttons of every framed window
  fonts-wine
  unicode-data bzip2
  # the loopback HTTPS server of the capture tests and its certificate
  python3 openssl ca-certificates
  # the tools the capture's "copy as" commands are run with in the tests,
  # and the compiler the spy's generated C# is compiled with
  curl python3-requests mono-mcs
  # the library-based mojibake repair the repair's benchmark compares with
  python3-charset-normalizer
  # the native fuzz build (scripts/fuzz.sh): clang with libFuzzer, zlib
  clang libclang-rt-14-dev zlib1g-dev
  # Authenticode signatures of the release's programs (scripts/sign-release.sh)
  osslsigncode
)

installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing=()
for p in "${packages[@]}"; do
  installed "$p" || missing+=("$p")
done

# The release build is 32-bit: Wine runs it with its i386 half. Where the
# i386 packages cannot be had, the 32-bit tests are skipped (scripts/test.sh
# says so); that never stops the rest of the set-up.
want_wine32=0
installed wine32:i386 || want_wine32=1
if ((want_wine32)) && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi

if ((${#missing[@]} || want_wine32)); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    apt-get install -y -q --no-install-recommends "${missing[@]}"
  fi
  if ((want_wine32)); then
    echo "setup: installing wine32:i386"
    apt-get install -y -q --no-install-recommends wine32:i386 ||
      echo "setup: wine32:i386 could not be installed; 32-bit programs will not run here"
  fi
fi

# Wine garbles Chinese in command lines and file names without these locales.
need_gen=0
for loc in zh_CN.UTF-8 en_US.UTF-8; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc/UTF-8/utf8}$"; then
    sed -i "s/^# *\(${loc} UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${loc} UTF-8" /etc/locale.gen || echo "${loc} UTF-8" >> /etc/locale.gen
    need_gen=1
  fi
done
if ((need_gen)); then locale-gen; fi

# Where the kernel refuses 32-bit programs, qemu-i386 runs Wine's i386 half.
bash "$(dirname "$0")/setup-i386.sh"

# uchardet's test files (the library itself is in third_party/uchardet),
# which the text-file tests read, from Debian's source package.
bash "$(dirname "$0")/fetch-uchardet.sh"

# har-validator, which the tests check the HAR files Korrin writes with.
# Node and npm come with the machine; Debian's are taken where they do not.
if ! command -v npm >/dev/null; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -q --no-install-recommends nodejs npm
fi
har_check="$(cd "$(dirname "$0")/.." && pwd)/testsupport/har_check"
if [ ! -d "$har_check/node_modules/har-validator" ]; then
  (cd "$har_check" && npm ci --no-audit --no-fund --loglevel=error)
fi
