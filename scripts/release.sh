#!/usr/bin/env bash
# Makes a release in one command: builds the 32-bit (i686) programs, copies
# the program folder a user gets (the built programs and libraries of the
# staged folder and the files of dist/), signs every .exe and .dll with
# Authenticode, packs the folder into the update package the updater
# installs (a zip of the folder's contents, deflated), signs the package for
# the updater and prints what to publish.
#
#   scripts/release.sh --cert CERT.pem --key KEY.pem --update-key UPDATE.pem
#                      [--address http://HOST/PATH/Korrin-VERSION.zip] [--official URL]
#                      [--notice TEXT] [--timestamp URL] [--url URL]
#                      [--out FOLDER] [--build-dir FOLDER] [--no-build]
#                      [--update-key-not-shipped]
#
#   --cert, --key     the code-signing certificate and its private key
#                     ($KORRIN_CODESIGN_CERT, $KORRIN_CODESIGN_KEY)
#   --update-key      the update key of `sign-release.sh keygen` ($KORRIN_RELEASE_KEY)
#   --address         where the package will be downloaded from: the updater
#                     takes only http:// addresses that name a .zip
#   --official        the official site the updater's hyperlink opens
#   --notice          the feed's 公告
#   --timestamp       an RFC 3161 timestamp server for the Authenticode
#                     signatures; none is asked without it
#   --url             the address the Authenticode signatures name
#   --out             where the release goes (default build/release)
#   --build-dir       the i686 build to make and take the programs from
#                     (default build/i686, or $KORRIN_RELEASE_BUILD)
#   --no-build        take the build's staged folder as it is
#   --update-key-not-shipped
#                     sign the package with an update key whose public half
#                     is not dist/update.pub (a test key); installed
#                     updaters refuse such a package
#
# Writes into the output folder Korrin-VERSION/ (the signed program folder),
# Korrin-VERSION.zip with its .sig, and Korrin-VERSION.feed.txt, the feed
# article in GBK. The package leaves Start.ini out: an update keeps the
# user's settings (a new install takes the folder's). Any missing piece
# stops the run with a line saying what.
#
# Private keys stay outside the repository and out of the folder: a key
# given that lies inside the repository (through a symbolic link or ".."
# too, or a hard link) is refused; dist/ may hold only plain files and
# folders (a symbolic link would be packed as the bytes it points to); the
# folder is scanned, binary files too, for keys in every form
# (scripts/find-private-keys.py: PEM, DER, PKCS#12), and a scan that cannot
# be done stops the release like a key found. The feed's texts may not hold
# the feed's own markers or line breaks, which would make every Korrin read
# other fields than were meant.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=scripts/private-keys.sh
. "$root/scripts/private-keys.sh"

die() { echo "release: $*" >&2; exit 1; }
usage() { sed -n '2,/^set -euo/p' "$0" | sed -n 's/^# \{0,1\}//p'; exit 2; }

cert=${KORRIN_CODESIGN_CERT:-} code_key=${KORRIN_CODESIGN_KEY:-} update_key=${KORRIN_RELEASE_KEY:-}
address='' official='' notice='' timestamp='' info_url=''
out="$root/build/release" build=${KORRIN_RELEASE_BUILD:-$root/build/i686} make_build=1 any_update_key=0
while [ $# -gt 0 ]; do
  case $1 in
    --cert|--key|--update-key|--address|--official|--notice|--timestamp|--url|--out|--build-dir)
      [ $# -ge 2 ] || die "$1 needs a value"
      case $1 in
        --cert) cert=$2;; --key) code_key=$2;; --update-key) update_key=$2;;
        --address) address=$2;; --official) official=$2;; --notice) notice=$2;;
        --timestamp) timestamp=$2;; --url) info_url=$2;; --out) out=$2;; --build-dir) build=$2;;
      esac
      shift 2;;
    --no-build) make_build=0; shift;;
    --update-key-not-shipped) any_update_key=1; shift;;
    -h|--help) usage;;
    *) die "unknown argument $1 (--help lists them)";;
  esac
done

# ---- Everything there before anything is made
for tool in openssl osslsigncode python3 sha256sum; do
  command -v "$tool" >/dev/null || die "$tool is needed (scripts/setup.sh installs it)"
