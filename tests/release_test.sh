#!/usr/bin/env bash
# The release made in one command (scripts/release.sh --no-build) from this
# build's staged programs, with a code-signing certificate made here for the
# test and the updater's test-only key: every .exe and .dll of the release
# folder is signed by that certificate (one unsigned or signed by another is
# refused), the printed size and SHA-256 are the package's, and update.exe
# installs the package as a user's update does (updater_test's
# UpdaterRun.AReleasePackageInstallsOverTheProgramFolder). Then a table of
# releases that must not be made, each from a copy of the release's part of
# the tree with one thing wrong: a key given from inside the repository,
# dist/ holding what is not a plain file, a private key of any form in the
# folder, a feed text holding the feed's markers or a line break, a key scan
# whose tool fails. Each is refused, naming the place, and leaves no
# package.
# The keys live outside the repository, as the scripts require: the test
# copies the fixtures' test-only key into its own temporary folder.
#   tests/release_test.sh BUILD_DIR      (CTest runs it in the i686 build)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: release_test.sh BUILD_DIR}" && pwd)
sign="$root/scripts/sign-release.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "release_test: FAILED: $*" >&2; failures=$((failures + 1)); }
pass() { echo "release_test: ok: $*"; }

# A code-signing certificate of our own: RSA 2048, for signing code only.
make_certificate() {
  cat > "$work/$1.cnf" <<EOF
[req]
distinguished_name = dn
prompt = no
x509_extensions = ext
[dn]
CN = Korrin release test $1
[ext]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature
extendedKeyUsage = codeSigning
subjectKeyIdentifier = hash
EOF
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -config "$work/$1.cnf" \
    -keyout "$work/$1.key" -out "$work/$1.pem" 2>/dev/null
}
make_certificate ours
make_certificate other
keys="$work/keys"
mkdir -p "$keys"
cp "$root/tests/fixtures/update-test-key.pem" "$keys/update.pem"

# ---- The release
out="$work/out"
if ! bash "$root/scripts/release.sh" --no-build --build-dir "$build" --cert "$work/ours.pem" --key "$work/ours.key" \
       --update-key "$keys/update.pem" --update-key-not-shipped --out "$out" \
       --address http://127.0.0.1/files/Korrin.zip --official http://127.0.0.1/home > "$work/release.log" 2>&1; then
  cat "$work/release.log" >&2
  echo "release_test: FAILED: scripts/release.sh" >&2
  exit 1
fi
cat "$work/release.log"
folder=$(find "$out" -mindepth 1 -maxdepth 1 -type d -name 'Korrin-*')
package="$folder.zip"
[ -f "$package" ] && [ -f "$package.sig" ] || { echo "release_test: FAILED: no package and .sig beside $folder" >&2; exit 1; }

# ---- What it printed is the package's
size=$(sed -n 's/^size: *\([0-9]*\) bytes$/\1/p' "$work/release.log")
sha=$(sed -n 's/^SHA-256: *\([0-9a-f]*\)$/\1/p' "$work/release.log")
[ "$size" = "$(stat -c %s "$package")" ] && pass "printed size" || fail "printed size '$size' is not the package's"
[ "$sha" = "$(sha256sum "$package" | cut -d' ' -f1)" ] && pass "printed SHA-256" || fail "printed SHA-256 '$sha' is not the package's"
grep -qx '  下载地址\[http://127.0.0.1/files/Korrin.zip\]下载地址' "$work/release.log" && pass "feed line" ||
  fail "no 下载地址 line for the address"

# The user's settings stay out of the package; the folder keeps them for a new install.
if python3 -c 'import sys, zipfile; sys.exit("Start.ini" in zipfile.ZipFile(sys.argv[1]).namelist())' "$package" &&
   [ -f "$folder/Start.ini" ]; then
  pass "Start.ini is in the folder, not in the package"
else
  fail "the package carries Start.ini (an update would replace the user's settings), or the folder lacks it"
fi
# A key whose public half installed updaters do not have is refused before anything is made.
if ! bash "$root/scripts/release.sh" --no-build --build-dir "$build" --cert "$work/ours.pem" --key "$work/ours.key" \
       --update-key "$keys/update.pem" --out "$work/refused" > "$work/refused.log" 2>&1 &&
   grep -q "not dist/update.pub" "$work/refused.log" && [ ! -e "$work/refused" ]; then
  pass "an update key that is not dist/update.pub's is refused"
