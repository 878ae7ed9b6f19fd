#!/usr/bin/env bash
# Seconds for a qorvc test run (-v) naming N tagged MP3s by '<Artist> - <Title>', beside exiftool printing the same
# two tags of the same files. One MP3 is made by ffmpeg; the copies differ in their title bytes.
# Usage: bench/mp3-names.sh [qorvc] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
qorvc=${1:-build/release/console/qorvc}
count=${2:-10000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/songs" "$work/config"
ffmpeg -v error -f lavfi -i sine=frequency=440:sample_rate=44100 -t 3 -c:a libmp3lame -id3v2_version 3 \
    -metadata artist=Somebody -metadata title="Song 00000" "$work/one.mp3"
python3 - "$work/one.mp3" "$work/songs" "$count" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
at = data.index(b"Song 00000")
for i in range(int(sys.argv[3])):
    with open(f"{sys.argv[2]}/s{i}.mp3", "wb") as out:
        out.write(data[:at] + b"Song %05d" % i + data[at + 10:])
PY
printf '{"type": "preset", "methods": [{"methodname": "newname", "mask": "<Artist> - <Title>"}]}' > "$work/list.qorv"
export XDG_CONFIG_HOME="$work/config"
"$qorvc" -e "$work/list.qorv" -v -f "$work/one.mp3" > "$work/first.txt"
grep -q "Somebody - Song 00000" "$work/first.txt" || { echo "the test run does not show the new name" >&2; exit 1; }
sync
start=$(date +%s.%N)
"$qorvc" -e "$work/list.qorv" -v -p "$work/songs" > /dev/null
end=$(date +%s.%N)
qorv=$(echo "$end - $start" | bc)
echo "qorvc -v, $count MP3s by '<Artist> - <Title>': $qorv s, $(echo "scale=1; $qorv * 1000000 / $count" | bc) µs per file"
start=$(date +%s.%N)
exiftool -q -p '$Artist - $Title' "$work/songs" > /dev/null
end=$(date +%s.%N)
exif=$(echo "$end - $start" | bc)
echo "exiftool -p '\$Artist - \$Title', the same files: $exif s, $(echo "scale=1; $exif * 1000000 / $count" | bc) µs per file"
