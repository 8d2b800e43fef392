# The text engine of the framework: FreeType (faces, outlines, metrics), HarfBuzz
# (shaping), fontconfig (family resolution and per-character fallback) and ICU
# (bidirectional runs and line breaks).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VU_TEXT_ENGINE REQUIRED IMPORTED_TARGET freetype2 harfbuzz fontconfig icu-uc)
