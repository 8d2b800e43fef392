# The image codecs of the interface renderer, from the distribution: libpng,
# libjpeg-turbo, giflib and libwebp for the formats, lcms2 for embedded colour
# profiles, zlib for PNG profile chunks.
find_package(PkgConfig REQUIRED)
pkg_check_modules(VU_IMAGE_CODECS REQUIRED IMPORTED_TARGET libpng libjpeg libgif libwebp libwebpdemux lcms2 zlib)
