#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ natively with clang into build/fuzz,
# runs the regression test over the kept inputs, then runs every target for
# the given seconds (default 600) one after another, each on a copy of its
# seed corpus in build/fuzz/work/<target>/ (the source tree is never written).
# Prints a table of executions per second, coverage and findings, and exits
# non-zero when the regression test fails or any target crashes, hangs
# (over 10 s on one input), leaks, runs out of memory or reports a sanitizer
# error; the input that did it is named, kept under build/fuzz/work/.
# Naming targets runs only those (the regression test always runs).
#   scripts/fuzz.sh [seconds] [target...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
seconds=${1:-600}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: scripts/fuzz.sh [seconds] [target...]" >&2; exit 2; }
shift $(($# > 0 ? 1 : 0))
chosen=" $* "

bash scripts/setup.sh

build=build/fuzz
echo "== build fuzz targets"
cmake -S fuzz -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

status=0
echo "== regression test"
if ! "$build/fuzz_regression_test" --gtest_color=no >"$build/regression_test.log" 2>&1; then
  grep -v '^running ' "$build/regression_test.log" | tail -n 40
  if ! grep -q '^\[  FAILED  \]' "$build/regression_test.log"; then
    echo "fuzz_regression_test died on the last input it ran:"
    grep '^running ' "$build/regression_test.log" | tail -n 1
  fi
  status=1
else
  grep -E '^\[  PASSED  \]' "$build/regression_test.log"
fi

# The findings libFuzzer writes: crashes and sanitizer reports, hangs,
# leaks, running out of memory.
findings() { find "$1" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'timeout-*' -o -name 'leak-*' -o -name 'oom-*' \) | sort; }

declare -a rows
while read -r target max_len; do
  [ -n "$target" ] || continue
  [ "$chosen" = "  " ] || [[ $chosen == *" $target "* ]] || continue
  work="$build/work/$target"
  mkdir -p "$work/corpus" "$work/artifacts"
  [ -d "fuzz/corpus/$target" ] && cp -r "fuzz/corpus/$target/." "$work/corpus/"
  before=$(findings "$work/artifacts" | wc -l)
  echo "== fuzz $target for $seconds s (inputs up to $max_len bytes)"
  set +e
  "$build/fuzz_$target" "$work/corpus" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" >"$work/log.txt" 2>&1
  code=$?
  set -e
  last=$(grep -E '^#[0-9]+.*cov: ' "$work/log.txt" | tail -n 1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *\([0-9]*\).*/\1/p' "$work/log.txt" | tail -n 1)
  [ -n "$rate" ] || rate=$(sed -n 's/.* exec\/s: \([0-9]*\).*/\1/p' <<<"$last")
  new=$(findings "$work/artifacts" | tail -n +"$((before + 1))")
  if ((code != 0)) || [ -n "$new" ]; then
    status=1
    found="FOUND (exit $code)"
    grep -E 'ERROR: |fuzz check failed|SUMMARY: ' "$work/log.txt" | head -n 5 || true
    echo "log: $work/log.txt"
    if [ -n "$new" ]; then
      while read -r artifact; do echo "input saved as $artifact"; done <<<"$new"
    else
      echo "no input was saved; see the log"
    fi
  else
    found="nothing"
  fi
  rows+=("$(printf '%-22s %10s %8s %8s  %s' "$target" "${rate:--}" "${cov:--}" "${ft:--}" "$found")")
done <"$build/fuzz_targets.txt"
for name in $chosen; do
  grep -q "^$name " "$build/fuzz_targets.txt" || { echo "no fuzz target named $name" >&2; status=1; }
done

echo "== fuzz summary ($seconds s a target)"
printf '%-22s %10s %8s %8s  %s\n' target "exec/s" cov ft found
for row in "${rows[@]}"; do echo "$row"; done
exit $status
