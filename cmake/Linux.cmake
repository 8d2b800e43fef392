# System libraries of the Linux platform layer (zk_platform_linux). Included
# after the areas. Each service appends its own pkg-config module below with
#   pkg_check_modules(VU_<NAME> REQUIRED IMPORTED_TARGET <module>)
#   target_link_libraries(zk_platform_linux ${VU_LINUX_LINK} PkgConfig::VU_<NAME>)
find_package(PkgConfig REQUIRED)

# The area is an interface library until it has sources of its own.
get_target_property(_vu_linux_type zk_platform_linux TYPE)
if(_vu_linux_type STREQUAL "INTERFACE_LIBRARY")
  set(VU_LINUX_LINK INTERFACE)
else()
  set(VU_LINUX_LINK PUBLIC)
endif()

# GIO's GDBus: the file-chooser portal.
pkg_check_modules(VU_GIO REQUIRED IMPORTED_TARGET gio-2.0)
target_link_libraries(zk_platform_linux ${VU_LINUX_LINK} PkgConfig::VU_GIO)

# The X11 clipboard (Xlib, XFixes change counts), MIT-SHM presenting (Xext), SDL windows and message
# boxes, the Secret Service (libsecret), GIO's Unix descriptor lists for the
# logind inhibitor; UI text translation for notifications (zk_text).
pkg_check_modules(VU_X11 REQUIRED IMPORTED_TARGET x11 xfixes xext)
pkg_check_modules(VU_SDL2 REQUIRED IMPORTED_TARGET sdl2)
pkg_check_modules(VU_SECRET REQUIRED IMPORTED_TARGET libsecret-1)
pkg_check_modules(VU_GIO_UNIX REQUIRED IMPORTED_TARGET gio-unix-2.0)
target_link_libraries(zk_platform_linux ${VU_LINUX_LINK} PkgConfig::VU_X11 PkgConfig::VU_SDL2 PkgConfig::VU_SECRET
                      PkgConfig::VU_GIO_UNIX zk_text)

# fontconfig and FreeType: the font catalog (installed families, the application font
# collection, glyph coverage of the compiled-in faces).
pkg_check_modules(VU_FONTS REQUIRED IMPORTED_TARGET fontconfig freetype2)
target_link_libraries(zk_platform_linux ${VU_LINUX_LINK} PkgConfig::VU_FONTS)
