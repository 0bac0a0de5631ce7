#!/usr/bin/env bash
# Builds the benchmark programs and runs every benchmark, or only the one named, printing their
# figures.
#   LARKSPAN_BUILD_DIR=build-bench bench/run.sh [name] [runs of the start-up benchmarks, default 10]
# Names: startup startup-ready home-ready memory health-poll ipc markdown markdown-stream log fetch events sync theme code-views palette file-tab timeline terminal larkspan-cli session-switch prompt tool-turn navigation sidebar review permission-idle prompt-mention.
# The build folder must be configured already (with the stand-in, LARKSPAN_BUILD_SIDECAR=ON); the
# benchmark targets are not in its default build. Without DISPLAY the drivers start their own Xvfb
# (startup and memory always do: they read its frame buffer to see when a window shows something).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${LARKSPAN_BUILD_DIR:-build}"
names=(startup startup-ready home-ready memory health-poll ipc markdown markdown-stream log fetch events sync theme code-views palette file-tab timeline terminal larkspan-cli session-switch prompt tool-turn navigation sidebar review permission-idle prompt-mention)
if [[ $# -gt 0 && ! $1 =~ ^[0-9]+$ ]]; then
  [[ " ${names[*]} " == *" $1 "* ]] || { echo "unknown benchmark '$1'; one of: ${names[*]}" >&2; exit 2; }
  names=("$1")
  shift
fi
runs="${1:-10}"

targets_of() {
  case "$1" in
    startup) echo larkspan larkspan-cli larkspan-bench-minimal-host ;;
    memory) echo larkspan larkspan-cli ;;
    startup-ready | home-ready) echo larkspan-bench-startup larkspan-cli ;;
    health-poll | fetch | theme | code-views | session-switch | palette | file-tab | tool-turn) echo larkspan larkspan-cli ;;
    ipc) echo larkspan-bench-ipc larkspan-cli ;;
    markdown) echo larkspan-bench-markdown larkspan ;;
    markdown-stream) echo larkspan ;;
    log) echo larkspan-bench-log ;;
    events) echo larkspan larkspan-cli ;;
    sync) ;;
    timeline) echo larkspan larkspan-cli ;;
    navigation) echo larkspan larkspan-cli ;;
    terminal) echo larkspan larkspan-cli ;;
    larkspan-cli) echo larkspan-cli-bench ;;
    prompt) echo larkspan larkspan-cli ;;
    sidebar | review) echo larkspan larkspan-cli ;;
    permission-idle) echo larkspan larkspan-cli ;;
    prompt-mention) echo larkspan larkspan-cli ;;
  esac
}

# The stand-in's own benchmark exists only when the build folder has it switched on.
known_targets="$(cmake --build "$build_dir" --target help)"
has_target() { grep -q "^$1:" <<<"$known_targets"; }
targets=()
for name in "${names[@]}"; do
  for target in $(targets_of "$name"); do
    if has_target "$target"; then
      targets+=("$target")
    elif [[ $target != larkspan-cli-bench ]]; then
      echo "$build_dir has no target $target (configure it with -DLARKSPAN_BUILD_SIDECAR=ON)" >&2
      exit 1
    fi
  done
done
if ((${#targets[@]})); then
  cmake --build "$build_dir" --target $(printf '%s\n' "${targets[@]}" | sort -u)
fi

with_display() {
  if [[ -n ${DISPLAY:-} ]]; then "$@"; else xvfb-run -a "$@"; fi
}

run() {
  case "$1" in
    startup) node bench/startup/run.mjs --build-dir "$build_dir" --runs "$runs" ;;
    startup-ready) node bench/startup-ready/run.mjs --build-dir "$build_dir" --runs "$runs" ;;
    home-ready) node bench/home-ready/run.mjs --build-dir "$build_dir" --runs "$runs" ;;
    health-poll) node bench/health-poll/run.mjs --build-dir "$build_dir" ;;
    ipc) node bench/ipc/run.mjs --build-dir "$build_dir" ;;
    # Refuses to run while another web engine runs (see bench/memory/run.mjs).
    memory) node bench/memory/run.mjs --build-dir "$build_dir" ;;
    markdown)
      "$build_dir/bin/larkspan-bench-markdown" bench/markdown/marked_bench.mjs
      node bench/markdown/in-page.mjs --build-dir "$build_dir"
      ;;
    markdown-stream) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/markdown-stream/vitest.config.ts ;;
    log) "$build_dir/bin/larkspan-bench-log" ;;
    fetch) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" xvfb-run -a npx vitest run -c bench/fetch/vitest.config.ts ;;
    # The in-app half runs the named build's application; it needs a display, so one is started
    # here when there is none.
    events)
      LARKSPAN_CLI_BIN="$(realpath "$build_dir/bin/larkspan-cli")" LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" \
        with_display npx vitest run -c bench/events/vitest.config.ts
      ;;
    theme) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" LARKSPAN_THEME_LAUNCHES="$runs" with_display npx vitest run -c bench/theme/vitest.config.ts ;;
    sync) npx vitest run -c bench/sync/vitest.config.ts ;;
    palette) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/palette/vitest.config.ts ;;
    # The application's half needs a test build (the bare page packed under /__test__/).
    terminal)
      LARKSPAN_CLI_BIN="$(realpath "$build_dir/bin/larkspan-cli")" LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" \
        with_display npx vitest run -c bench/terminal/vitest.config.ts
      ;;
    # Needs a test build (the fixture page packed under /__test__/, as scripts/setup.sh makes by default).
    code-views) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/code-views/vitest.config.ts ;;
    session-switch) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/session-switch/vitest.config.ts ;;
    timeline) NODE_ENV=production LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/timeline/vitest.config.ts ;;
    navigation) NODE_ENV=production LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/navigation/vitest.config.ts ;;
    file-tab) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/file-tab/vitest.config.ts ;;
    prompt) NODE_ENV=production LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/prompt/vitest.config.ts ;;
    tool-turn) NODE_ENV=production LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/tool-turn/vitest.config.ts ;;
    sidebar) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/sidebar/vitest.config.ts ;;
    review) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/review/vitest.config.ts ;;
    permission-idle) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/permission-idle/vitest.config.ts ;;
    prompt-mention) LARKSPAN_BIN_DIR="$(realpath "$build_dir/bin")" with_display npx vitest run -c bench/prompt-mention/vitest.config.ts ;;
    larkspan-cli)
      if [[ -x $build_dir/bin/larkspan-cli-bench ]]; then
        "$build_dir/bin/larkspan-cli-bench"
      else
        echo "larkspan-cli-bench is not built in $build_dir (LARKSPAN_CLI_BUILD_BENCH=OFF); skipped"
      fi
      ;;
  esac
}

for name in "${names[@]}"; do
  echo
  echo "== $name"
  run "$name"
done
