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
    *) "$b" ;;
  esac
done
[ "$found" -eq 1 ] || echo "No benchmarks built."
