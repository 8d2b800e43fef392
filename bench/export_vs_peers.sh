#!/bin/bash
# The headline export benchmark, side by side in one run with the ffmpeg
# program and MLT's melt on the same four generated sources (10 s, 1080p30
# H.264 with AAC; test patterns under moving grain so they do not compress
# trivially), every export to H.264/AAC MP4 with libx264 "veryfast" at a
# constant rate factor of 20:
#   (a) the four clips cut one after the other (40 s, 1,200 frames);
#   (b) a 1-second cross dissolve at each cut, the fourth clip at a third of
#       the size in the top right corner from 5 s to 15 s, and a colour
#       adjustment (saturation 130 %, contrast 10 %) over everything (37 s,
#       1,110 frames).
# Peers at their best settings: the encoder's threads set (ENCODER_THREADS,
# default 12, the export's own count on 15 cores) and melt rendering in
# parallel (real_time=-N, N = the cores). Floors: the four sources decoded
# alone, and libx264 alone encoding the decoded frames of (a) from memory.
# Prints the median of RUNS runs (default 3): frames a second, cores kept
# busy (processor time over wall time), and ratios to the peers.
#
#   bench/export_vs_peers.sh [build-dir]     (default build/release)
#
# Installs the Debian packages ffmpeg and melt when they are missing.
set -euo pipefail
build="${1:-build/release}"
bench="$build/bench/bench_export"
runs="${RUNS:-3}"
threads="${ENCODER_THREADS:-12}"
cores="$(nproc)"
[ -x "$bench" ] || { echo "Build the benchmark first: cmake --preset release && ninja -C $build bench_export" >&2; exit 1; }

missing=""
command -v ffmpeg >/dev/null || missing="$missing ffmpeg"
command -v melt >/dev/null || missing="$missing melt"
if [ -n "$missing" ]; then
  if [ "$(id -u)" = 0 ]; then apt-get install -y $missing; else sudo apt-get install -y $missing; fi
fi

dir="${TMPDIR:-/tmp}/vu-bench-export"
mkdir -p "$dir"
raw="/dev/shm/vu-bench-export-$$.yuv"
trap 'rm -f "$raw" "$dir"/out-*' EXIT

# ---- Sources ------------------------------------------------------------------------
make_source() {  # name video-source tone-frequency
  [ -f "$dir/$1" ] && return
  ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "$2,noise=alls=8:allf=t+u,format=yuv420p" \
    -f lavfi -i "sine=frequency=$3:sample_rate=48000,aformat=channel_layouts=stereo" -t 10 \
    -c:v libx264 -preset veryfast -crf 21 -g 60 -pix_fmt yuv420p -colorspace bt709 -color_primaries bt709 \
    -color_trc bt709 -color_range tv -c:a aac -b:a 192k "$dir/$1"
}
make_source a.mp4 "testsrc2=size=1920x1080:rate=30" 330
make_source b.mp4 "life=size=1920x1080:rate=30:mold=10:ratio=0.2:life_color=#e0c040:death_color=#203060" 440
make_source c.mp4 "gradients=size=1920x1080:rate=30:speed=0.02" 550
make_source d.mp4 "testsrc2=size=1920x1080:rate=30,hue=h=t*40" 660

# ---- Timing -------------------------------------------------------------------------
# Runs a command and prints "wall processor" seconds (children included).
timed() {
  local TIMEFORMAT="%R %U %S" out
  out=$( { time "$@" >/dev/null 2>"$dir/out-err"; } 2>&1 ) || { cat "$dir/out-err" >&2; return 1; }
  echo "$out" | tail -n 1 | awk '{ print $1, $2 + $3 }'
}

# The median of RUNS runs of a command: "frames/s cores".
median() {  # frames command...
  local frames="$1"; shift
  local lines=""
  for _ in $(seq "$runs"); do
    lines="$lines$(timed "$@")"$'\n'
  done
  echo -n "$lines" | awk -v f="$frames" 'NF == 2 { print f / $1, $2 / $1 }' | sort -g | \
    awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
}

# Our benchmark prints its own figures; the median run is kept whole.
ours() {  # case lanes
  local lines=""
  for _ in $(seq "$runs"); do
    lines="$lines$("$bench" "$1" "$dir" "$dir/out-ours.mp4" "$2")"$'\n'
  done
  echo -n "$lines" | awk '{ print $6 "\t" $0 }' | sort -g | cut -f2- | awk '{ v[NR] = $0 } END { print v[int((NR + 1) / 2)] }'
}