done
[ -f "$cert" ] || die "no code-signing certificate: pass --cert CERT.pem or set KORRIN_CODESIGN_CERT"
[ -f "$code_key" ] || die "no code-signing key: pass --key KEY.pem or set KORRIN_CODESIGN_KEY"
[ -f "$update_key" ] || die "no update key: pass --update-key KEY.pem or set KORRIN_RELEASE_KEY"
# Installed updaters check the package with the public key shipped beside
# them: a package signed with another key would be refused by every one.
if [ "$any_update_key" = 0 ] && ! cmp -s <(openssl pkey -in "$update_key" -pubout 2>/dev/null) "$root/dist/update.pub"; then
  die "the update key's public half is not dist/update.pub; installed updaters would refuse the package"
fi
if where=$(repository_holds "$root" "$code_key"); then die "keep the code-signing key outside the repository: $where"; fi
if where=$(repository_holds "$root" "$update_key"); then die "keep the update key outside the repository: $where"; fi
if [ -n "$address" ]; then
  # As the updater reads its address (updater/update_job.cpp): http:// only,
  # and the package kind from the name.
  case $address in http://?*) ;; *) die "--address must begin with http:// (the updater takes no other): $address";; esac
  lower=${address,,}
  case $lower in
    *.zip) ;;
    *.exe) die "--address names an .exe; the updater would take the package for a program: $address";;
    *.zip*) ;;
    *) die "--address must name a .zip, or the updater refuses it: $address";;
  esac
fi
if [ -n "$official" ]; then
  case ${official,,} in http://?*|https://?*) ;; *) die "--official must be an http:// or https:// address: $official";; esac
fi

version=$(sed -n 's/^#define KORRIN_VERSION_TEXT "\(.*\)"$/\1/p' "$root/core/version.h" 2>/dev/null || true)
[ -n "$version" ] || version=$(sed -n 's/.*kOwnVersion\[\] = "\(.*\)";$/\1/p' "$root/core/feed.h")
[ -n "$version" ] || die "no version found in core/version.h or core/feed.h"
name="Korrin-$version"

# The feed's texts. Korrin reads the article between the first 文章开始 and
# the next 文章结束, and each field from the first NAME[ to the next ]NAME
# (core/feed.h): a value holding one of these markers would end the article
# early or be read as another field (a 下载地址[...]下载地址 inside the
# notice is the address every Korrin downloads), and a line break would
# end the field's line. The two addresses travel on in the updater's command
# line (core/update_command.h), where <#> parts the fields, <?> is a space
# and a double quote is lost.
feed_markers=(文章开始 文章结束)
for field in 最新版本 公告 官方 下载地址 广告LOGO 广告LOGO地址 期待LOGO 期待地址; do
  feed_markers+=("$field[" "]$field")
