#!/usr/bin/env bash
# Kills the lesson player and the pharmacy register COUNT times each (100 unless given) with
# SIGKILL at random moments, many of them while a store is being written, and checks after
# each kill that every store the program reported is there whole (scripts/kill-test.py).
# Needs the programs and their demo generators built in build/ (or $COURSEWARE_BUILD).
#   scripts/kill-test.sh [COUNT] [--replay N] [--program lessonplayer|medstock]
set -euo pipefail
cd "$(dirname "$0")/.."
count=100
if [ $# -gt 0 ] && [[ "$1" =~ ^[0-9]+$ ]]; then count=$1; shift; fi
build=${COURSEWARE_BUILD:-build}
for b in lessonplayer lessonplayer-demo medstock medstock-demo; do
  if [ ! -x "$build/bin/$b" ]; then
    echo "kill-test: not met, $build/bin/$b is not built (cmake --build $build)"
    exit 2
  fi
done
args=(scripts/kill-test.py --build "$build" --count "$count" "$@")
# The system's Python, whatever another one on the PATH may lack.
if [ -n "${DISPLAY:-}" ]; then
  exec /usr/bin/python3 "${args[@]}"
fi
exec xvfb-run -a -s "-screen 0 1366x768x24 -noreset" /usr/bin/python3 "${args[@]}"