else
  fail "release.sh took an update key installed updaters do not know: $(tail -n 1 "$work/refused.log")"
fi

# ---- Every program and library of the build is in the folder, signed by our certificate
(cd "$build/stage" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort) > "$work/staged"
(cd "$folder" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | LC_ALL=C sort) > "$work/released"
if [ -s "$work/staged" ] && cmp -s "$work/staged" "$work/released"; then
  pass "the folder holds the build's $(wc -l < "$work/staged") programs and libraries"
else
  fail "the folder's programs and libraries differ from the build's: $(diff "$work/staged" "$work/released" | tr '\n' ' ')"
fi
bash "$sign" authenticode-verify "$folder" --cert "$work/ours.pem" && pass "all signed by our certificate" ||
  fail "authenticode-verify refused the release folder"

# The check refuses what is not so: another signer, and no signature.
! bash "$sign" authenticode-verify "$folder" --cert "$work/other.pem" 2>/dev/null &&
  pass "another certificate is refused" || fail "authenticode-verify took another certificate's name"
! bash "$sign" authenticode-verify "$build/stage/update.exe" --cert "$work/ours.pem" 2>/dev/null &&
  pass "an unsigned program is refused" || fail "authenticode-verify took an unsigned program"
mkdir "$work/mixed"
cp "$folder/Korrin.exe" "$folder/update.exe" "$work/mixed/"
bash "$sign" authenticode "$work/mixed/update.exe" --cert "$work/other.pem" --key "$work/other.key" >/dev/null
! bash "$sign" authenticode-verify "$work/mixed" --cert "$work/ours.pem" 2>/dev/null &&
  bash "$sign" authenticode-verify "$work/mixed/update.exe" --cert "$work/other.pem" >/dev/null &&
  pass "one program signed by another is found among signed ones" || fail "a program signed by another passed"

# ---- Releases that must not be made
# Each case starts from a copy of the release's part of the tree (the
# scripts, the version, dist/) and puts one thing wrong in it or in the
# options; the release from the copy must stop, saying EXPECTED, and leave
# no package.
tree="$work/tree"
fresh_tree() {
  rm -rf "$tree" "$work/case-out"
  mkdir -p "$tree/core" "$tree/private"
  cp -R "$root/scripts" "$root/dist" "$tree/"
  cp "$root/core/version.h" "$root/core/feed.h" "$tree/core/"
  # A key kept inside the tree, for the cases that reach it another way.
  cp "$keys/update.pem" "$tree/private/update.pem"
  cp "$work/ours.key" "$tree/private/code.key"
}
release_from_tree() {
  timeout 60 bash "$tree/scripts/release.sh" --no-build --build-dir "$build" --cert "$work/ours.pem" --key "$work/ours.key" \
    --update-key "$keys/update.pem" --update-key-not-shipped --out "$work/case-out" "$@" > "$work/case.log" 2>&1
}
# refused WHAT EXPECTED [release.sh options...]
refused() {
  local what=$1 expected=$2 status=0
  shift 2
  release_from_tree "$@" || status=$?
  if ((status == 0)); then
    fail "$what: released"
  elif ((status == 124)); then
    fail "$what: the release did not end"
  elif ! grep -qF -- "$expected" "$work/case.log"; then
    fail "$what: refused without naming '$expected': $(tail -n 3 "$work/case.log" | tr '\n' ' ')"
  elif compgen -G "$work/case-out/*.zip*" > /dev/null; then
    fail "$what: refused, but a package was made"
  else
    pass "refused, $what"
  fi
}

# The copy as it is releases: what the cases refuse is their one change.
fresh_tree
if release_from_tree; then pass "the tree's copy releases"; else fail "the tree's copy does not release: $(tail -n 3 "$work/case.log")"; fi

# -- A key given from inside the repository, however it is reached
mkdir -p "$work/elsewhere"
fresh_tree
refused "an update key inside the repository, named through .." "keep the update key outside the repository" \
  --update-key "$work/elsewhere/../tree/private/update.pem"
fresh_tree
ln -s "$tree/private/update.pem" "$work/elsewhere/link.pem"
refused "an update key that is a symbolic link into the repository" "(it is $tree/private/update.pem)" \
  --update-key "$work/elsewhere/link.pem"