done
check_feed_text() {  # WHAT VALUE [command line]
  local what=$1 value=$2 marker
  case $value in *$'\r'*|*$'\n'*) die "$what holds a line break; the feed's fields are one line each";; esac
  for marker in "${feed_markers[@]}"; do
    case $value in *"$marker"*) die "$what holds the feed's marker $marker; Korrin would read another field than meant";; esac
  done
  if [ $# -gt 2 ]; then
    for marker in '<#>' '<?>' '"'; do
      case $value in *"$marker"*) die "$what holds $marker, which the updater's command line would not carry whole";; esac
    done
  fi
}
check_feed_text "the version (core/version.h)" "$version"
check_feed_text "--notice" "$notice"
check_feed_text "--official" "$official" command-line
check_feed_text "--address" "$address" command-line
shown_address=${address:-http://HOST/PATH/$name.zip}
article() {
  printf '文章开始\r\n最新版本[%s]最新版本\r\n公告[%s]公告\r\n官方[%s]官方\r\n下载地址[%s]下载地址\r\n文章结束\r\n' \
    "$version" "$notice" "$official" "$shown_address"
}
# The article in GBK, as the feed page is read (core/feed.h); it must read
# back as Korrin reads it, every field the value given.
feed_article() {
  article | python3 -c '
import sys
names = ["最新版本", "公告", "官方", "下载地址"]
text = sys.stdin.buffer.read().decode("utf-8")
try:
    gbk = text.encode("gbk")
except UnicodeEncodeError:
    sys.exit("release: the feed'"'"'s texts have characters GBK has not")
def between(t, start, end):
    s = t.find(start)
    if s < 0:
        return ""
    e = t.find(end, s + len(start))
    return t[s + len(start):e] if e > s + len(start) else ""
article = between(gbk.decode("gbk"), "文章开始", "文章结束")
for name, value in zip(names, sys.argv[1:]):
    if between(article, name + "[", "]" + name) != value:
        sys.exit("release: the feed article would not read back its field %s" % name)
sys.stdout.buffer.write(gbk)
' "$version" "$notice" "$official" "$shown_address"
}
feed_article > /dev/null || exit 1

# ---- The 32-bit build
build=$(realpath -m "$build")
if ((make_build)); then
  command -v cmake >/dev/null && command -v ninja >/dev/null || die "cmake and ninja are needed (scripts/setup.sh)"
  echo "== build i686 in $build"
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build"
fi
stage="$build/stage"
[ -d "$stage" ] || die "no staged program folder at $stage (build first, or leave out --no-build)"
for f in Korrin.exe update.exe tool/sievo.exe; do
  [ -f "$stage/$f" ] || die "the build lacks $f ($stage)"
done
# The release is the 32-bit build: the machine field of each program's PE header.
for f in Korrin.exe update.exe tool/sievo.exe; do
  machine=$(python3 - "$stage/$f" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read(4096)
at = struct.unpack_from('<I', data, 0x3C)[0]
print('%04x' % struct.unpack_from('<H', data, at + 4)[0] if data[at:at + 4] == b'PE\0\0' else 'none')
PY
)
  [ "$machine" = 014c ] || die "$stage/$f is not a 32-bit x86 program (machine $machine): the release is the i686 build"
done

# ---- The program folder: the built programs and libraries, and dist/
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Lists what is in a folder (find's tests follow), NUL-separated, into a
# file; a listing that fails stops the release, never passing a part over.
list_into() {  # FILE FOLDER [find tests...]
  local file=$1 folder=$2
  shift 2
  find "$folder" -mindepth 1 "$@" -print0 > "$file.unsorted" || die "$folder could not be listed"
  LC_ALL=C sort -z "$file.unsorted" > "$file" || die "$folder could not be listed"
}
# What is neither a plain file nor a folder, as "PATH (what it is)".
not_plain() {  # FOLDER
  local listing="$scratch/not-plain" f
  list_into "$listing" "$1" ! -type f ! -type d
  while IFS= read -r -d '' f; do
    case $(stat -c %F -- "$f") in
      'symbolic link') echo "${f#"$1/"} (a symbolic link to $(readlink -- "$f"))";;
      *) echo "${f#"$1/"} (a $(stat -c %F -- "$f"))";;
    esac
  done < "$listing"
}
[ -d "$root/dist" ] && [ ! -L "$root/dist" ] || die "dist/ must be a folder of the repository, not a symbolic link"
strange=$(not_plain "$root/dist") || exit 1
[ -z "$strange" ] || die "dist/ may hold only plain files and folders; it holds:"$'\n'"$strange"
mkdir -p "$out"
out=$(cd "$out" && pwd)
folder="$out/$name"
rm -rf "$folder" "$out/$name.zip" "$out/$name.zip.sig" "$out/$name.feed.txt"
mkdir -p "$folder"
cp -R "$root/dist/." "$folder/"
programs=0
list_into "$scratch/programs" "$stage" -type f \( -iname '*.exe' -o -iname '*.dll' \)
while IFS= read -r -d '' f; do
  relative=${f#"$stage/"}
  base=$(basename "$relative")
  # The tests' programs stay out of a user's folder, should one be staged.
  if [ -e "$build/tests/$base" ]; then
    echo "left out, a program of the tests: $relative"
    continue
  fi
  mkdir -p "$folder/$(dirname "$relative")"
  cp "$f" "$folder/$relative"
  programs=$((programs + 1))
done < "$scratch/programs"
# Anything else the stage holds is neither built nor shipped from dist/: a
# file a run of the programs left there (a changed Start.ini, a logo cache)
# must not reach users.
strays=()
list_into "$scratch/staged" "$stage" -type f
while IFS= read -r -d '' f; do
  relative=${f#"$stage/"}
  case ${relative,,} in *.exe|*.dll) continue;; esac
  if [ ! -f "$root/dist/$relative" ]; then
    strays+=("$relative")
  elif ! cmp -s "$f" "$root/dist/$relative"; then
    strays+=("$relative (differs from dist/$relative)")
  fi
done < "$scratch/staged"
strange=$(not_plain "$folder") || exit 1
[ -z "$strange" ] || die "the program folder may hold only plain files and folders; it holds:"$'\n'"$strange"
# No private key reaches users, whatever dist/ was given: every file is
# read, binary ones too, and only a scan that was done whole and found
# nothing lets the release go on.
scan_status=0
keys=$(python3 "$root/scripts/find-private-keys.py" "$folder") || scan_status=$?
case $scan_status in
  0) ;;
  3) die "the program folder holds private keys ($folder):"$'\n'"$keys";;
  *) die "the program folder could not be scanned for private keys (status $scan_status); nothing is released unscanned";;
