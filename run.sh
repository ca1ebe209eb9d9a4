#!/usr/bin/env bash
# Installs what is missing, builds, lays out the program's demo course folder and starts
# the program from it: ./run.sh [lessonplayer|radixbook|pagebook|pagebook-short|medstock]
set -euo pipefail
cd "$(dirname "$0")"
top=$(pwd)

program=${1:-lessonplayer}
case "$program" in
  lessonplayer|radixbook|pagebook|medstock) source_dir=$program; demo=$program-demo; demo_args=() ;;
  pagebook-short) source_dir=pagebook; demo=pagebook-demo; demo_args=(--short) ;;
  *) echo "Usage: ./run.sh [lessonplayer|radixbook|pagebook|pagebook-short|medstock]" >&2; exit 2 ;;
esac
if [ ! -f "$source_dir/CMakeLists.txt" ]; then
  echo "$program is not part of this build yet." >&2
  exit 1
fi

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build --target "$program" "$demo"

folder="$top/demo-run/$program"
"$top/build/bin/$demo" "${demo_args[@]}" "$folder"

# The browser engine refuses its sandbox as root; an ordinary user keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting under a virtual X server (xvfb-run)." >&2
  cd "$folder" && exec xvfb-run -a -s "-screen 0 1366x768x24" "$top/build/bin/$program"
fi
cd "$folder" && exec "$top/build/bin/$program"
