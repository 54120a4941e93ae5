#!/usr/bin/env bash
# Signs update packages for the updater, which installs a package only when
# "<package address>.sig" verifies against dist/update.pub (ECDSA P-256 over
# SHA-256, the DER signature `openssl dgst -sha256 -sign` writes).
#
#   scripts/sign-release.sh keygen KEY.pem    make a release key (kept off the repository)
#                                             and write its public half to dist/update.pub
#   scripts/sign-release.sh sign PACKAGE [KEY.pem]
#                                             write PACKAGE.sig and check it
#   scripts/sign-release.sh verify PACKAGE [PUBLIC.pem]
#                                             check PACKAGE.sig (default key: dist/update.pub)
#
# KEY.pem defaults to $KORRIN_RELEASE_KEY. Upload PACKAGE.sig next to the
# package, under the package's address followed by ".sig".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
public="$root/dist/update.pub"

die() { echo "sign-release: $*" >&2; exit 1; }
command -v openssl >/dev/null || die "openssl is needed (apt-get install openssl)"

case "${1:-}" in
  keygen)
    key=${2:-}
    [ -n "$key" ] || die "usage: $0 keygen KEY.pem"
    [ -e "$key" ] && die "$key exists; not overwriting a key"
    case "$(cd "$(dirname "$key")" && pwd)/" in "$root"/*) die "keep the private key outside the repository";; esac
    (umask 077 && openssl ecparam -name prime256v1 -genkey -noout | openssl pkcs8 -topk8 -nocrypt -out "$key")
    openssl pkey -in "$key" -pubout -out "$public"
    echo "private key: $key (keep it safe and secret)"
    echo "public key:  $public (ship it beside update.exe)"
    ;;
  sign)
    package=${2:-}
    key=${3:-${KORRIN_RELEASE_KEY:-}}
    [ -f "$package" ] || die "usage: $0 sign PACKAGE [KEY.pem]"
    [ -f "$key" ] || die "no private key: pass KEY.pem or set KORRIN_RELEASE_KEY"
    openssl dgst -sha256 -sign "$key" -out "$package.sig" "$package"
    openssl pkey -in "$key" -pubout -out "$package.pub.tmp"
    if openssl dgst -sha256 -verify "$package.pub.tmp" -signature "$package.sig" "$package" >/dev/null; then
      rm -f "$package.pub.tmp"
    else
      rm -f "$package.pub.tmp" "$package.sig"
      die "the new signature does not verify"
    fi
    if ! cmp -s <(openssl pkey -in "$key" -pubout) "$public"; then
      echo "sign-release: warning: this key is not the one in dist/update.pub; installed updaters will refuse the package" >&2
    fi
    echo "$package.sig"
    ;;
  verify)
    package=${2:-}
    key=${3:-$public}
    [ -f "$package" ] && [ -f "$package.sig" ] || die "usage: $0 verify PACKAGE [PUBLIC.pem] (PACKAGE.sig beside it)"
    openssl dgst -sha256 -verify "$key" -signature "$package.sig" "$package"
    ;;
  *)
    sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
    ;;
esac
