#!/usr/bin/env bash
# Sets up what is missing, builds both architectures and runs every test of
# both builds under Wine, each build in its own Wine prefix. The 32-bit
# (i686) build is the release users download; where this machine cannot run
# 32-bit programs at all, its suite is skipped with a line that says why and
# the x86_64 suite alone decides. Exits non-zero when anything fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/display.sh

bash scripts/setup.sh

t0=$(date +%s)
for arch in x86_64 i686; do
  echo "== build $arch"
  cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "build/$arch"
done
t1=$(date +%s)
echo "== built both architectures in $((t1 - t0)) s"

korrin_ensure_display
cleanup() {
  for arch in x86_64 i686; do
    WINEPREFIX="$root/build/$arch/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
  done
  [ -n "${KORRIN_XVFB_PID:-}" ] && kill "$KORRIN_XVFB_PID" 2>/dev/null || true
}
trap cleanup EXIT

# Whether Wine runs programs of the build: the probe program exits with 42.
# Prints the reason when it does not.
probe_arch() {
  local build=$1 out code
  local loader
  loader=$(sed -n 's/^wine="\(.*\)"$/\1/p' "$build/wine-run.sh")
  if [ ! -x "$loader" ]; then
    echo "no Wine loader at $loader (package wine32:i386 not installed)"
    return 1
  fi
  local started
  if ! started=$(LC_ALL=C bash -c '"$0" --version' "$loader" 2>&1); then
    case $started in
      *"Exec format error"*) echo "this machine's kernel does not run 32-bit programs and no qemu-i386 9 or newer is registered with binfmt_misc for them (scripts/setup-i386.sh said why above; $loader: Exec format error)" ;;
      *) echo "$loader does not start: $(echo "$started" | tail -n 1)" ;;
    esac
    return 1
  fi
  set +e
  out=$(cd "$build" && timeout 300 ./wine-run.sh tests/arch_probe.exe 2>&1)
  code=$?
  set -e
  if [ "$code" -ne 42 ]; then
    echo "Wine cannot run its programs (exit code $code: $(echo "$out" | grep -v '^$' | tail -n 1))"
    return 1
  fi
}

# Whether 32-bit programs run here at all: the x86_64 suite's spy test logs
# a 32-bit window through the 32-bit helper and skips that test, saying why,
# where they cannot.
declare -A probed
for arch in x86_64 i686; do
  probed[$arch]=$(probe_arch "build/$arch") && probed[$arch]=ok
done
if [ "${probed[i686]}" != ok ]; then
  export KORRIN_NO_OTHER_ARCH="32-bit programs do not run here: ${probed[i686]}"
fi

declare -A summary
status=0
for arch in x86_64 i686; do
  build="build/$arch"
  echo "== test $arch under Wine"
  ts=$(date +%s)
  reason=${probed[$arch]}
  if [ "$reason" != ok ]; then
    if [ "$arch" = i686 ]; then
      summary[$arch]="i686 suite skipped: $reason"
      echo "${summary[$arch]}"
      continue
    fi
    summary[$arch]="$arch suite failed to start: $reason"
    echo "${summary[$arch]}"
    status=1
    continue
  fi
  set +e
  (cd "$build" && ctest --output-on-failure) 2>&1 | tee "$build/ctest.log"
  code=${PIPESTATUS[0]}
  set -e
  te=$(date +%s)
  line=$(grep -E 'tests passed|tests failed' "$build/ctest.log" | tail -n 1)
  summary[$arch]="$arch: ${line:-no summary} ($((te - ts)) s)"
  failed=$(sed -n '/The following tests FAILED:/,$p' "$build/ctest.log" | sed '1d' | grep -E '^\s+[0-9]+ - ' || true)
  [ -n "$failed" ] && summary[$arch]+=$'\n'"$failed"
  ((code == 0)) || status=1
  WINEPREFIX="$root/$build/wineprefix" /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
done

# The parsers of outside data under libFuzzer, natively, 20 s a target: a
# crash, hang, leak or sanitizer report fails the run like a failed test.
echo "== fuzz"
tf=$(date +%s)
if scripts/fuzz.sh 20; then
  summary[fuzz]="fuzz: nothing found ($(($(date +%s) - tf)) s)"
else
  summary[fuzz]="fuzz: FAILED, see the fuzz summary above ($(($(date +%s) - tf)) s)"
  status=1
fi

echo "== summary"
for arch in x86_64 i686; do echo "${summary[$arch]:-$arch: not run}"; done
echo "${summary[fuzz]}"
echo "== built in $((t1 - t0)) s, tested in $(($(date +%s) - t1)) s; screenshots in build/*/screenshots"
exit $status
