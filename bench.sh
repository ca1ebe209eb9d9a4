#!/usr/bin/env bash
# Builds and runs the benchmarks under bench/; each prints its figures and ratios.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
found=0
log=$(mktemp)
trap 'rm -f "$log"' EXIT
for b in build/bin/bench_*; do
  [ -x "$b" ] || continue
  # The bare window is bench_startup's yardstick, not a benchmark of its own.
  [ "$(basename "$b")" = bench_bare_window ] && continue
  found=1
  echo "== $(basename "$b")"
  case "$(basename "$b")" in
    # Start-up, and the register's windows repainting, are timed on an X display: a
    # virtual one unless one is given.
    bench_startup|bench_medstock)
      if [ -n "${DISPLAY:-}" ]; then
        QT_QPA_PLATFORM=xcb "$b"
      else
        QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1366x768x24" "$b"
      fi ;;
    # The page book's pages are drawn by the engine offscreen, but it needs a display.
    bench_pagebook)
      if [ -n "${DISPLAY:-}" ]; then "$b"; else xvfb-run -a -s "-screen 0 1366x768x24" "$b"; fi ;;
    *) "$b" ;;
  esac 2>&1 | tee -a "$log"
done
[ "$found" -eq 1 ] || echo "No benchmarks built."
# Not a timing but a goal of its own: a hundred kills of each program while it stores, and
# not one reported store lost or damaged. A failed goal is in its lines, for the summary.
echo "== kill-test"
scripts/kill-test.sh 100 2>&1 | tee -a "$log" || true
# One line for the whole run: each benchmark marks a goal it misses in capitals or says
# that not all of its goals hold.
echo
if grep -qE "NOT MET|MISSED|not all hold|not met" "$log"; then
  echo "Goals not met in this run:"
  grep -E "NOT MET|MISSED|not all hold|not met" "$log" | sed 's/^/  /'
else
  echo "Every goal of this run holds."
fi
