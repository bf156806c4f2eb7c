#!/usr/bin/env bash
# Front-end render benchmark in Chromium (bench/frontend/render_bench.mjs) on a fresh build.
set -euo pipefail
cd "$(dirname "$0")/../frontend"
npm run build --silent >/dev/null
node ../bench/frontend/render_bench.mjs
