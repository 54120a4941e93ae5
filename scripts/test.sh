#!/usr/bin/env bash
# Sets up what is missing, builds both architectures, runs the native tests
# of the plain C++ pieces (tests/native, without Wine) and every test of
# both builds under Wine, side by side: one CTest run over both builds
# (build/CTestTestfile.cmake), as many tests at once as the machine has
# cores, plus one, each test in a Wine prefix and a display of its own
# (build/<arch>/test-env.sh); tests that time themselves run alone. The
# fuzz smoke runs beside them at the lowest priority. The 32-bit (i686)
# build is the release users download; where this machine cannot run 32-bit
# programs at all, its suite is skipped with a line that says why and the
# x86_64 suite alone decides. Exits non-zero when anything fails.
#   KORRIN_TEST_JOBS=N overrides how many tests run at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

t0=$(date +%s)
for arch in x86_64 i686; do
  echo "== build $arch"
  cmake -S . -B "build/$arch" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/mingw-$arch.cmake" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "build/$arch"
done
t1=$(date +%s)
echo "== built both architectures in $((t1 - t0)) s"

# The plain C++ pieces that need no Windows (the kit of code inside other
# programs), built with the host's compiler and the sanitizers, run here.
echo "== native tests"
native_status=0
cmake -S tests/native -B build/native -G Ninja >/dev/null
cmake --build build/native
build/native/native_test --gtest_color=no >build/native/native_test.log 2>&1 || native_status=1
grep -E '^\[  (PASSED|FAILED)  \]' build/native/native_test.log || tail -n 20 build/native/native_test.log

# What an earlier run that was killed left of its tests' worlds.
rm -rf build/x86_64/runs build/i686/runs

# The parsers of outside data under libFuzzer, natively, 20 s a target,
# beside the Wine tests at the lowest priority: it takes what they leave of
# the processors. A crash, hang, leak or sanitizer report fails the run like
# a failed test.
fuzz_pid=
finish() {
  [ -n "$fuzz_pid" ] && kill "$fuzz_pid" 2>/dev/null || true
}
trap finish EXIT
echo "== fuzz, beside the tests (build/fuzz/fuzz.log)"
mkdir -p build/fuzz
tf=$(date +%s)
nice -n 19 bash scripts/fuzz.sh 20 >build/fuzz/fuzz.log 2>&1 &
fuzz_pid=$!

# Whether Wine runs programs of the build: the probe program exits with 42.
# Prints the reason when it does not. The probe also makes the build's
# template prefix, which every test's prefix is copied from.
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
  out=$(cd "$build" && ./test-env.sh arch_probe 300 ./wine-run.sh tests/arch_probe.exe 2>&1)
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
echo "== probe"
declare -A probed
probes=()
for arch in x86_64 i686; do
  (probe_arch "build/$arch" >"build/$arch/probe.txt" && echo ok >"build/$arch/probe.txt") &
  probes+=($!)
done
# The probes only: a bare wait would wait for the fuzz smoke too.
wait "${probes[@]}" || true
for arch in x86_64 i686; do
  probed[$arch]=$(cat "build/$arch/probe.txt")
  # The probe's exit code 42 counts as a failure there, which keeps its output.
  rm -rf "build/$arch/screenshots/arch_probe"
done
if [ "${probed[i686]}" != ok ]; then
  export KORRIN_NO_OTHER_ARCH="32-bit programs do not run here: ${probed[i686]}"
fi

declare -A summary
status=$native_status
if ((native_status)); then
  summary[native]="native tests: FAILED, see build/native/native_test.log"
else
  summary[native]="native tests: $(grep -E '^\[  PASSED  \]' build/native/native_test.log)"
fi
suites=()
for arch in x86_64 i686; do
  reason=${probed[$arch]}
  if [ "$reason" = ok ]; then
    suites+=("$arch")
  elif [ "$arch" = i686 ]; then
    summary[$arch]="i686 suite skipped: $reason"
    echo "${summary[$arch]}"
  else
    summary[$arch]="$arch suite failed to start: $reason"
    echo "${summary[$arch]}"
    status=1
  fi
done

# One CTest run over the builds that run here: their tests are named
# <arch>/<test>, so both lists meet without clashing.
{
  echo "# Made by scripts/test.sh: the test suites of the builds that run here."
  for arch in "${suites[@]}"; do echo "subdirs(\"$arch\")"; done
} >build/CTestTestfile.cmake
jobs=${KORRIN_TEST_JOBS:-$(($(nproc) + 1))}
((jobs >= 2)) || jobs=2
echo "== test ${suites[*]} under Wine, $jobs at once"
ts=$(date +%s)
if ((${#suites[@]})); then
  set +e
  (cd build && ctest -j "$jobs" --output-on-failure) 2>&1 | tee build/ctest.log
  code=${PIPESTATUS[0]}
  set -e
  ((code == 0)) || status=1
fi
te=$(date +%s)

# A summary a build, in CTest's words, from the lines of its tests.
for arch in "${suites[@]}"; do
  results=$(grep -E "^ *[0-9]+/[0-9]+ Test +#[0-9]+: $arch/" build/ctest.log || true)
  total=$(grep -c . <<<"$results" || true)
  passed=$(grep -c ' Passed ' <<<"$results" || true)
  failed=$((total - passed))
  seconds=$(grep -oE '[0-9.]+ sec$' <<<"$results" | awk '{ s += $1 } END { printf "%d", s }')
  percent=0
  ((total == 0)) || percent=$((100 * passed / total))
  summary[$arch]="$arch: $percent% tests passed, $failed tests failed out of $total ($seconds s of test time)"
  if ((failed)); then
    summary[$arch]+=$'\n'"$(grep -v ' Passed ' <<<"$results" | sed -E 's/^ *[0-9]+\/[0-9]+ Test +#([0-9]+): ([^ ]+) .* ([^ ]+ +[0-9.]+ sec)$/\t\1 - \2 (\3)/')"
  fi
  ((total > 0)) || status=1
done

echo "== waiting for the fuzz smoke"
if wait "$fuzz_pid"; then
  summary[fuzz]="fuzz: nothing found ($(($(date +%s) - tf)) s, beside the tests)"
else
  summary[fuzz]="fuzz: FAILED, see the fuzz summary above ($(($(date +%s) - tf)) s, beside the tests)"
  status=1
fi
fuzz_pid=
sed -n '/^== fuzz summary/,$p' build/fuzz/fuzz.log
grep -E '^== regression|^\[  PASSED  \]|ERROR: |^log: |^input saved' build/fuzz/fuzz.log || true

echo "== summary"
echo "${summary[native]}"
for arch in x86_64 i686; do echo "${summary[$arch]:-$arch: not run}"; done
echo "${summary[fuzz]}"
echo "== built in $((t1 - t0)) s, tested in $((te - ts)) s side by side, $(($(date +%s) - t1)) s in all after the build; screenshots in build/*/screenshots"
exit $status
