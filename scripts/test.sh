#!/usr/bin/env bash
# Sets the machine up, builds, and runs the whole test suite headless through ctest; then runs
# it again under AddressSanitizer and UndefinedBehaviorSanitizer, as CI does:
#   test.sh [--quick | --sanitize] [CTEST ARGUMENTS...]
#   (none)      the suite in ./build, then the whole suite built with AddressSanitizer and
#               UndefinedBehaviorSanitizer in ./build-asan
#   --quick     the suite in ./build only
#   --sanitize  the sanitizer suites only: the one above, and the engine, run controller, adding
#               and player tests built with ThreadSanitizer in ./build-tsan. Not yet part of
#               CI: it reports races in the engine's queues and playback decoder between
#               accesses that both hold the same std::mutex (a report names the lock on one
#               side only); until those reports are understood, it runs here only.
# Any sanitizer report fails the run; the programs a test starts carry the same checks and
# their reports fail that test (tests/support/SanitizerReports.h). Suppressions, each for a
# fault inside a system library, are in scripts/sanitizers/.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=all
ctestArgs=()
for arg in "$@"; do
  case $arg in
    --quick) mode=quick ;;
    --sanitize) mode=sanitize ;;
    *) ctestArgs+=("$arg") ;;
  esac
done

export QT_QPA_PLATFORM=offscreen
jobs=$(nproc)
suppressions=$PWD/scripts/sanitizers

# The test programs that run under ThreadSanitizer (ctest labels, one per program): the engine,
# the run controller and worker runner, the items adder and preview controller, the players.
tsanPrograms=(test_engine test_core_conversion test_core_items test_platform)

runSuite() { # BUILD_DIR CTEST_ARGUMENTS...
  local dir=$1
  shift
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs" --timeout 600 "$@" ${ctestArgs[@]+"${ctestArgs[@]}"})
}

configure() { # BUILD_DIR SANITIZERS
  cmake -S . -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQM_SANITIZE="$2" >/dev/null
}

runAddressSuite() {
  echo "== The suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan)"
  configure build-asan address,undefined
  cmake --build build-asan --parallel "$jobs"
  # Full allocation stacks (below FFmpeg's libraries, which have no frame pointers), so that a
  # leak suppression can name the library that lost the block.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=20 \
    LSAN_OPTIONS=suppressions=$suppressions/lsan.supp:print_suppressions=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1:suppressions=$suppressions/ubsan.supp \
    runSuite build-asan
}

runThreadSuite() {
  echo "== The threaded tests under ThreadSanitizer (build-tsan)"
  configure build-tsan thread
  cmake --build build-tsan --parallel "$jobs" --target "${tsanPrograms[@]}"
  local labels
  labels="^($(IFS='|'; echo "${tsanPrograms[*]}"))\$"
  TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$suppressions/tsan.supp" \
    runSuite build-tsan -L "$labels"
}

if [ "$mode" = sanitize ]; then
  bash scripts/setup.sh --packages-only
else
  bash scripts/setup.sh
  echo "== The suite (build)"
  runSuite build
fi
if [ "$mode" != quick ]; then
  runAddressSuite
fi
if [ "$mode" = sanitize ]; then
  runThreadSuite
fi
