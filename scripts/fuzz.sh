#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer + UndefinedBehaviorSanitizer) into
# ./build-fuzz and runs each for SECONDS (default 600), one after the other, from its
# corpus in fuzz/corpus/<target> and the words of fuzz/dict/<target>.dict. New inputs go
# to a scratch copy of the corpus, never into the checkout. Prints per target the executions,
# the edges covered and the findings (crash, leak, timeout and out-of-memory files, kept in
# build-fuzz/findings/<target>/).
# Exits non-zero when any target found something.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:-600}
shift || true
if ! [[ $seconds =~ ^[0-9]+$ ]] || [ "$seconds" -lt 1 ]; then
  echo "usage: scripts/fuzz.sh [SECONDS] [TARGET...]" >&2
  exit 2
fi

bash scripts/setup.sh --packages-only scripts/fuzz-packages.txt

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(items_list scenario script cli_arguments name_template probe)
fi

build=$root/build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQM_FUZZ=ON -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$build/logs"
found_any=0
report=()
for t in "${targets[@]}"; do
  corpus=$scratch/$t
  findings=$build/findings/$t
  mkdir -p "$findings"
  cp -r "fuzz/corpus/$t" "$corpus"
  dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  log=$build/logs/$t.log
  echo "== fuzz_$t for ${seconds} s (log: $log)"
  # The program is quiet; libFuzzer's own lines go to the log. A finding ends the run early.
  set +e
  QT_QPA_PLATFORM=offscreen "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "${dict[@]}" "$corpus" >"$log" 2>&1
  status=$?
  set -e
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  cov=$(grep -o ' cov: [0-9]*' "$log" | tail -n 1 | grep -o '[0-9]*' || true)
  count=$(find "$findings" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  [ "$count" -eq 0 ] && [ "$status" -ne 0 ] && count="exit $status"
  [ "$count" != 0 ] && found_any=1
  report+=("$(printf '%-14s %12s %8s   %s' "$t" "${execs:-?}" "${cov:-?}" "$count")")
done

echo
printf '%-14s %12s %8s   %s\n' target executions edges findings
printf '%s\n' "${report[@]}"
[ "$found_any" -eq 0 ] || echo "Findings are in $build/findings/<target>/."
exit "$found_any"
