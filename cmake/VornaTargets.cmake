# Helpers that keep the per-area CMakeLists short: a library per area whose
# sources are every .cpp below its folders, and one Qt Test executable per
# tests/<area> folder with a CTest test per tst_*.cpp file.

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
  vorna_rerun_autogen_on_new_sources(${target} ${sources})
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${target} PUBLIC ${ARG_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  vorna_library_pch()
  target_precompile_headers(${target} REUSE_FROM vorna_library_pch)
  # Several sources per compiler run: the headers they share are read once.
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VORNA_UNITY_BATCH_SIZE})
  vorna_enable_qt_generators(${target} ${sources})
endfunction()

# One precompiled Qt Core header for every library: compiled per library, it
# cost a cold build as much as a dozen sources each. The libraries' compile
# flags and definitions are the project's own; the Qt modules' definitions
# they add besides do not touch Qt Core's headers, so the header stays valid.
function(vorna_library_pch)
  if(TARGET vorna_library_pch)
    return()
  endif()
  file(WRITE "${PROJECT_BINARY_DIR}/vorna_library_pch.cpp" "")
  add_library(vorna_library_pch OBJECT "${PROJECT_BINARY_DIR}/vorna_library_pch.cpp")
  target_link_libraries(vorna_library_pch PRIVATE Qt5::Core)
  set_target_properties(vorna_library_pch PROPERTIES POSITION_INDEPENDENT_CODE ${VORNA_SHARED_LIBS})
  target_precompile_headers(vorna_library_pch PRIVATE <QtCore/QtCore>)
endfunction()

