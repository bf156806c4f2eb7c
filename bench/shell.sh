#!/usr/bin/env bash
# The desktop shell's benchmark: start-up against a bare WebKit window, command round trips,
# a soak of late replies, and resident memory over a read-through against a bare WebKit window.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")
PANELWRIGHT_BIN=$build/panelwright scripts/test-session node bench/shell/shell_bench.mjs "$build"
PANELWRIGHT_BIN=$build/panelwright scripts/test-session node bench/shell/reply_soak.mjs "$build"
PANELWRIGHT_BIN=$build/panelwright scripts/test-session node bench/shell/read_through_memory.mjs "$build"
