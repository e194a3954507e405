#!/bin/bash
# Builds the libFuzzer targets with clang (separate from the normal build) and runs each for a
# while. Usage: fuzz/run.sh [seconds per target, default 180] [target ...]
# Targets: load_data parse_level settings bmfont plist shapes ui_layout (default: all).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build-fuzz"
seconds="${1:-180}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(load_data parse_level settings bmfont plist shapes ui_layout)
# RapidJSON's internal stack offsets a null pointer when it first grows (harmless, upstream);
# that one check is left out so the fuzzer reaches our own code.
sanitizers="address,undefined -fno-sanitize=pointer-overflow -fno-sanitize-recover=undefined"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers" >/dev/null
ninja -C "$build" -j "${QUORBLY_JOBS:-4}" quorbly_game quorbly_bridge quorbly_engine

includes=(-I"$root" -I"$root/Classes" -isystem /usr/include/SDL2)
libs=("$build/libquorbly_game.a" "$build/libquorbly_bridge.a" "$build/libquorbly_engine.a"
      -lbox2d $(pkg-config --libs SDL2_image SDL2_mixer SDL2_ttf tinyxml2 sdl2 zlib) -lpthread)

# Our own generated assets (of the normal build, when there is one) make a good start for the
# readers' corpora.
assets="$root/build/assets"
declare -A asset_seeds=(
    [bmfont]="$assets/fonts/*.fnt"
    [plist]="$assets/scene/*.plist $assets/particle/*.plist"
    [shapes]="$assets/marble/terrain/*/obstaclephysics.plist"
    [ui_layout]="$assets/*.ExportJson"
    [parse_level]="$assets/marble/levels/1*.json"
)

# Nesting far past any stack, for the readers that must refuse it.
write_deep_seed() {
    local corpus="$1" target="$2" open close
    open="$(printf '%100000s' '' | tr ' ' '[')" close="$(printf '%100000s' '' | tr ' ' ']')"
    case "$target" in
    load_data) printf '\000{"life":3,"x":%s%s}' "$open" "$close" >"$corpus/deep" ;;
    parse_level | settings | ui_layout) printf '{"x":%s%s}' "$open" "$close" >"$corpus/deep" ;;
    plist | shapes)
        { printf '<plist version="1.0">'
          printf '%15000s' '' | sed 's/ /<array>/g'
          printf '%15000s' '' | sed 's# #</array>#g'
          printf '</plist>'; } >"$corpus/deep" ;;
    esac
}

for target in "${targets[@]}"; do
    binary="$build/fuzz_$target"
    clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,$sanitizers \
        "${includes[@]}" "$here/fuzz_$target.cpp" "${libs[@]}" -o "$binary"
    corpus="$build/corpus_$target"
    mkdir -p "$corpus"
    cp -n "$here/seeds/$target"/* "$corpus"/ 2>/dev/null || true
    # shellcheck disable=SC2086
    [[ -n "${asset_seeds[$target]:-}" ]] && cp -n ${asset_seeds[$target]} "$corpus"/ 2>/dev/null || true
    write_deep_seed "$corpus" "$target"
    echo "== fuzz_$target for ${seconds}s"
    # Inputs up to 256 KB, so that nesting a hundred thousand deep is within reach.
    "$binary" "$corpus" -max_total_time="$seconds" -max_len=262144 -print_final_stats=1 \
        -artifact_prefix="$build/$target-" 2>&1 | tail -12
done
