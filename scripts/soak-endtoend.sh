#!/usr/bin/env bash
# Runs every end-to-end test, and the video window's test that reads frames back from the
# screen, RUNS times in a row (default 20) while `stress -c 2` keeps both cores busy, as on a
# loaded classroom PC or CI machine. A test that waits for a fixed time instead of the state
# it needs fails here sooner or later.
#   scripts/soak-endtoend.sh [RUNS]      (after ./test.sh has built everything)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
command -v stress >/dev/null || { echo "stress is not installed (apt-get install stress)" >&2; exit 2; }
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
stress -c 2 >/dev/null 2>&1 &
load=$!
trap 'kill $load 2>/dev/null || true' EXIT
xvfb-run -a -s "-screen 0 1366x768x24 -noreset" \
  ctest --test-dir build -R '_tst_endtoend$|_tst_videoscreen$' --repeat "until-fail:$runs" --output-on-failure
