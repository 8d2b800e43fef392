#!/bin/sh
# Decodes one 1080p H.264 file with the video decoder's benchmark and with the
# ffmpeg program (-benchmark, to a null output) in the same run, and prints
# both speeds and their ratio. The decoder's figure includes its conversion of
# every picture to BGRA, so ffmpeg is also timed converting to BGRA.
#   bench/decode_vs_ffmpeg.sh [build-dir]     (default build/release)
set -eu
build="${1:-build/release}"
bench="$build/bench/bench_media_decode"
[ -x "$bench" ] || { echo "Build the benchmarks first (./dev bench builds $bench)." >&2; exit 1; }
file="${TMPDIR:-/tmp}/vu-bench-h264-1080p.mp4"
frames=120
if [ ! -f "$file" ]; then
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc2=size=1920x1080:rate=25 \
    -frames:v $frames -c:v libx264 -preset veryfast -pix_fmt yuv420p "$file"
fi

ours=$(VU_BENCH_H264_1080P="$file" "$bench" --benchmark_filter=BM_DecodeH264 --benchmark_format=csv 2>/dev/null |
  awk -F, '/BM_DecodeH264/ { print $NF }' | tail -n 1)

# ffmpeg prints "bench: utime=... rtime=1.234s"; best of three runs.
ffmpeg_fps() {
  best=""
  for run in 1 2 3; do
    rtime=$(ffmpeg -nostdin -hide_banner -benchmark -i "$file" "$@" -f null - 2>&1 |
      sed -n 's/.*rtime=\([0-9.]*\)s.*/\1/p' | tail -n 1)
    fps=$(awk -v f=$frames -v t="$rtime" 'BEGIN { printf "%.1f", f / t }')
    best=$(awk -v a="$best" -v b="$fps" 'BEGIN { if (a == "" || b > a) print b; else print a }')
  done
  echo "$best"
}
plain=$(ffmpeg_fps)
bgra=$(ffmpeg_fps -pix_fmt bgra)

echo "1080p H.264, $frames pictures"
printf "  video decoder to BGRA:      %8.1f frames/s\n" "$ours"
printf "  ffmpeg -f null (YUV):       %8.1f frames/s   ratio %.2f\n" "$plain" "$(awk -v a="$ours" -v b="$plain" 'BEGIN { print a / b }')"
printf "  ffmpeg -pix_fmt bgra:       %8.1f frames/s   ratio %.2f\n" "$bgra" "$(awk -v a="$ours" -v b="$bgra" 'BEGIN { print a / b }')"
