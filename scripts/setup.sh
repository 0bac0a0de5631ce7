#!/usr/bin/env bash
# Installs what is missing, then builds the front end and the shell. Safe to run again: it
# installs nothing that is present and rebuilds only what changed. LARKSPAN_TEST_PACKAGES=1 also
# installs what the test suite alone needs (test.sh sets it).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

BUILD_DIR=${LARKSPAN_BUILD_DIR:-build}
APT_PACKAGES=(
  build-essential cmake ninja-build pkg-config git
  libgtk-3-dev libwebkit2gtk-4.1-dev
  libboost1.81-dev libboost-url1.81-dev
  libcurl4-openssl-dev nlohmann-json3-dev libcmark-gfm-dev libcmark-gfm-extensions-dev
  libsodium-dev libbrotli-dev libsqlite3-dev
  libgtest-dev libgmock-dev
  xvfb xauth webkit2gtk-driver chromium openbox xdotool
  g++-mingw-w64-x86-64-posix
  sox ffmpeg gstreamer1.0-libav
  # Faces for the Indic scripts of the interface languages; they claim only their own scripts, so
  # the default Latin faces stay as they are.
  fonts-lohit-deva fonts-lohit-beng-bengali fonts-lohit-telu fonts-lohit-taml fonts-lohit-knda fonts-lohit-mlym
)

# What only the test suite needs: Debian's 64-bit wine alone (about 100 MB without recommended
# packages) runs the Windows job object's test program.
if [ -n "${LARKSPAN_TEST_PACKAGES:-}" ]; then APT_PACKAGES+=(wine64); fi
# The notification test's own sound server, its recorder, and a window that takes the focus.
if [ -n "${LARKSPAN_TEST_PACKAGES:-}" ]; then
  APT_PACKAGES+=(pulseaudio pulseaudio-utils gstreamer1.0-pulseaudio xdotool x11-utils)
fi
# The attachment test's other program: a small GTK window that owns the clipboard and starts drags.
if [ -n "${LARKSPAN_TEST_PACKAGES:-}" ]; then APT_PACKAGES+=(python3-gi gir1.2-gtk-3.0); fi


say() { printf '\033[1m==> %s\033[0m\n' "$*"; }

install_apt_packages() {
  local missing=()
  for package in "${APT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null; then sudo="sudo"; else
      echo "Missing Debian packages: ${missing[*]}" >&2
      echo "Run this script as root, or install them with apt-get." >&2
      exit 1
    fi
  fi
  say "Installing Debian packages: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

check_node() {
  if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    echo "Node.js 20.19 or newer with npm is needed to build the front end." >&2
    exit 1
  fi
  local version
  version=$(node -p 'process.versions.node')
  node -e 'const [a,b]=process.versions.node.split(".").map(Number); process.exit(a>20||(a===20&&b>=19)?0:1)' || {
    echo "Node.js $version is too old: the front-end build needs 20.19 or newer." >&2
    exit 1
  }
}

# A fingerprint of files' contents; a stamp holding it marks work as done.
fingerprint() { find "$@" -type f -not -path '*/node_modules/*' -print0 2>/dev/null | sort -z | xargs -0 sha256sum | sha256sum | cut -c1-64; }

install_npm_packages() {
  local want have=""
  want=$(sha256sum package-lock.json | cut -c1-64)
  [ -f node_modules/.larkspan-stamp ] && have=$(cat node_modules/.larkspan-stamp)
  [ "$want" = "$have" ] && return 0
  say "Installing npm packages from package-lock.json"
  npm ci --no-audit --no-fund --loglevel=error
  echo "$want" > node_modules/.larkspan-stamp
}

# Test builds (the default here: run.sh, test.sh and CI) also pack the browser fixture pages under
# /__test__/ so end-to-end tests can drive them in the real window. A release sets
# LARKSPAN_TEST_PAGES=0; a plain `npm run build` never includes them either.
TEST_PAGES=${LARKSPAN_TEST_PAGES:-1}

build_front_end() {
  local want have=""
  want=$( (fingerprint web ui/src tests/browser/code-views bench/terminal/page bench/terminal/payloads.ts package-lock.json vite.config.ts tsconfig.json; echo "test-pages=$TEST_PAGES") | sha256sum | cut -c1-64)
  [ -f "$BUILD_DIR/front-end.stamp" ] && have=$(cat "$BUILD_DIR/front-end.stamp")
  [ "$want" = "$have" ] && [ -f dist/index.html ] && return 0
  say "Building the front end"
  npx vite build --logLevel warn
  if [ "$TEST_PAGES" = 1 ]; then
    say "Adding the test pages (LARKSPAN_TEST_PAGES=0 leaves them out)"
    CODE_VIEWS_OUT="$PWD/dist/__test__/code-views" npx vite build -c tests/browser/code-views/vite.config.ts --logLevel warn
    TERMINAL_BENCH_OUT="$PWD/dist/__test__/terminal-bench" npx vite build -c bench/terminal/page/vite.config.ts --logLevel warn
  fi
  mkdir -p "$BUILD_DIR"
  echo "$want" > "$BUILD_DIR/front-end.stamp"
}

build_shell() {
  if [ ! -f "$BUILD_DIR/build.ninja" ]; then
    say "Configuring the shell"
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
  say "Building the shell"
  cmake --build "$BUILD_DIR" -- -j"$(nproc)" | grep -v '^\[' || true
  test "${PIPESTATUS[0]}" -eq 0
}

install_apt_packages
check_node
install_npm_packages
./scripts/make-sounds.sh
build_front_end
build_shell
