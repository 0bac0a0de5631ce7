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

# The job object's test program: built here, and run under wine where wine is installed (test.sh
# installs Debian's wine64, whose programs are not on the PATH).
find_program() { command -v "$1" 2>/dev/null || { [ -x "$2" ] && echo "$2"; } || true; }
wine=$(find_program wine /usr/lib/wine/wine64)
wineserver=$(find_program wineserver /usr/lib/wine/wineserver64)
job_test="$headers/job_object_test.exe"
if "$CXX" -std=c++20 -static -municode -Wall -Wextra -Isrc tests/windows/job_object_test.cpp src/win.job_object.cpp \
    -o "$job_test"; then
  echo "ok      tests/windows/job_object_test.cpp (built)"
  if [ -n "$wine" ] && [ -n "$wineserver" ]; then
    prefix=$(mktemp -d)
    if env -u DISPLAY WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX="$prefix" timeout 300 "$wine" "$job_test"; then
      echo "ok      tests/windows/job_object_test.cpp (ran under wine)"
    else
      echo "FAILED  tests/windows/job_object_test.cpp (under wine)"
      status=1
    fi
    WINEPREFIX="$prefix" "$wineserver" -k || true
    rm -rf "$prefix"
  else
    echo "skipped tests/windows/job_object_test.cpp: wine is not installed, so the program was built but not run"
  fi
else
  echo "FAILED  tests/windows/job_object_test.cpp (build)"
  status=1
fi
exit $status