esac
if [ ${#strays[@]} -gt 0 ]; then
  printf 'release: the stage holds files that are neither built nor in dist/:\n' >&2
  printf '  %s\n' "${strays[@]}" >&2
  die "remove them (or the whole stage, then build again) so they do not reach users"
fi

# ---- Authenticode
sign_args=(--cert "$cert" --key "$code_key")
[ -n "$timestamp" ] && sign_args+=(--timestamp "$timestamp")
[ -n "$info_url" ] && sign_args+=(--url "$info_url")
echo "== Authenticode"
bash "$root/scripts/sign-release.sh" authenticode "$folder" "${sign_args[@]}"
bash "$root/scripts/sign-release.sh" authenticode-verify "$folder" --cert "$cert" >/dev/null ||
  die "the signed folder does not verify"

# ---- The update package: the folder's contents at the top of the archive,
# deflated, no zip64 (what updater/zip_archive.h reads)
package="$out/$name.zip"
echo "== package"
python3 - "$folder" "$package" <<'PY'
import os, stat, sys, zipfile
folder, package = sys.argv[1], sys.argv[2]
names = []
def refuse(error):
    sys.exit('release: %s could not be read for the package: %s' % (error.filename, error.strerror))
for top, dirs, files in os.walk(folder, onerror=refuse):
    dirs.sort()
    # Only plain files and folders: a symbolic link would be packed as what it points to.
    for f in dirs + files:
        mode = os.lstat(os.path.join(top, f)).st_mode
        if not (stat.S_ISREG(mode) or stat.S_ISDIR(mode)):
            sys.exit('release: %s is not a plain file or folder' % os.path.join(top, f))
    for f in sorted(files):
        # The user's settings: an update replaces the top folder's files.
        if top == folder and f.lower() == 'start.ini':
            continue
        path = os.path.join(top, f)
        names.append((os.path.relpath(path, folder).replace(os.sep, '/'), path))
if len(names) >= 0xFFFF:
    sys.exit('release: too many files for a zip without zip64')
with zipfile.ZipFile(package, 'w', zipfile.ZIP_DEFLATED, allowZip64=False, compresslevel=9) as z:
    for name, path in names:
        z.write(path, name)
with zipfile.ZipFile(package) as z:
    bad = z.testzip()
    if bad or len(z.infolist()) != len(names):
        sys.exit('release: the package does not read back whole (%s)' % bad)
PY
bash "$root/scripts/sign-release.sh" sign "$package" "$update_key" >/dev/null
public="$scratch/update.pub"
openssl pkey -in "$update_key" -pubout -out "$public"
bash "$root/scripts/sign-release.sh" verify "$package" "$public" >/dev/null || die "the package's signature does not verify"

# ---- What to publish
size=$(stat -c %s "$package")
sha256=$(sha256sum "$package" | cut -d' ' -f1)
feed="$out/$name.feed.txt"
feed_article > "$feed"
signer=$(openssl x509 -in "$cert" -noout -subject | sed 's/^subject= *//')
fields="Korrin自动更新程序<#>如果更新不了,请直接到官方下载,点击进入<#>${official}<#>C:\\Korrin\\Korrin.exe<#>${shown_address}<#>更新完成<#>真"

echo "== release $version (i686)"
echo "program folder: $folder ($programs programs and libraries signed by $signer)"
echo "package:        $package"
echo "signature:      $package.sig"
echo "size:           $size bytes"
echo "SHA-256:        $sha256"
echo
echo "Publish the package at $shown_address"
echo "and its signature at   $shown_address.sig"
[ -n "$address" ] || echo "(--address gives the real address; the updater takes only http:// addresses that name a .zip)"
echo
echo "The feed page, the address Start.ini's [更新] 地址 names, carries this article"
echo "(in GBK, as written to $feed):"
article | sed 's/\r$//; s/^/  /'
echo
echo "Korrin then starts the updater so (fields joined with <#>, spaces written <?>):"
echo "  update.exe ${fields// /<?>}"
echo "Files in the package's subfolders (tool\\sievo.exe) are only added where missing; the top folder's replace the user's."
