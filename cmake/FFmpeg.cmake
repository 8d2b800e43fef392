# FFmpeg's libraries for the media layer, from the distribution (Debian 12 ships
# 5.1); media/decode/FFmpegCompat.h bridges the API differences from
# newer releases. libavfilter runs the loudness filters of exports and the audio
# tempo of speed changes. The ffmpeg program generates the test fixtures.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VU_FFMPEG REQUIRED IMPORTED_TARGET libavformat libavcodec libavutil libswscale libswresample libavfilter)
find_program(VU_FFMPEG_PROGRAM ffmpeg)
