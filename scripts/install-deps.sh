#!/usr/bin/env bash
# Installs every Debian 12 package the build, the programs and the tests need.
# Idempotent: packages already present are left alone, so a second run costs a few
# dpkg look-ups and no network at all.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git
  # Qt 6 and its SQLite driver, image plugins, web view and multimedia
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite qt6-image-formats-plugins
  qt6-webengine-dev qt6-multimedia-dev libgl-dev
  # Qt's own Russian texts: context menus, standard dialogs and buttons
  qt6-translations-l10n
  # stores, archives, hashing
  libsqlite3-dev sqlite3 libgmime-3.0-dev libsodium-dev libgstreamer1.0-dev
  # the books' search: Russian word forms by stem (Snowball), libstemmer0d at run time
  libstemmer-dev libstemmer0d
  # the shared store: a PostgreSQL server and its client library (libpq)
  postgresql-15 postgresql-client-15 libpq-dev
  # Paradox tables of lesson folders from the Windows era (pxlib1 at run time)
  pxlib-dev pxlib1
  # the class-wide register on a server (libpq, psql for scripts/setup-server.sh), and the
  # test suite's throwaway server (scripts/pg-test-cluster.sh); the system cluster Debian
  # may make and start on install is never used by the tests
  postgresql-15 postgresql-client-15 libpq-dev
  # media: WAV, MIDI through FluidSynth with a General MIDI soundfont, AVI
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad
  gstreamer1.0-libav timgm6mb-soundfont
  # fonts with Cyrillic letters, and fontconfig's headers (font set-up begins before Qt's)
  fonts-dejavu-core fonts-liberation libfontconfig-dev
  # headless end-to-end runs and screenshots
  xvfb xauth x11-xserver-utils stress imagemagick xdotool dbus at-spi2-core python3-pyatspi
  # the start-up benchmark watches windows being mapped
  libx11-dev
  # desktop integration: icons rendered from SVG, menu entries and metainfo checked
  librsvg2-bin desktop-file-utils appstream
  # fuzz targets: clang++ with AddressSanitizer, UBSan and libFuzzer's runtime
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
