#!/usr/bin/env bash
# Installs what is missing, builds, and starts Larkspan against the stand-in agent server.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/setup.sh
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Start Larkspan in a virtual display instead:  xvfb-run ./run.sh" >&2
  exit 1
fi
exec "${LARKSPAN_BUILD_DIR:-build}/bin/larkspan" "$@"
