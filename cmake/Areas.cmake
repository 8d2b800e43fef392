# vu_area(NAME DIR DEPS ... [TEST_DEPS ...]): a library from DIR/*.cpp and
# DIR/detail/*.cpp (other sub-folders are areas of their own), and a test
# executable from tests/<DIR>/*.cpp and tests/<DIR>/detail/*.cpp registered with
# CTest. TEST_DEPS are libraries only the tests link (shared test support that
# drives a higher layer, such as the command law).
#
# Include roots: the repository root, so framework headers read
# "framework/core/Time.h", and app/src, so editor headers read "project/Clip.h";
# tests add tests/ for "support/...". tools/check_layers.py keeps every include
# resolving under exactly one root and pointing down the layers.
#
# Sources are globbed so that adding a file needs no edit here; every .cpp a
# glob finds is recorded so that vu_check_claimed() can fail the configure step
# on a source file no target builds.
set(VU_ROOT ${CMAKE_CURRENT_SOURCE_DIR})
set_property(GLOBAL PROPERTY VU_CLAIMED "")
set_property(GLOBAL PROPERTY VU_AREAS "")

function(vu_claim)
  set_property(GLOBAL APPEND PROPERTY VU_CLAIMED ${ARGN})
endfunction()

function(vu_area NAME DIR)
  cmake_parse_arguments(A "" "" "DEPS;SYSTEM;TEST_DEPS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${VU_ROOT}/${DIR}/*.cpp ${VU_ROOT}/${DIR}/detail/*.cpp)
  vu_claim(${_srcs})
  # The area map read by the layering check: name, folder, dependencies, test-only
  # dependencies ("-" for none).
  string(REPLACE ";" "," _deps "${A_DEPS}")
  string(REPLACE ";" "," _tdeps "${A_TEST_DEPS}")
  if(NOT _deps)
    set(_deps "-")
  endif()
  if(NOT _tdeps)
    set(_tdeps "-")
  endif()
  set_property(GLOBAL APPEND PROPERTY VU_AREAS "${NAME} ${DIR} ${_deps} ${_tdeps}")
  if(_srcs)
    add_library(${NAME} STATIC ${_srcs})
    target_include_directories(${NAME} PUBLIC ${VU_ROOT} ${VU_ROOT}/app/src)
    target_link_libraries(${NAME} PUBLIC ${A_DEPS} ${A_SYSTEM})
  else()
    add_library(${NAME} INTERFACE)
    target_include_directories(${NAME} INTERFACE ${VU_ROOT} ${VU_ROOT}/app/src)
    target_link_libraries(${NAME} INTERFACE ${A_DEPS} ${A_SYSTEM})
  endif()
  file(GLOB _tests CONFIGURE_DEPENDS ${VU_ROOT}/tests/${DIR}/*.cpp ${VU_ROOT}/tests/${DIR}/detail/*.cpp)
  vu_claim(${_tests})
  if(VU_BUILD_TESTS AND _tests)
    add_executable(${NAME}_tests ${_tests})
    target_link_libraries(${NAME}_tests PRIVATE ${NAME} ${A_TEST_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
    target_include_directories(${NAME}_tests PRIVATE ${VU_ROOT}/tests)
    target_compile_definitions(${NAME}_tests PRIVATE VU_TEST_DATA_DIR="${VU_ROOT}/tests/data")
    add_test(NAME ${NAME}_tests COMMAND ${NAME}_tests)
    set_tests_properties(${NAME}_tests PROPERTIES TIMEOUT 600)
  endif()
endfunction()

# Fails the configure step when a .cpp under ROOTS (relative to the repository)
# is built by no target: a file placed in a folder that is no area would
# otherwise be silently left out of the build and its tests never run.
function(vu_check_claimed)
  get_property(_claimed GLOBAL PROPERTY VU_CLAIMED)
  set(_unclaimed "")
  foreach(_root ${ARGN})
    file(GLOB_RECURSE _all CONFIGURE_DEPENDS ${VU_ROOT}/${_root}/*.cpp)
    foreach(_f ${_all})
      list(FIND _claimed "${_f}" _at)
      if(_at EQUAL -1)
        file(RELATIVE_PATH _rel ${VU_ROOT} ${_f})
        list(APPEND _unclaimed "${_rel}")
      endif()
    endforeach()
  endforeach()
  if(_unclaimed)
    list(JOIN _unclaimed "\n  " _text)
    message(FATAL_ERROR "These source files belong to no area, so nothing would build or test them; "
      "move each into an area's folder or declare its folder with vu_area() in CMakeLists.txt:\n  ${_text}")
  endif()
  # The area map for tools/check_layers.py.
  get_property(_areas GLOBAL PROPERTY VU_AREAS)
  list(JOIN _areas "\n" _map)
  file(WRITE ${CMAKE_BINARY_DIR}/areas.txt "${_map}\n")
endfunction()
