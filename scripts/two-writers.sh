#!/usr/bin/env bash
# Two copies of the lesson player and two of the pharmacy program storing into one
# register at once, STORES times each (1,000 unless given; CTest runs 400), on a local disk
# (WAL) and on a stand-in network folder (rollback journal). Prints the time, refusals
# and the stores made again after another copy's change, and the tests' verdict: nothing
# lost, no row crossed, counters whole, integrity ok.
#   scripts/two-writers.sh [STORES]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target lessonplayer_tst_twowriters medstock_tst_twowriters
export QT_QPA_PLATFORM=offscreen
export TWOWRITERS_STORES="${1:-1000}"
status=0
for t in lessonplayer_tst_twowriters medstock_tst_twowriters; do
  echo "== $t"
  build/bin/$t 2>&1 | grep -E "QINFO|FAIL|Totals|Actual|Expected|Loc:" || status=1
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
exit $status