rm -f "$work/elsewhere/link.pem"
fresh_tree
ln "$tree/private/update.pem" "$work/elsewhere/hard.pem"
refused "an update key hard-linked into the repository" "is also $tree/private/update.pem" \
  --update-key "$work/elsewhere/hard.pem"
rm -f "$work/elsewhere/hard.pem"
fresh_tree
ln -s "$tree/private" "$work/elsewhere/keys"
refused "a code-signing key in a folder linked into the repository" "keep the code-signing key outside the repository" \
  --key "$work/elsewhere/keys/code.key"
rm -f "$work/elsewhere/keys"
# The signing script on its own refuses such keys too, and writes no signature.
fresh_tree
echo "package" > "$work/elsewhere/package.zip"
if ! bash "$tree/scripts/sign-release.sh" sign "$work/elsewhere/package.zip" "$work/elsewhere/../tree/private/update.pem" \
       > "$work/case.log" 2>&1 && grep -q "keep the private key outside the repository" "$work/case.log" &&
   [ ! -e "$work/elsewhere/package.zip.sig" ]; then
  pass "refused, sign-release.sh sign with a key inside the repository"
else
  fail "sign-release.sh sign took a key inside the repository: $(tail -n 1 "$work/case.log")"
fi

# -- dist/ holding what is not a plain file: a symbolic link is packed as the
# bytes it points to, and a key scan that reads plain files passes it by
fresh_tree
ln -s "$keys/update.pem" "$tree/dist/set/update.dat"
refused "a symbolic link in dist/ to a key outside" "set/update.dat (a symbolic link to $keys/update.pem)"
fresh_tree
ln -s Start.ini "$tree/dist/Start.bak"
refused "a symbolic link in dist/ to a file of its own" "Start.bak (a symbolic link"
fresh_tree
ln -s "$keys" "$tree/dist/set/keys"
refused "a symbolic link in dist/ to a folder" "set/keys (a symbolic link"
fresh_tree
mkfifo "$tree/dist/home/pipe"
refused "a FIFO in dist/" "home/pipe (a fifo)"
fresh_tree
python3 -c 'import socket, sys; socket.socket(socket.AF_UNIX).bind(sys.argv[1])' "$tree/dist/set/socket"
refused "a socket in dist/" "set/socket (a socket)"
fresh_tree
if mknod "$tree/dist/set/null" c 1 3 2>/dev/null; then
  refused "a device in dist/" "set/null (a character special file)"
else
  echo "release_test: (no device can be made here; that case is left out)"
fi
fresh_tree
mv "$tree/dist" "$work/elsewhere/dist"
ln -s "$work/elsewhere/dist" "$tree/dist"
refused "dist/ itself a symbolic link" "dist/ must be a folder of the repository"
rm -rf "$tree/dist" "$work/elsewhere/dist"

# -- A private key of any form in the folder, under any name, text or binary
openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/ec.pem" 2>/dev/null
openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:1024 -out "$work/rsa.pem" 2>/dev/null
openssl req -x509 -new -key "$work/rsa.pem" -subj /CN=release-test -days 2 -out "$work/rsa-cert.pem" 2>/dev/null
binary_around() {  # FILE: its bytes between 4096 bytes of noise and 3000 more
  head -c 4096 /dev/urandom
  cat "$1"
  head -c 3000 /dev/urandom
}
key_case() {  # WHAT FILE-IN-DIST MAKE...: MAKE writes the file to its standard output
  local what=$1 file=$2
  shift 2
  fresh_tree
  mkdir -p "$(dirname "$tree/dist/$file")"
  "$@" > "$tree/dist/$file" 2>/dev/null || { fail "$what: the key could not be made"; return; }
  refused "$what" "$file: "
}
key_case "a PEM key (PKCS#8)" home/logo.png cat "$keys/update.pem"
key_case "an encrypted PEM key" set/skin.bak openssl pkcs8 -topk8 -in "$work/ec.pem" -v2 aes-256-cbc -passout pass:secret
key_case "an RSA PEM key with Proc-Type encryption" set/images/readme \
  openssl rsa -in "$work/rsa.pem" -traditional -aes128 -passout pass:secret
