#!/usr/bin/env bash
# Builds one Debian package per program (the page book's holds both editions) and one per
# module the programs load, into build/packages/: ./package.sh
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr > /dev/null
cmake --build build -j"$(nproc)"
rm -rf build/packages
(cd build && cpack -G DEB > /dev/null)
ls -1 build/packages/*.deb
