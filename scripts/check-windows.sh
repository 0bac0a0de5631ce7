#!/usr/bin/env bash
# Compiles the Windows-only sources (win.*.cpp) with mingw-w64, so they keep building on a
# machine without Windows. Header-only libraries come from a folder that holds only them: the
# system include folder would pull in glibc's headers.
set -euo pipefail
cd "$(dirname "$0")/.."
CXX=x86_64-w64-mingw32-g++-posix
command -v "$CXX" >/dev/null || { echo "$CXX is not installed" >&2; exit 1; }
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
ln -s /usr/include/nlohmann "$headers/nlohmann"
ln -s /usr/include/boost "$headers/boost"
status=0
for source in src/win.*.cpp platform/src/win.*.cpp; do
  [ -e "$source" ] || continue
  if "$CXX" -std=c++20 -static -municode -Wall -Wextra -I"$headers" -Iplatform/include -Isrc -c "$source" -o /dev/null; then
    echo "ok      $source"
  else
    echo "FAILED  $source"
    status=1
  fi
done
exit $status
