#!/usr/bin/env bash
# Builds the browser edition's libraries from Debian's source packages with emscripten, once:
# the result is kept in a cache folder keyed by the toolchain, the package versions and this
# script, shared by every checkout on the machine. Prints the folder (a prefix with include/
# and lib/) on the last line of standard output.
#
# Emscripten's own ports download their sources, so none of them is used (no -sUSE_*).
set -euo pipefail

PACKAGES=(zlib box2d tinyxml2 freetype libsdl2 libsdl2-image libsdl2-mixer libsdl2-ttf)
JOBS="${QUORBLY_LIB_JOBS:-${QUORBLY_JOBS:-4}}"
CACHE_ROOT="${QUORBLY_WEB_LIBS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorbly/web-libs}"
export NODE_PATH=/usr/share/nodejs  # where Debian keeps the node modules emcc needs

log() { echo "web-libs: $*" >&2; }

source_version() {
    apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2; exit}'
}

versions=()
for pkg in "${PACKAGES[@]}"; do
    version="$(source_version "$pkg")"
    if [[ -z "$version" ]]; then
        log "no source package $pkg: is the deb-src entry there? (./quorbly setup adds it)"
        exit 1
    fi
    versions+=("$pkg=$version")
done

key="$(
    {
        emcc --version | head -n 1
        printf '%s\n' "${versions[@]}"
        cat "${BASH_SOURCE[0]}"
    } | sha256sum | cut -c1-16
)"
target="$CACHE_ROOT/$key"
if [[ -f "$target/.complete" ]]; then
    echo "$target"
    exit 0
fi

mkdir -p "$CACHE_ROOT"
exec 9>"$CACHE_ROOT/$key.lock"
log "waiting for the cache lock" && flock 9
if [[ -f "$target/.complete" ]]; then  # another build filled it meanwhile
    echo "$target"
    exit 0
fi

work="$(mktemp -d "$CACHE_ROOT/.building-$key.XXXXXX")"
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"
started=$SECONDS
log "building ${versions[*]} into $target (about 5 minutes, once)"

cd "$work"
for wanted in "${versions[@]}"; do
    (apt-get source -qq --only-source "$wanted" >"$work/source-${wanted%%=*}.log" 2>&1) || {
        log "apt-get source $wanted failed:"
        cat "$work/source-${wanted%%=*}.log" >&2
        exit 1
    }
done
folder_of() { find "$work" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n 1; }

# Release builds without threads: the edition is single-threaded, so no server headers are needed.
cmake_build() {
    local name="$1" source="$2"
    shift 2
    log "$name"
    if ! {
        emcmake cmake -S "$source" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
            -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" &&
            cmake --build "$work/build-$name" -j "$JOBS" &&
            cmake --install "$work/build-$name"
    } >"$work/$name.log" 2>&1; then
        log "$name failed; the end of its log:"
        tail -n 40 "$work/$name.log" >&2
        exit 1
    fi
}

# zlib's CMake file wants the Windows resources Debian leaves out; its own configure works.
log zlib
(
    cd "$(folder_of zlib)"
    emconfigure ./configure --static --prefix="$prefix" &&
        emmake make -j "$JOBS" libz.a && emmake make install-libs install-headers 2>/dev/null ||
        emmake make install
) >"$work/zlib.log" 2>&1 || {
    log "zlib failed"
    tail -n 40 "$work/zlib.log" >&2
    exit 1
}

cmake_build box2d "$(folder_of box2d)" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF
cmake_build tinyxml2 "$(folder_of tinyxml2)" -Dtinyxml2_BUILD_TESTING=OFF
# FreeType reads gzip fonts with our zlib, not a second copy of its own.
cmake_build freetype "$(folder_of freetype)" -DFT_REQUIRE_ZLIB=TRUE -DFT_DISABLE_BZIP2=TRUE \
    -DFT_DISABLE_PNG=TRUE -DFT_DISABLE_HARFBUZZ=TRUE -DFT_DISABLE_BROTLI=TRUE
cmake_build sdl2 "$(folder_of libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF
cmake_build sdl2-image "$(folder_of libsdl2-image)" -DSDL2IMAGE_VENDORED=OFF \
    -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF \
    -DSDL2IMAGE_SVG=OFF -DSDL2IMAGE_XCF=OFF -DSDL2IMAGE_LBM=OFF -DSDL2IMAGE_PCX=OFF \
    -DSDL2IMAGE_XPM=OFF -DSDL2IMAGE_XV=OFF -DSDL2IMAGE_GIF=OFF -DSDL2IMAGE_QOI=OFF \
    -DSDL2IMAGE_PNM=OFF -DSDL2IMAGE_TGA=OFF
# The game's sounds are MP3; Ogg Vorbis is kept for music others may add.
cmake_build sdl2-mixer "$(folder_of libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF \
    -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF \
    -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_WAVPACK=OFF \
    -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_VORBIS=STB
cmake_build sdl2-ttf "$(folder_of libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF \
    -DSDL2TTF_HARFBUZZ=OFF -DFREETYPE_LIBRARY="$prefix/lib/libfreetype.a" \
    -DFREETYPE_INCLUDE_DIRS="$prefix/include/freetype2"

printf '%s\n' "${versions[@]}" >"$prefix/versions.txt"
touch "$prefix/.complete"
mv -T "$prefix" "$target"  # one rename: a reader sees all of it or nothing
log "done in $((SECONDS - started)) s"
echo "$target"
