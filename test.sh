#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test suite; ends with "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"
LARKSPAN_TEST_PACKAGES=1 ./scripts/setup.sh || { echo "0 passed, 1 failed"; exit 1; }
exec node scripts/run-tests.mjs "$@"
