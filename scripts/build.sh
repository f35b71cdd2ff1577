#!/usr/bin/env bash
# Configures and builds Brevolin into ./build (or $BREVOLIN_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BREVOLIN_BUILD_DIR:-$root/build}"
# BREVOLIN_WERROR=ON (as .ci/run sets it) makes every compiler warning an error.
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE="${BREVOLIN_BUILD_TYPE:-RelWithDebInfo}" \
    -DBREVOLIN_WERROR="${BREVOLIN_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
