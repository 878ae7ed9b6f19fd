#!/usr/bin/env bash
# Seconds and bytes read for a qorvc test run (-v) naming a WAVE, an AVI and an Ogg file by '<Title>', and a JPEG 2000
# file and a PNG file cut before its IEND chunk by '<Width>x<Height>', when each is followed by M MB of zeros (as a
# copy or a recorder may leave them): the readers should stop soon after the last real chunk, page or box, not walk
# the zeros. The files are made by ffmpeg, oggenc and ImageMagick; the zeros are a hole (truncate), which reads as
# zeros without costing the disk. Bytes come from strace when it is installed.
# Usage: bench/trailing-zeros.sh [qorvc] [M]
set -euo pipefail
cd "$(dirname "$0")/.."
qorvc=$(realpath "${1:-build/release/console/qorvc}")
megabytes=${2:-300}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config"
ffmpeg -v error -f lavfi -i sine=duration=5 -metadata title=Wave "$work/z.wav"
ffmpeg -v error -f lavfi -i testsrc=duration=4:size=320x240:rate=25 -f lavfi -i sine=duration=4 -c:v mpeg4 \
    -c:a libmp3lame -metadata title=Clip "$work/z.avi"
ffmpeg -v error -f lavfi -i sine=duration=5 "$work/plain.wav"
oggenc -Q -t Song -o "$work/z.ogg" "$work/plain.wav" 2> /dev/null
convert -size 64x48 plasma:fractal "$work/z.jp2"
convert -size 64x48 plasma:fractal "$work/whole.png"
head -c -12 "$work/whole.png" > "$work/z.png"
printf '{"type": "preset", "methods": [{"methodname": "newname", "mask": "<Title>"}]}' > "$work/title.qorv"
printf '{"type": "preset", "methods": [{"methodname": "newname", "mask": "<Width>x<Height>"}]}' > "$work/size.qorv"
export XDG_CONFIG_HOME="$work/config"
for file in z.wav z.avi z.ogg z.jp2 z.png; do
    list="$work/title.qorv"
    case "$file" in *.jp2 | *.png) list="$work/size.qorv" ;; esac
    truncate -s "+${megabytes}M" "$work/$file"
    "$qorvc" -e "$list" -v -f "$work/$file" > "$work/out.txt"
    grep -q '^Result: OK' "$work/out.txt" || { echo "$file: the test run does not name it" >&2; exit 1; }
    start=$(date +%s.%N)
    "$qorvc" -e "$list" -v -f "$work/$file" > /dev/null
    end=$(date +%s.%N)
    bytes="(no strace)"
    if command -v strace > /dev/null; then
        strace -f -e trace=read,pread64 -o "$work/trace.txt" "$qorvc" -e "$list" -v -f "$work/$file" > /dev/null
        bytes=$(grep -oE '= [0-9]+$' "$work/trace.txt" | awk '{sum += $2} END {print sum}')
    fi
    echo "$file + $megabytes MB of zeros: $(echo "$end - $start" | bc) s, $bytes bytes read"
done
