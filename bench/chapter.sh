#!/usr/bin/env bash
# The whole app on a chapter: Start to the last page rendered through the window, against the
# helpers run alone on the same pages; the app's resident memory.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
PANELWRIGHT_BIN=$build/panelwright scripts/test-session node bench/chapter/chapter_bench.mjs "$build"
