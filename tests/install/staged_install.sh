#!/usr/bin/env bash
# The installed game: `cmake --install` into a staging folder, the desktop entry and the
# AppStream metainfo through their validators, then the staged game started headless from
# another folder, with no hint where its assets are.
#   staged_install.sh BUILD_DIR SCRATCH_DIR
set -euo pipefail
build="$1"
scratch="$2"
rm -rf "$scratch"
mkdir -p "$scratch/elsewhere"
stage="$scratch/stage"
DESTDIR="$stage" cmake --install "$build" --prefix /usr >/dev/null
root="$stage/usr"
id=org.quorbly.Quorbly

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
for file in bin/quorbly share/quorbly/marble/levels/1.json \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man6/quorbly.6.gz \
    share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/$id.png; do
    [[ -s "$root/$file" ]] || fail "the staged tree has no $file"
done
desktop-file-validate "$root/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$root/share/metainfo/$id.metainfo.xml" || fail "metainfo"
gzip -t "$root/share/man/man6/quorbly.6.gz" || fail "man page"

# Each icon is drawn at the size its folder names.
for size in 16 48 512; do
    header=$(od -An -tu1 -j16 -N8 "$root/share/icons/hicolor/${size}x${size}/apps/$id.png" | tr -s ' ')
    expected=$(printf ' 0 0 %d %d 0 0 %d %d' $((size >> 8)) $((size & 255)) $((size >> 8)) $((size & 255)))
    [[ "$header" == "$expected" ]] || fail "icon ${size}x${size} has the header '$header'"
done

# Both the staged game and the one in the build tree find their assets beside themselves, from
# a folder that holds none, and draw the same story frame.
cd "$scratch/elsewhere"
run_game() {
    local binary="$1" name="$2" status=0
    env -u QUORBLY_ASSETS SDL_AUDIODRIVER=dummy "$binary" --headless --frames 240 \
        --data-dir "$scratch/data-$name" --screenshot "240:$scratch/$name.png" \
        2>"$scratch/$name.log" || status=$?
    cat "$scratch/$name.log"
    [[ $status == 0 ]] || fail "$binary exited with status $status"
    if grep -E '^\[(error|warning)\]' "$scratch/$name.log"; then fail "$binary logged the lines above"; fi
    [[ -s "$scratch/$name.png" ]] || fail "$binary wrote no screenshot"
}
run_game "$root/bin/quorbly" staged
run_game "$build/quorbly" build-tree
cmp "$scratch/staged.png" "$scratch/build-tree.png" || fail "the staged game drew another story frame"
echo "the staged game runs from $PWD"
