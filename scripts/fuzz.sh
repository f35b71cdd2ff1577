#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each for SECONDS (default 60) on its seed corpus.
#     scripts/fuzz.sh [SECONDS]
# A crash or a broken property stops that target; its input is kept in the folder printed at the
# end ($BREVOLIN_FUZZ_ARTIFACTS, default build-fuzz/artifacts) and the script exits non-zero.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${BREVOLIN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
artifacts="${BREVOLIN_FUZZ_ARTIFACTS:-$build/artifacts}"

"$root/scripts/setup.sh"
# A folder configured before keeps its build type and generator (.ci/run fuzzes its sanitizer
# build, which is configured for fuzzing too).
config=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -G Ninja)
[ -f "$build/CMakeCache.txt" ] && config=()
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DBREVOLIN_FUZZ=ON "${config[@]}" >/dev/null
# Every target fuzz/CMakeLists.txt declares, so that a new one is run without being listed here.
mapfile -t targets < <(sed -n 's/^brevolin_add_fuzzer(\(fuzz_[a-z0-9_]*\).*/\1/p' \
    "$root/fuzz/CMakeLists.txt")
cmake --build "$build" -j "$(nproc)" --target "${targets[@]}"

mkdir -p "$artifacts"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# One target per core at a time: each runs for SECONDS, so on N cores the whole run takes about
# SECONDS times the number of targets divided by N.
fuzzOne() {
    local target="$1" name="${1#fuzz_}"
    local corpus="$work/$name"
    mkdir -p "$corpus"
    cp "$root/fuzz/corpus/$name/"* "$corpus/" 2>/dev/null || true
    echo "== $target: ${seconds}s" >&2
    # Fuzzing runs in a folder of its own, so that file inserts and stray files stay there.
    if (cd "$work" && "$build/fuzz/$target" "$corpus" -max_total_time="$seconds" \
            -max_len=65536 -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
            -artifact_prefix="$artifacts/$name-" 2>"$work/$name.log"); then
        echo ok >"$work/$name.status"
    else
        echo failed >"$work/$name.status"
    fi
}
parallel="${BREVOLIN_FUZZ_JOBS:-$(nproc)}"
for target in "${targets[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
        wait -n || true
    done
    fuzzOne "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
    name="${target#fuzz_}"
    if [ "$(cat "$work/$name.status" 2>/dev/null)" != ok ]; then
        failed+=("$target")
        tail -n 40 "$work/$name.log" >&2
    else
        echo "== $target:" >&2
        grep -E '^(stat::number_of_executed_units|#[0-9]+ +DONE)' "$work/$name.log" >&2 || true
    fi
done
if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzzing found a problem in: ${failed[*]}; inputs kept in $artifacts" >&2
    exit 1
fi
echo "fuzzing found nothing; crash inputs would be kept in $artifacts" >&2
