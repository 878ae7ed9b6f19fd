#!/usr/bin/env bash
# Seconds for qorvc to name N photos by an ExifTool value ('<exiftool:Model>', one ExifTool run for all of
# them), beside ExifTool's own time for reading the same files. Usage: bench/exiftool-names.sh [qorvc] [N]
set -euo pipefail
cd "$(dirname "$0")/.."
qorvc=${1:-build/release/console/qorvc}
count=${2:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/photos" "$work/config"
convert -size 8x8 xc:red "$work/one.jpg"
exiftool -q -overwrite_original -Model=Cam "$work/one.jpg"
for ((i = 0; i < count; i++)); do cp "$work/one.jpg" "$work/photos/p$i.jpg"; done
printf '{"type": "preset", "methods": [{"methodname": "newname", "mask": "<exiftool:Model>_<Name>"}]}' > "$work/list.qorv"
export XDG_CONFIG_HOME="$work/config"
# The first start asks ExifTool what it reads and keeps the answer; the timed runs find it in the cache.
"$qorvc" -e "$work/list.qorv" -f "$work/one.jpg" > /dev/null
start=$(date +%s.%N)
"$qorvc" -e "$work/list.qorv" -p "$work/photos" > /dev/null
end=$(date +%s.%N)
echo "qorvc, $count files through <exiftool:Model>: $(echo "$end - $start" | bc) s"
test -e "$work/photos/Cam_p0.jpg" || { echo "not renamed" >&2; exit 1; }
start=$(date +%s.%N)
exiftool -args -fast "$work/photos" > /dev/null
end=$(date +%s.%N)
echo "exiftool alone, the same files: $(echo "$end - $start" | bc) s"