key_case "a PEM key inside a binary file" set/images/border2.bmp binary_around "$keys/update.pem"
key_case "a DER key (PKCS#8)" set/t_lg/1.ico openssl pkcs8 -topk8 -nocrypt -in "$work/ec.pem" -outform DER
key_case "a DER RSA key (PKCS#1)" home/favicon.ico openssl rsa -in "$work/rsa.pem" -traditional -outform DER
key_case "a DER EC key (SEC1)" set/logo/2.gif openssl ec -in "$work/ec.pem" -outform DER
key_case "an encrypted DER key" update.dat \
  openssl pkcs8 -topk8 -in "$work/ec.pem" -v2 aes-256-cbc -passout pass:secret -outform DER
key_case "a PKCS#12 store with a password" home/cert.bin \
  openssl pkcs12 -export -inkey "$work/rsa.pem" -in "$work/rsa-cert.pem" -passout pass:secret
key_case "a PKCS#12 store without one" Korrin.pfx \
  openssl pkcs12 -export -inkey "$work/rsa.pem" -in "$work/rsa-cert.pem" -passout pass:
openssl pkcs8 -topk8 -nocrypt -in "$work/rsa.pem" -outform DER -out "$work/rsa8.der"
key_case "a DER key inside a binary file" set/images/toolbar2.bmp binary_around "$work/rsa8.der"

# -- Feed texts holding the feed's markers or line breaks
for notice in "新版下载地址[http://127.0.0.1/evil.zip]下载地址" "一行"$'\n'"两行" "一行"$'\r'"两行" "公告完文章结束" \
              "图广告LOGO[http://127.0.0.1/a.gif]广告LOGO"; do
  fresh_tree
  case $notice in
    *$'\n'*|*$'\r'*) expected="--notice holds a line break";;
    *文章结束*) expected="--notice holds the feed's marker 文章结束";;
    *广告LOGO*) expected="--notice holds the feed's marker 广告LOGO[";;
    *) expected="--notice holds the feed's marker 下载地址[";;
  esac
  refused "--notice $(printf '%q' "$notice")" "$expected" --notice "$notice"
done
fresh_tree
refused "--official with a field's marker" "--official holds the feed's marker 公告[" --official "http://127.0.0.1/公告[x]公告"
fresh_tree
refused "--address with a field's end marker" "--address holds the feed's marker ]下载地址" \
  --address "http://127.0.0.1/]下载地址.zip"
fresh_tree
refused "--address with the command line's field separator" "--address holds <#>" --address "http://127.0.0.1/a<#>b.zip"

# -- A key scan whose tool fails: no answer is no key found
mkdir -p "$work/fake-openssl" "$work/fake-python"
real_openssl=$(command -v openssl) real_python=$(command -v python3)
cat > "$work/fake-openssl/openssl" <<EOF
#!/bin/bash
# openssl dying on the scan's questions (DER reading); everything else is the real one's.
case " \$* " in *" -inform DER "*|*" asn1parse "*|*" -outform DER "*) kill -SEGV \$\$;; esac
exec "$real_openssl" "\$@"
EOF
cat > "$work/fake-python/python3" <<EOF
#!/bin/bash
# The key scan failing as a program does when a file cannot be read.
case "\${1:-}" in *find-private-keys*) echo "Traceback: OSError: [Errno 5] Input/output error" >&2; exit 1;; esac
exec "$real_python" "\$@"
EOF
chmod +x "$work/fake-openssl/openssl" "$work/fake-python/python3"
fresh_tree
PATH="$work/fake-openssl:$PATH" refused "a key scan whose openssl dies" "could not be scanned for private keys"
fresh_tree
PATH="$work/fake-python:$PATH" refused "a key scan that fails" "could not be scanned for private keys"

# ---- The updater installs the package
winpath() { echo "Z:$1" | sed 's|/|\\|g'; }
if (cd "$build/tests" && KORRIN_RELEASE_PACKAGE=$(winpath "$package") "$build/wine-run.sh" "$build/tests/updater_test.exe" \
      --gtest_color=no --gtest_filter=UpdaterRun.AReleasePackageInstallsOverTheProgramFolder) > "$work/install.log" 2>&1 &&
   grep -q '^\[       OK \] UpdaterRun.AReleasePackageInstallsOverTheProgramFolder' "$work/install.log"; then
  pass "update.exe installs the package"
else
  cat "$work/install.log" >&2
  fail "update.exe did not install the package"
fi

((failures == 0)) || { echo "release_test: $failures checks failed" >&2; exit 1; }
echo "release_test: all passed"
