#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/) with clang, libFuzzer, AddressSanitizer and UBSan in
# build-fuzz/, then runs each for a while on a scratch copy of its starting corpus.
#
#   ./fuzz.sh [SECONDS]             build, then run every target SECONDS (60) each
#   ./fuzz.sh --jobs N [SECONDS]    the same, N targets at a time (each still SECONDS)
#   ./fuzz.sh --build               build only
#   ./fuzz.sh --run TARGET SECONDS  run one built target (CTest's short pass does this)
#
# Exits non-zero when any target finds a crash, a leak, undefined behaviour, a broken
# check or an input slower than the per-input timeout. The input that did it is kept in
# build-fuzz/findings/<target>/; reproduce with build-fuzz/bin/fuzz_<target> <file>.
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
BUILD=$ROOT/build-fuzz
TARGETS=(text_encoding stored_path command_line question_file rtf web_archive frame_table paradox_table)
# One input taking longer than this is a finding: course files are small.
PER_INPUT_TIMEOUT=10

build() {
  local launcher=()
  if command -v ccache > /dev/null; then launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
  cmake -S fuzz -B "$BUILD" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "${launcher[@]}" > /dev/null
  cmake --build "$BUILD" -j"$(( $(nproc) < 2 ? $(nproc) : 2 ))"
}

# Runs one target; prints "<target> <executions> <seconds> <result>".
run() {
  local target=$1 seconds=$2
  local binary=$BUILD/bin/fuzz_$target
  [ -x "$binary" ] || { echo "$target: not built ($binary); run ./fuzz.sh --build" >&2; return 2; }
  local scratch
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-$target.XXXXXX")
  mkdir -p "$scratch/corpus"
  if [ -d "fuzz/corpus/$target" ]; then cp -r "fuzz/corpus/$target/." "$scratch/corpus/"; fi

  local status=0 start end
  start=$(date +%s)
  (
    cd "$scratch"
    export QT_QPA_PLATFORM=offscreen
    export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=1
    export LSAN_OPTIONS=suppressions=$ROOT/fuzz/leaks.supp:print_suppressions=0
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    exec "$binary" -max_total_time="$seconds" -timeout="$PER_INPUT_TIMEOUT" -detect_leaks=1 \
      -rss_limit_mb=2048 -max_len=16384 -print_final_stats=1 -artifact_prefix="$scratch/" \
      "$scratch/corpus"
  ) > "$scratch/log" 2>&1 || status=$?
  end=$(date +%s)

  local executions result=ok
  executions=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$scratch/log" | grep -o '[0-9]*$' || true)
  if [ "$status" -ne 0 ]; then
    result="FOUND (exit $status)"
    local findings=$BUILD/findings/$target
    mkdir -p "$findings"
    cp "$scratch/log" "$findings/log"
    find "$scratch" -maxdepth 1 -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' \
      -o -name 'oom-*' -o -name 'slow-unit-*' \) -exec cp {} "$findings/" \;
    grep -m1 -E 'ERROR|broken promise|runtime error' "$scratch/log" >&2 || tail -20 "$scratch/log" >&2
    echo "  log and input kept in $findings" >&2
  fi
  printf '%-14s %12s executions %5ss  %s\n' "$target" "${executions:-?}" "$((end - start))" "$result"
  rm -rf "$scratch"
  return "$status"
}

case "${1:-}" in
  --build)
    build
    ;;
  --run)
    run "$2" "$3"
    ;;
  *)
    jobs=1
    if [ "${1:-}" = --jobs ]; then
      jobs=$2
      shift 2
    fi
    seconds=${1:-60}
    build
    failed=0
    if [ "$jobs" -le 1 ]; then
      for target in "${TARGETS[@]}"; do
        run "$target" "$seconds" || failed=1
      done
    else
      # Each target is one process on one core, so an hour's run of all of them fits in
      # an hour where there are cores enough; the summary lines keep the targets' order.
      results=$(mktemp -d "${TMPDIR:-/tmp}/fuzz-results.XXXXXX")
      running=0
      for target in "${TARGETS[@]}"; do
        ( run "$target" "$seconds" > "$results/$target" 2> "$results/$target.err"
          echo $? > "$results/$target.status" ) &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
          wait -n || true
          running=$((running - 1))
        fi
      done
      wait
      for target in "${TARGETS[@]}"; do
        cat "$results/$target"
        cat "$results/$target.err" >&2
        [ "$(cat "$results/$target.status")" = 0 ] || failed=1
      done
      rm -rf "$results"
    fi
    exit "$failed"
    ;;
esac
