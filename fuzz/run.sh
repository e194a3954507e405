#!/bin/bash
# Builds the libFuzzer targets with clang (separate from the normal build) and runs each for a
# while. Usage: fuzz/run.sh [seconds per target, default 180]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(dirname "$here")"
build="$root/build-fuzz"
seconds="${1:-180}"
# RapidJSON's internal stack offsets a null pointer when it first grows (harmless, upstream);
# that one check is left out so the fuzzer reaches our own code.
sanitizers="address,undefined -fno-sanitize=pointer-overflow -fno-sanitize-recover=undefined"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers" >/dev/null
ninja -C "$build" quorbly_game quorbly_bridge quorbly_engine

includes=(-I"$root" -I"$root/Classes" -isystem /usr/include/SDL2)
libs=("$build/libquorbly_game.a" "$build/libquorbly_bridge.a" "$build/libquorbly_engine.a"
      -lbox2d $(pkg-config --libs SDL2_image SDL2_mixer SDL2_ttf tinyxml2 sdl2) -lpthread)

for target in load_data parse_level; do
    binary="$build/fuzz_$target"
    clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,$sanitizers \
        "${includes[@]}" "$here/fuzz_$target.cpp" "${libs[@]}" -o "$binary"
    corpus="$build/corpus_$target"
    mkdir -p "$corpus"
    cp -n "$here/seeds/$target"/* "$corpus"/ 2>/dev/null || true
    echo "== fuzz_$target for ${seconds}s"
    "$binary" "$corpus" -max_total_time="$seconds" -max_len=16384 -print_final_stats=1 \
        -artifact_prefix="$build/" 2>&1 | tail -12
done
