#!/usr/bin/env bash
# The release made in one command (scripts/release.sh --no-build) from this
# build's staged programs, with a code-signing certificate made here for the
# test and the updater's test-only key: every .exe and .dll of the release
# folder is signed by that certificate (one unsigned or signed by another is
# refused), the printed size and SHA-256 are the package's, and update.exe
# installs the package as a user's update does (updater_test's
# UpdaterRun.AReleasePackageInstallsOverTheProgramFolder).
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

# ---- The release
out="$work/out"
if ! bash "$root/scripts/release.sh" --no-build --build-dir "$build" --cert "$work/ours.pem" --key "$work/ours.key" \
       --update-key "$root/tests/fixtures/update-test-key.pem" --update-key-not-shipped --out "$out" \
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
       --update-key "$root/tests/fixtures/update-test-key.pem" --out "$work/refused" > "$work/refused.log" 2>&1 &&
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