# The build-time glob finds a source added later, but the moc and uic step
# only looks again at the files of its last run, so a form or moc file
# included by a new source would never be generated: a changed source list
# (or none known yet) makes that step run again.
function(vorna_rerun_autogen_on_new_sources target)
  set(source_list "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  string(REPLACE ";" "\n" listed "${ARGN}")
  set(previous "")
  if(EXISTS "${source_list}")
    file(READ "${source_list}" previous)
  endif()
  if(NOT previous STREQUAL listed)
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${source_list}" "${listed}")
  endif()
endfunction()

# Runs moc and uic only for a target whose sources need them: each run is a
# step of its own and an extra compiled file.
function(vorna_enable_qt_generators target)
  foreach(source IN LISTS ARGN)
    if(source MATCHES "\\.ui$")
      set_property(TARGET ${target} PROPERTY AUTOUIC ON)
    elseif(source MATCHES "\\.(h|cpp)$")
      file(STRINGS "${source}" meta_object REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
      if(meta_object)
        set_property(TARGET ${target} PROPERTY AUTOMOC ON)
      endif()
    endif()
  endforeach()
endfunction()

# Compiles a test executable's sources several to a compiler run, in file
# order. A batch only compiles its files together; each class still runs in
# a process of its own. Batches hold sources of one kind: GL classes apart
# from offscreen ones, and sources that include the CGNS library's own header
# (its names and macros clash with the program's CGNS layer) apart from the
# rest; one that includes the layer as well compiles alone.
function(vorna_batch_test_sources target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  # A test class with a member whose type is in its file's anonymous
  # namespace is fine; batched, GCC takes the file for a header and warns.
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  foreach(file IN LISTS ARGN)
    get_filename_component(stem "${file}" NAME_WE)
    vorna_cgns_library_use("${file}" cgns)
    if(cgns STREQUAL "with layer")
      set_property(SOURCE "${file}" PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      continue()
    endif()
    set(kind "batch")
    if(cgns)
      set(kind "cgns")
    endif()
    if(stem MATCHES "^tst_gl_")
      string(APPEND kind "gl")
    endif()
    if(NOT DEFINED count_${kind})
      set(count_${kind} 0)
    endif()
    math(EXPR batch "${count_${kind}} / ${VORNA_TEST_UNITY_BATCH_SIZE}")
    math(EXPR count_${kind} "${count_${kind}} + 1")
    set_property(SOURCE "${file}" PROPERTY UNITY_GROUP "${kind}${batch}")
  endforeach()
endfunction()

# Sets result to "with layer" when source includes <cgnslib.h> and one of the
# program's "grid/cgns/" headers, TRUE when it includes <cgnslib.h> only and
# FALSE otherwise, following the headers it includes by a relative path.
function(vorna_cgns_library_use source result)
  set(pending "${source}")
  set(seen "")
  set(library FALSE)
  set(layer FALSE)
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    get_filename_component(dir "${file}" DIRECTORY)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(line MATCHES "<cgnslib\\.h>")
        set(library TRUE)
      elseif(line MATCHES "\"grid/cgns/")
        set(layer TRUE)
      elseif(line MATCHES "\"([^\"]+\\.h)\"")
        get_filename_component(header "${dir}/${CMAKE_MATCH_1}" ABSOLUTE)
        if(EXISTS "${header}")
          list(APPEND pending "${header}")
        endif()
      endif()
    endforeach()
  endwhile()
  if(library AND layer)
    set(${result} "with layer" PARENT_SCOPE)
  else()
    set(${result} ${library} PARENT_SCOPE)
  endif()
endfunction()

# vorna_add_tests(<area> [MODEL] [LIBS <lib>...] [SOURCES <file>...] [LABELS <label>...])
# Every tests/<area>/tst_<name>.cpp holds one test class. They build into one
# executable, tst_<area>, and each class is its own CTest test tst_<area>_<name>,
# run as `tst_<area> <name>` (tests/testmain). Classes run with the offscreen
# platform unless they are GL tests (tst_gl_*.cpp), which run on the X display
# that scripts/test.sh provides. MODEL tests (core, grid, solution) share a
# precompiled header without Widgets, so they link no Widgets either. SOURCES
# adds files the classes share (headers with Q_OBJECT, for moc).
function(vorna_add_tests area)
  cmake_parse_arguments(ARG "MODEL" "" "LIBS;LABELS;SOURCES" ${ARGN})
  if(ARG_MODEL)
    set(pch vorna_test_pch_model)
  else()
    set(pch vorna_test_pch)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/tst_*.cpp")
  # A sub-folder without a CMakeLists.txt of its own sorts some of the
  # folder's classes by role; they join the folder's one executable. Ordered
  # by file name, the classes fall into the same unity batches wherever they
  # sit.
  file(GLOB sorted_tests CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*/tst_*.cpp")
  foreach(file IN LISTS sorted_tests)
    get_filename_component(dir "${file}" DIRECTORY)
    if(NOT EXISTS "${dir}/CMakeLists.txt")
      list(APPEND tests "${file}")
    endif()
  endforeach()
  set(by_name "")
  foreach(file IN LISTS tests)
    get_filename_component(name "${file}" NAME)
    list(APPEND by_name "${name}|${file}")
  endforeach()
  list(SORT by_name)
  list(TRANSFORM by_name REPLACE "^[^|]*\\|" "")
  set(tests ${by_name})
  # A build for a few tests only (VORNA_TEST_ONLY: <area>_<name>...) compiles
  # just their classes into each executable.
  if(VORNA_TEST_ONLY)
    set(chosen "")
    foreach(file IN LISTS tests)
      get_filename_component(stem "${file}" NAME_WE)
      string(REGEX REPLACE "^tst_" "${area}_" name "${stem}")
      if(name IN_LIST VORNA_TEST_ONLY)
        list(APPEND chosen "${file}")
      endif()
    endforeach()
    set(tests ${chosen})
    if(NOT tests)
      # The executable stays, empty and unbuilt, for the folder's own settings.
      file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/no_tests.cpp" "")
      add_executable(tst_${area} EXCLUDE_FROM_ALL "${CMAKE_CURRENT_BINARY_DIR}/no_tests.cpp")
      return()
    endif()
  elseif(NOT tests)
    return()
  endif()
  set(target "tst_${area}")
  add_executable(${target} ${tests} ${ARG_SOURCES})
  # As for the libraries: a test file added after the first build has its
  # moc output generated only when the moc step runs again.
  vorna_rerun_autogen_on_new_sources(${target} ${tests} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_LIBS} vorna_test_main Qt5::Test)
  target_compile_definitions(${target} PRIVATE
    VORNA_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VORNA_BINARY_DIR="${PROJECT_BINARY_DIR}")
  target_compile_options(${target} PRIVATE ${VORNA_TEST_COMPILE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM ${pch})
  if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
    # The registry's main macros must still come before every test source.
    target_compile_options(${target} PRIVATE
      "SHELL:-include ${PROJECT_SOURCE_DIR}/tests/testmain/testregistry.h")
  endif()
  set_property(TARGET ${target} PROPERTY AUTOMOC ON)
  if(NOT ARG_SOURCES)
    # The moc step's own source is then empty (every test file includes its
    # moc output): loading the precompiled header would be all its compile.
    set_property(SOURCE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
                 PROPERTY SKIP_PRECOMPILE_HEADERS ON)
  endif()
  # Batches by kind need the group mode of CMake 3.18.
  if(VORNA_UNITY_TESTS AND CMAKE_VERSION VERSION_GREATER_EQUAL 3.18)
    vorna_batch_test_sources(${target} ${tests})
  endif()
  foreach(file IN LISTS tests)
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^tst_" "" name "${stem}")
    set(test "tst_${area}_${name}")
    add_test(NAME ${test} COMMAND ${target} ${name})
    set(labels ${area} ${ARG_LABELS})
    if(name MATCHES "^gl_")
      list(APPEND labels gl)
    else()
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QT_QPA_PLATFORM=offscreen)
    endif()
    set_property(TEST ${test} PROPERTY LABELS ${labels})
    # CTest's own timeout bounds a test; Qt's five-minute watchdog would cut
    # slow GL tests short on a busy machine.
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT QTEST_FUNCTION_TIMEOUT=1200000)
  endforeach()
endfunction()
