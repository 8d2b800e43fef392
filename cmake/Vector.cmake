# Vector media from the distribution: librsvg (with cairo) draws SVG files,
# rlottie plays Lottie animations.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VU_VECTOR REQUIRED IMPORTED_TARGET librsvg-2.0 cairo rlottie)
