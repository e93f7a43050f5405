# Helpers that keep the per-area CMakeLists short: a library per area whose
# sources are every .cpp below its folders, and one Qt Test executable per
# tests/<area>/tst_*.cpp file.

# vorna_add_library(<target> DIRS <dir>... [LIBS <lib>...] [PRIVATE_LIBS <lib>...])
function(vorna_add_library target)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;PRIVATE_LIBS;EXCLUDE" ${ARGN})
  set(sources "")
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
         "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.ui" "${dir}/*.qrc")
    list(APPEND sources ${found})
  endforeach()
  foreach(pattern IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${pattern}")
  endforeach()
  if(NOT sources)
    return()
  endif()
  if(VORNA_SHARED_LIBS)
    add_library(${target} SHARED ${sources})
  else()
    add_library(${target} STATIC ${sources})
  endif()
  # The build-time glob finds a source added later, but the moc and uic step
  # only looks again at the files of its last run, so a form included by a
  # new source would never be generated: a changed source list (or none
  # known yet) makes that step run again.
  set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  string(REPLACE ";" "\n" listed "${sources}")
  set(previous "")
  if(EXISTS "${source_list}")
    file(READ "${source_list}" previous)
  endif()
  if(NOT previous STREQUAL listed)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${source_list}" "${listed}")
  endif()
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  target_precompile_headers(${target} PRIVATE <QtCore/QtCore>)
endfunction()

# vorna_add_tests(<area> [MODEL] [LIBS <lib>...] [LABELS <label>...])
# Every tests/<area>/tst_<name>.cpp becomes the executable and CTest test
# tst_<area>_<name>, run with the offscreen platform unless it is a GL test
# (tst_gl_*.cpp), which runs on the X display that scripts/test.sh provides.
# MODEL tests (core, grid, solution) share a precompiled header without
# Widgets, so they link no Widgets either.
function(vorna_add_tests area)
  cmake_parse_arguments(ARG "MODEL" "" "LIBS;LABELS" ${ARGN})
  if(ARG_MODEL)
    set(pch vorna_test_pch_model)
  else()
    set(pch vorna_test_pch)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  foreach(file IN LISTS tests)
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^tst_" "" name "${stem}")
    set(target "tst_${area}_${name}")
    add_executable(${target} "${file}")
    target_link_libraries(${target} PRIVATE ${ARG_LIBS} Qt5::Test)
    target_compile_definitions(${target} PRIVATE
      VORNA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
      VORNA_BINARY_DIR="${PROJECT_BINARY_DIR}")
    target_precompile_headers(${target} REUSE_FROM ${pch})
    add_test(NAME ${target} COMMAND ${target})
    set(labels ${area} ${ARG_LABELS})
    if(name MATCHES "^gl_")
      list(APPEND labels gl)
    else()
      set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    set_property(TEST ${target} PROPERTY LABELS ${labels})
    # CTest's own timeout bounds a test; Qt's five-minute watchdog would cut
    # slow GL tests short on a busy machine.
    set_property(TEST ${target} APPEND PROPERTY ENVIRONMENT QTEST_FUNCTION_TIMEOUT=1200000)
  endforeach()
endfunction()
