#!/usr/bin/env bash
# Configures and builds Brevolin into ./build (or $BREVOLIN_BUILD_DIR).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BREVOLIN_BUILD_DIR:-$root/build}"
# BREVOLIN_WERROR=ON (as .ci/run sets it) makes every compiler warning an error;
# BREVOLIN_DEBUG_INFO=OFF leaves out the debug information.
# A new build folder uses Ninja, whose up-to-date check takes a fraction of a second where make's takes
# seconds (the package's install step runs one); a folder configured before keeps its generator.
generator=()
[ -f "$build/CMakeCache.txt" ] || generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE="${BREVOLIN_BUILD_TYPE:-RelWithDebInfo}" \
    -DBREVOLIN_WERROR="${BREVOLIN_WERROR:-OFF}" -DBREVOLIN_DEBUG_INFO="${BREVOLIN_DEBUG_INFO:-ON}" \
    >/dev/null
cmake --build "$build" -j "$(nproc)"
