#!/bin/sh
# Encodes the same 60 raw 1080p BGRA frames with the export encoder's
# benchmark and with the ffmpeg program in the same run, with the encoder's
# settings (20 Mb/s, key frames every 50 pictures, its preset per speed, B
# pictures only above Fastest, up to 8 encoder threads), and prints both
# speeds and their ratio. Both sides convert BGRA to the encoder's format and
# write an MP4 or MOV file.
#   bench/encode_vs_ffmpeg.sh [build-dir]     (default build/release)
set -eu
build="${1:-build/release}"
bench="$build/bench/bench_media_encode"
[ -x "$bench" ] || { echo "Build the benchmarks first (./dev bench builds $bench)." >&2; exit 1; }
raw="${TMPDIR:-/tmp}/vu-bench-bgra-1080p.raw"
frames=60
if [ ! -f "$raw" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
    -frames:v $frames -pix_fmt bgra -f rawvideo "$raw"
fi
out="${TMPDIR:-/tmp}/vu-bench-ffmpeg-encode"

ours=$(VU_BENCH_BGRA_1080P="$raw" "$bench" --benchmark_format=csv 2>/dev/null)
ours_fps() { echo "$ours" | awk -F, -v name="$1" '$1 ~ name { for (i = 1; i <= NF; i++) last = $i; print last }' | tail -n 1; }

# ffmpeg prints "bench: utime=... rtime=1.234s"; best of two runs.
ffmpeg_fps() {
  ext="$1"; shift
  best=""
  for run in 1 2; do
    rtime=$(ffmpeg -nostdin -hide_banner -benchmark -y -f rawvideo -pix_fmt bgra -s 1920x1080 -r 25 -i "$raw" \
      "$@" -threads 8 "$out.$ext" 2>&1 | sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -n 1)
    fps=$(awk -v f=$frames -v t="$rtime" 'BEGIN { printf "%.1f", f / t }')
    best=$(awk -v a="$best" -v b="$fps" 'BEGIN { if (a == "" || b > a) print b; else print a }')
  done
  rm -f "$out.$ext"
  echo "$best"
}

row() {
  printf "  %-28s %7.1f frames/s   ffmpeg %7.1f frames/s   ratio %.2f\n" "$1" "$2" "$3" \
    "$(awk -v a="$2" -v b="$3" 'BEGIN { print a / b }')"
}

echo "1080p encode, $frames pictures (load $(cut -d' ' -f1-3 /proc/loadavg))"
row "libx264 Fastest (veryfast)" "$(ours_fps H264_1080p_Fastest)" \
  "$(ffmpeg_fps mp4 -c:v libx264 -preset veryfast -b:v 20M -g 50 -bf 0 -pix_fmt nv12)"
row "libx264 Balanced (medium)" "$(ours_fps H264_1080p_Balanced)" \
  "$(ffmpeg_fps mp4 -c:v libx264 -preset medium -b:v 20M -g 50 -bf 2 -pix_fmt nv12)"
row "libx264 HighestQuality (slow)" "$(ours_fps H264_1080p_HighestQuality)" \
  "$(ffmpeg_fps mp4 -c:v libx264 -preset slow -b:v 20M -g 50 -bf 2 -pix_fmt nv12)"
row "libx265 Fastest (veryfast)" "$(ours_fps Hevc_1080p_Fastest)" \
  "$(ffmpeg_fps mp4 -c:v libx265 -preset veryfast -b:v 20M -g 50 -bf 0 -pix_fmt yuv420p -x265-params log-level=error)"
row "prores_ks HQ" "$(ours_fps ProRes_1080p)" \
  "$(ffmpeg_fps mov -c:v prores_ks -profile:v hq -pix_fmt yuv422p10le)"
