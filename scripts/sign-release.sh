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
#
# Authenticode, so Windows names the publisher of the programs (osslsigncode):
#   scripts/sign-release.sh authenticode FOLDER|FILE... [--cert CERT.pem] [--key KEY.pem]
#                                             [--timestamp URL] [--url URL]
#                                             sign every .exe and .dll (folders: at any depth)
#                                             in place: SHA-256, described "Korrin"; each
#                                             file is signed into a copy, the copy verified,
#                                             then moved over the file
#   scripts/sign-release.sh authenticode-verify FOLDER|FILE... [--cert CERT.pem]
#                                             check each .exe and .dll is signed and intact;
#                                             with CERT.pem, signed by exactly that certificate
#
# CERT.pem (the certificate, its chain may follow) defaults to
# $KORRIN_CODESIGN_CERT, KEY.pem to $KORRIN_CODESIGN_KEY. A timestamp server is
# asked only when --timestamp names one; nothing else goes to the network.
# Private keys stay outside the repository: keygen, sign and authenticode
# refuse a key that lies inside it (a symbolic link, ".." or a hard link
# leading there counts), so no key can be committed or packed along.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
public="$root/dist/update.pub"
# shellcheck source=scripts/private-keys.sh
. "$root/scripts/private-keys.sh"

die() { echo "sign-release: $*" >&2; exit 1; }
command -v openssl >/dev/null || die "openssl is needed (apt-get install openssl)"

# Refuses a private key that lies inside the repository, where a commit
# could take it along.
key_off_repository() {
  local where
  if where=$(repository_holds "$root" "$1"); then die "keep the private key outside the repository: $where"; fi
}

# ---- Authenticode

# The options of the authenticode subcommands: targets (folders and files)
# and the certificate, key, timestamp server and address.
targets=() cert=${KORRIN_CODESIGN_CERT:-} code_key=${KORRIN_CODESIGN_KEY:-} timestamp='' info_url=''
read_authenticode_options() {
  while [ $# -gt 0 ]; do
    case $1 in
      --cert) [ $# -ge 2 ] || die "--cert needs a file"; cert=$2; shift 2;;
      --key) [ $# -ge 2 ] || die "--key needs a file"; code_key=$2; shift 2;;
      --timestamp) [ $# -ge 2 ] || die "--timestamp needs an address"; timestamp=$2; shift 2;;
      --url) [ $# -ge 2 ] || die "--url needs an address"; info_url=$2; shift 2;;
      -*) die "unknown option $1";;
      *) targets+=("$1"); shift;;
    esac
  done
  [ ${#targets[@]} -gt 0 ] || die "name the folders or files to sign or check"
  command -v osslsigncode >/dev/null || die "osslsigncode is needed (apt-get install osslsigncode)"
}

# The .exe and .dll files of the targets, at any depth of a folder, into
# the array pe_files; a target that is missing, or names none, stops the run.
pe_files=()
list_pe_files() {
  local t found
  for t in "${targets[@]}"; do
    if [ -d "$t" ]; then
      mapfile -d '' found < <(find "$t" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | LC_ALL=C sort -z)
      [ ${#found[@]} -gt 0 ] || die "no .exe or .dll in $t"
      pe_files+=("${found[@]}")
    elif [ -f "$t" ]; then
      pe_files+=("$t")
    else
      die "no such file or folder: $t"
    fi
  done
}

# What osslsigncode verify is given: with a certificate, the system's
# authorities plus that file (so a certificate of one's own is trusted as
# well) and its SHA-256 fingerprint, which the signer must have; never the
# network for revocation lists.
verify_args=() work=''
prepare_verify() {
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  verify_args=()
  if [ -n "$cert" ]; then
    [ -f "$cert" ] || die "no certificate file: $cert"
    local fingerprint
    fingerprint=$(openssl x509 -in "$cert" -outform DER | openssl dgst -sha256 -r | cut -c1-64) ||
      die "$cert holds no certificate"
    [ ${#fingerprint} -eq 64 ] || die "$cert holds no certificate"
    { [ -f /etc/ssl/certs/ca-certificates.crt ] && cat /etc/ssl/certs/ca-certificates.crt; cat "$cert"; } > "$work/trusted.pem"
    verify_args+=(-CAfile "$work/trusted.pem" -require-leaf-hash "sha256:$fingerprint")
  fi
  # Newer versions fetch the revocation lists a certificate points to unless told not to.
  # (The help text is read whole first: grep -q ending the pipe early
  # would fail it under pipefail.)
  local help
  help=$(osslsigncode --help 2>&1 || true)
  if grep -q -- '-ignore-cdp' <<<"$help"; then verify_args+=(-ignore-cdp); fi
}

# Checks one file; prints why when it fails.
verify_pe() {
  local file=$1 out
  if out=$(osslsigncode verify "${verify_args[@]}" -in "$file" 2>&1); then
    return 0
  fi
  local why
  why=$(echo "$out" | grep -m1 -E 'No signature found|Leaf hash match: failed|Signature verification: failed|MISMATCH|[Ee]rror' || true)
  echo "sign-release: $file: ${why:-not verified}" >&2
  return 1
}

case "${1:-}" in
  keygen)
    key=${2:-}
    [ -n "$key" ] || die "usage: $0 keygen KEY.pem"
    [ -e "$key" ] && die "$key exists; not overwriting a key"
    key_off_repository "$key"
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
    key_off_repository "$key"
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
  authenticode)
    shift
    read_authenticode_options "$@"
    [ -f "$cert" ] || die "no certificate: pass --cert CERT.pem or set KORRIN_CODESIGN_CERT"
    [ -f "$code_key" ] || die "no private key: pass --key KEY.pem or set KORRIN_CODESIGN_KEY"
    key_off_repository "$code_key"
    list_pe_files
    prepare_verify
    sign_args=(-certs "$cert" -key "$code_key" -h sha256 -n Korrin)
    [ -n "$info_url" ] && sign_args+=(-i "$info_url")
    [ -n "$timestamp" ] && sign_args+=(-ts "$timestamp")
    n=0
    for file in "${pe_files[@]}"; do
      signed="$work/$n.signed"
      n=$((n + 1))
      osslsigncode sign "${sign_args[@]}" -in "$file" -out "$signed" >"$work/sign.log" 2>&1 ||
        die "$file: osslsigncode sign failed: $(tail -n 3 "$work/sign.log")"
      verify_pe "$signed" || die "$file: the signed copy does not verify; the file is left as it was"
      mode=$(stat -c %a "$file")
      mv -f "$signed" "$file"
      chmod "$mode" "$file"
      echo "signed: $file"
    done
    ;;
  authenticode-verify)
    shift
    read_authenticode_options "$@"
    list_pe_files
    prepare_verify
    failed=0
    for file in "${pe_files[@]}"; do
      if verify_pe "$file"; then echo "verified: $file"; else failed=$((failed + 1)); fi
    done
    ((failed == 0)) || die "$failed of ${#pe_files[@]} files unsigned, altered or ${cert:+not }signed by ${cert:-no trusted certificate}"
    ;;
  *)
    sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p'
    exit 2
    ;;
esac
