#!/usr/bin/env bash
# Installs what is missing, builds and runs every test; CTest prints its summary.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
# The fuzz targets, built apart with clang (build-fuzz/); CTest runs each briefly.
./fuzz.sh --build
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCOURSEWARE_FUZZ_PASS=ON \
  -DCMAKE_INSTALL_PREFIX=/usr -DCOURSEWARE_PACKAGE_TEST=ON > /dev/null
cmake --build build -j"$(nproc)"
# The packages, as ./package.sh makes them; CTest unpacks them and starts their programs.
rm -rf build/packages
(cd build && cpack -G DEB > /dev/null)

# The browser engine refuses its sandbox as root; an ordinary user keeps it.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
# Unit tests run offscreen; end-to-end tests need a real X display, so the whole run
# gets a virtual one.
exec xvfb-run -a -s "-screen 0 1366x768x24 -noreset" ctest --test-dir build --output-on-failure -j"$(nproc)"
