#!/usr/bin/env bash
# validate.sh DESKTOP_FILE... -- METAINFO_FILE...: the menu entries and the metainfo as
# the desktop's tools read them. Clean means no warning and no error (AppStream's
# informational notes are let through).
set -uo pipefail
failed=0
desktop=()
metainfo=()
target=desktop
for arg in "$@"; do
  if [ "$arg" = "--" ]; then target=metainfo; continue; fi
  if [ $target = desktop ]; then desktop+=("$arg"); else metainfo+=("$arg"); fi
done
for file in "${desktop[@]}"; do
  out=$(desktop-file-validate "$file" 2>&1)
  if [ $? -ne 0 ] || [ -n "$out" ]; then echo "$file:"; echo "$out"; failed=1; fi
done
for file in "${metainfo[@]}"; do
  out=$(appstreamcli validate --no-net --no-color "$file" 2>&1)
  if [ $? -ne 0 ] || grep -qE '^ *[WE]:' <<<"$out"; then echo "$out"; failed=1; fi
done
exit $failed