x264="-c:v libx264 -preset veryfast -crf 20 -threads $threads -c:a aac -b:a 192k"
printf "file '%s'\n" "$dir/a.mp4" "$dir/b.mp4" "$dir/c.mp4" "$dir/d.mp4" >"$dir/list.txt"
ffmpeg_a() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "$dir/list.txt" $x264 "$dir/out-ffmpeg-a.mp4"
}
ffmpeg_b() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -i "$dir/a.mp4" -i "$dir/b.mp4" -i "$dir/c.mp4" -i "$dir/d.mp4" \
    -i "$dir/d.mp4" -filter_complex "\
[0:v][1:v]xfade=transition=fade:duration=1:offset=9[x1];\
[x1][2:v]xfade=transition=fade:duration=1:offset=18[x2];\
[x2][3:v]xfade=transition=fade:duration=1:offset=27[x3];\
[4:v]scale=640:360,setpts=PTS+5/TB[p];\
[x3][p]overlay=x=W-w-40:y=40:enable='between(t,5,15)':eof_action=pass[o];\
[o]eq=saturation=1.3:contrast=1.1[v];\
[0:a]atrim=0:9.5,asetpts=N/SR/TB[a0];[1:a]atrim=0.5:9.5,asetpts=N/SR/TB[a1];\
[2:a]atrim=0.5:9.5,asetpts=N/SR/TB[a2];[3:a]atrim=0.5:10,asetpts=N/SR/TB[a3];\
[a0][a1][a2][a3]concat=n=4:v=0:a=1[a]" -map "[v]" -map "[a]" $x264 "$dir/out-ffmpeg-b.mp4"
}
melt_out() {
  echo "-consumer avformat:$1 vcodec=libx264 preset=veryfast crf=20 threads=$threads acodec=aac ab=192k real_time=-$cores"
}
melt_a() {
  melt -quiet -profile atsc_1080p_30 "$dir/a.mp4" "$dir/b.mp4" "$dir/c.mp4" "$dir/d.mp4" $(melt_out "$dir/out-melt-a.mp4")
}
melt_b() {
  melt -quiet -profile atsc_1080p_30 "$dir/a.mp4" "$dir/b.mp4" -mix 30 -mixer luma -mixer mix:-1 \
    "$dir/c.mp4" -mix 30 -mixer luma -mixer mix:-1 "$dir/d.mp4" -mix 30 -mixer luma -mixer mix:-1 \
    -video-track -blank 149 "$dir/d.mp4" out=299 \
    -transition affine a_track=0 b_track=1 in=150 out=449 rect="1240 40 640 360" \
    -attach avfilter.eq av.saturation=1.3 av.contrast=1.1 $(melt_out "$dir/out-melt-b.mp4")
}
decode_floor() {
  for f in a b c d; do ffmpeg -nostdin -hide_banner -loglevel error -i "$dir/$f.mp4" -map 0:v -f null -; done
}
encode_floor() {
  ffmpeg -nostdin -hide_banner -loglevel error -y -f rawvideo -pix_fmt yuv420p -s 1920x1080 -r 30 -i "$raw" \
    -c:v libx264 -preset veryfast -crf 20 -threads "$threads" "$dir/out-floor.mp4"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
row() { printf "  %-34s %7.1f frames/s  %5.1f cores\n" "$1" "$2" "$3"; }

echo "Export benchmark: 4 x 10 s 1080p30 sources, libx264 veryfast crf 20, $threads encoder threads, $runs runs," \
  "medians ($cores cores, load $(cut -d' ' -f1-3 /proc/loadavg))"

read -r dfps dcores <<<"$(median 1200 decode_floor)"
ffmpeg -nostdin -hide_banner -loglevel error -y -f concat -safe 0 -i "$dir/list.txt" -f rawvideo -pix_fmt yuv420p "$raw"
read -r efps ecores <<<"$(median 1200 encode_floor)"
rm -f "$raw"
echo "Floors"
row "decoding alone (ffmpeg, 4 sources)" "$dfps" "$dcores"
row "libx264 alone on the frames of (a)" "$efps" "$ecores"

for case in a b; do
  frames=1200
  [ "$case" = b ] && frames=1110
  read -r ffps fcores <<<"$(median $frames ffmpeg_$case)"
  read -r mfps mcores <<<"$(median $frames melt_$case)"
  line="$(ours $case 0)"
  ofps=$(echo "$line" | awk '{ print $6 }')
  ocores=$(echo "$line" | awk '{ print $12 }')
  echo "Case ($case)"
  row "ffmpeg" "$ffps" "$fcores"
  row "melt" "$mfps" "$mcores"
  row "Vedir Udedez" "$ofps" "$ocores"
  best=$(awk -v a="$ffps" -v b="$mfps" 'BEGIN { print (a > b ? a : b) }')
  echo "  ratios: to ffmpeg $(ratio "$ofps" "$ffps"), to melt $(ratio "$ofps" "$mfps"), to the faster peer" \
    "$(ratio "$ofps" "$best"), to the encoder floor $(ratio "$ofps" "$efps")"
  echo "  where the time goes: $line"
done
