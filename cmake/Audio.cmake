# System libraries of the audio layer. Included after the areas.
find_package(PkgConfig REQUIRED)

# libebur128 and libsndfile only check the audio layer's own loudness meter and
# file reader in its tests; nothing of the program links them. A machine without
# them skips those comparisons.
if(VU_BUILD_TESTS AND TARGET zk_audio_tests)
  pkg_check_modules(VU_EBUR128 IMPORTED_TARGET libebur128)
  if(VU_EBUR128_FOUND)
    target_link_libraries(zk_audio_tests PRIVATE PkgConfig::VU_EBUR128)
    target_compile_definitions(zk_audio_tests PRIVATE VU_HAVE_EBUR128=1)
  endif()
  pkg_check_modules(VU_SNDFILE IMPORTED_TARGET sndfile)
  if(VU_SNDFILE_FOUND)
    target_link_libraries(zk_audio_tests PRIVATE PkgConfig::VU_SNDFILE)
    target_compile_definitions(zk_audio_tests PRIVATE VU_HAVE_SNDFILE=1)
  endif()
endif()

# The PulseAudio backend: only framework/audio/linux links libpulse.
pkg_check_modules(VU_PULSE REQUIRED IMPORTED_TARGET libpulse)
target_link_libraries(zk_audio_linux PUBLIC PkgConfig::VU_PULSE)
