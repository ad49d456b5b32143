# kv_unity(<target> <sources...>)
# Under KV_UNITY, joins the target's sources into units of up to
# KV_UNITY_BATCH files. cmake/unity_groups.py keeps apart the files that
# declare a common name at namespace scope, so a unit neither fails to compile
# nor lets one file's helper overload another's. The groups of every target
# are worked out in one run at the end of the configure, and again whenever
# one of the sources changes.
function(kv_unity target)
  if(NOT KV_UNITY OR NOT ARGN)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY KV_UNITY_TARGETS ${target})
  set_property(GLOBAL PROPERTY KV_UNITY_SOURCES_${target} ${ARGN})
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ARGN})
endfunction()

# Deferred to the end of the top-level CMakeLists.txt: groups the sources of
# every target kv_unity() was given.
function(kv_unity_groups)
  get_property(_targets GLOBAL PROPERTY KV_UNITY_TARGETS)
  if(NOT _targets)
    return()
  endif()
  set(_list "")
  foreach(_target ${_targets})
    get_property(_sources GLOBAL PROPERTY KV_UNITY_SOURCES_${_target})
    foreach(_source ${_sources})
      string(APPEND _list "${_target}\t${_source}\n")
    endforeach()
  endforeach()
  set(_file ${CMAKE_BINARY_DIR}/unity_sources.txt)
  file(WRITE ${_file} "${_list}")
  find_program(KV_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
  find_program(KV_PYTHON NAMES python3 REQUIRED)
  execute_process(
    COMMAND ${KV_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/unity_groups.py ${KV_UNITY_BATCH} ${_file}
    OUTPUT_VARIABLE _out RESULT_VARIABLE _rc)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "cmake/unity_groups.py failed")
  endif()
  string(REPLACE "\n" ";" _lines "${_out}")
  foreach(_line ${_lines})
    string(REPLACE "|" ";" _fields "${_line}")
    list(GET _fields 0 _target)
    list(GET _fields 1 _group)
    list(GET _fields 2 _source)
    set_source_files_properties(${_source} TARGET_DIRECTORY ${_target}
      PROPERTIES UNITY_GROUP ${_target}_${_group})
  endforeach()
endfunction()

# kv_library(<name> DEPS <targets...>)
# Every folder of the engine is one static library made of the sources it holds.
function(kv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB _src CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB _hdr CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(_src)
    add_library(${name} STATIC ${_src} ${_hdr})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    kv_unity(${name} ${_src})
    kv_engine_pch(${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Headers precompiled once per test program: GoogleTest and GoogleMock, which
# every test file includes and which cost more to parse than most tests.
set(KV_TEST_PCH <gtest/gtest.h> <gmock/gmock.h>)
# The Qt headers the forms, panels and dialogs include most, precompiled once
# per Qt library and Qt test program.
set(KV_QT_PCH
  <QApplication> <QWidget> <QDialog> <QMainWindow> <QLabel> <QPushButton>
  <QLineEdit> <QComboBox> <QCheckBox> <QSpinBox> <QSlider> <QScrollBar>
  <QGridLayout> <QVBoxLayout> <QHBoxLayout> <QStatusBar> <QMenu> <QMenuBar>
  <QAction> <QTimer> <QMouseEvent> <QKeyEvent> <QWheelEvent> <QPainter>
  <QImage> <QPixmap> <QCursor> <QScreen> <QString>)

# kv_pch_holder(<name> HEADERS <headers...> LIBS <targets...>)
# An object library that only compiles a set of precompiled headers, for
# targets of the same flags to reuse (one copy instead of one per target).
function(kv_pch_holder name)
  cmake_parse_arguments(ARG "" "" "HEADERS;LIBS" ${ARGN})
  set(_anchor ${CMAKE_BINARY_DIR}/pch/${name}.cpp)
  file(CONFIGURE OUTPUT ${_anchor} CONTENT "// Precompiled headers only.\n")
  add_library(${name} OBJECT ${_anchor})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_precompile_headers(${name} PRIVATE ${ARG_HEADERS})
endfunction()

# The standard headers the engine includes most, precompiled once for the
# clang builds (the sanitizer and fuzz builds) and shared by every engine
# library above kv_base and every fuzz entry point: each unit of those builds
# would otherwise parse them again. The g++ build compiles without them, so a
# source that leaves out an include it needs still fails there.
set(KV_ENGINE_PCH
  <algorithm> <array> <atomic> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib>
  <cstring> <filesystem> <functional> <limits> <map> <memory> <mutex> <new>
  <numbers> <random> <string> <string_view> <unordered_map> <utility> <vector>)

# kv_engine_pch(<target>): the engine's precompiled standard headers, for a
# target that links kv_base (so that it is built with the same definitions)
# and not Qt (whose libraries have precompiled headers of their own).
function(kv_engine_pch target)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang" OR NOT TARGET kv_base OR target STREQUAL "kv_base")
    return()
  endif()
  file(RELATIVE_PATH _dir ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(_dir IN_LIST KV_QT_FOLDERS)
    return()
  endif()
  if(NOT TARGET kv_engine_pch)
    kv_pch_holder(kv_engine_pch HEADERS ${KV_ENGINE_PCH} LIBS kv_base)
  endif()
  target_precompile_headers(${target} REUSE_FROM kv_engine_pch)
endfunction()

# kv_qt_target(<target>)
# A Qt library: moc for the headers that declare Q_OBJECT, and the Qt headers
# precompiled (shared by every Qt library).
function(kv_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  kv_qt_pch(${target})
endfunction()

# kv_qt_pch(<target>): the Qt libraries' precompiled headers.
function(kv_qt_pch target)
  if(NOT TARGET kv_qt_pch)
    kv_pch_holder(kv_qt_pch HEADERS ${KV_QT_PCH} LIBS Qt6::Widgets Qt6::PrintSupport kv_base)
  endif()
  target_precompile_headers(${target} REUSE_FROM kv_qt_pch)
endfunction()

# kv_test_start(<target> [NO_PIE])
# What a sanitizer build's test program spends before and after the test it
# runs, cut for ctest's one process per test. The pages the leak check reads
# at exit are mapped in one call at the start (cmake/LeakScanPages.cpp)
# instead of a fault per page, and the runtime settings of
# cmake/SanitizerDefaults.cpp keep the large blocks' bookkeeping off the
# kernel. NO_PIE links the program at a fixed address, which spares the
# loader the relocation of every pointer the sanitizers' tables of globals
# hold (about 150,000 in fileio_tests). The Qt programs stay
# position-independent, as Qt's libraries ask of their callers.
function(kv_test_start target)
  cmake_parse_arguments(ARG "NO_PIE" "" "" ${ARGN})
  if(NOT KV_SANITIZE)
    return()
  endif()
  if(NOT TARGET kv_test_start_objects)
    add_library(kv_test_start_objects OBJECT ${PROJECT_SOURCE_DIR}/cmake/LeakScanPages.cpp
                                             ${PROJECT_SOURCE_DIR}/cmake/SanitizerDefaults.cpp)
  endif()
  target_link_libraries(${target} PRIVATE kv_test_start_objects)
  if(ARG_NO_PIE)
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# kv_tests(<folder> LIBS <targets...> [ENV <VAR=value...>] [QT])
# One test program per tests/ folder, <folder>_tests, made of every
# *_tests.cpp there. ctest still runs each test on its own, under its own
# name, so a failure names the test. QT adds the Qt headers to what is
# precompiled. LIBS also gives the sources their definitions and include
# folders (Qt6::Test, say), so a library the tests compile against goes there.
#
# In the sanitizer build the test sources compile at -O0, which costs less
# than half of -O1's compile, while the libraries they test stay at -O1. The
# files whose own code runs long (the reference models in
# *Reference_tests.cpp, but for those KV_PLAIN_REFERENCE_TESTS names, and the
# files KV_OPTIMIZED_TESTS names, in tests/LongTests.cmake) keep -O1 in an
# object library of their own, <folder>_tests_opt, linked into the same
# program: sanitized code at -O0 runs several times slower.
function(kv_tests folder)
  cmake_parse_arguments(ARG "QT" "" "LIBS;ENV" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_tests.cpp)
  set(_target ${folder}_tests)
  set(_plain ${_tests})
  set(_optimized "")
  if(KV_SANITIZE)
    file(RELATIVE_PATH _dir ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
    set(_plain "")
    foreach(_test ${_tests})
      get_filename_component(_name ${_test} NAME)
      set(_path "${_dir}/${_name}")
      if((_name MATCHES "Reference_tests\\.cpp$" AND NOT _path IN_LIST KV_PLAIN_REFERENCE_TESTS)
         OR _path IN_LIST KV_OPTIMIZED_TESTS)
        list(APPEND _optimized ${_test})
      else()
        list(APPEND _plain ${_test})
      endif()
    endforeach()
    # A program of long-running files only keeps them in itself.
    if(NOT _plain)
      set(_plain ${_optimized})
      set(_optimized "")
    endif()
  endif()
  add_executable(${_target} ${_plain})
  kv_unity(${_target} ${_plain})
  kv_test_sources(${_target} "${ARG_LIBS}")
  if(_optimized)
    target_compile_options(${_target} PRIVATE -O0)
    kv_test_pch(${_target} "${ARG_QT}" _O0 -O0)
    add_library(${_target}_opt OBJECT ${_optimized})
    kv_unity(${_target}_opt ${_optimized})
    kv_test_sources(${_target}_opt "${ARG_LIBS}")
    # What the folder's CMakeLists.txt adds to the program after this call
    # reaches these sources too.
    target_compile_definitions(${_target}_opt PRIVATE
      $<TARGET_PROPERTY:${_target},COMPILE_DEFINITIONS>)
    target_include_directories(${_target}_opt PRIVATE
      $<TARGET_PROPERTY:${_target},INCLUDE_DIRECTORIES>)
    kv_test_pch(${_target}_opt "${ARG_QT}" "" "")
    target_link_libraries(${_target} PRIVATE ${_target}_opt)
  else()
    kv_test_pch(${_target} "${ARG_QT}" "" "")
  endif()
  if(ARG_QT)
    kv_test_start(${_target})
  else()
    kv_test_start(${_target} NO_PIE)
  endif()
  gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${ARG_ENV}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
  # Read by ctest after the list of the program's tests, which only exists
  # once the program is built.
  kv_long_test_costs(_costs)
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_costs})
endfunction()

# kv_test_sources(<target> <libs>): what a test program's sources compile
# and link against.
function(kv_test_sources target libs)
  target_link_libraries(${target} PRIVATE ${libs} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
endfunction()

# kv_test_pch(<target> <qt> <suffix> <option>): GoogleTest's headers, and with
# <qt> Qt's, precompiled once for every test target of the same compile
# option (<option>, such as -O0, or none), in the holder kv_test_pch<suffix>
# or kv_qt_test_pch<suffix>.
function(kv_test_pch target qt suffix option)
  if(qt)
    set(_holder kv_qt_test_pch${suffix})
    set(_headers ${KV_TEST_PCH} ${KV_QT_PCH})
    set(_libs GTest::gtest GTest::gmock Qt6::Widgets Qt6::PrintSupport kv_base)
  else()
    set(_holder kv_test_pch${suffix})
    set(_headers ${KV_TEST_PCH})
    set(_libs GTest::gtest GTest::gmock kv_base)
  endif()
  if(NOT TARGET ${_holder})
    kv_pch_holder(${_holder} HEADERS ${_headers} LIBS ${_libs})
    if(option)
      target_compile_options(${_holder} PRIVATE ${option})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${_holder})
endfunction()

# kv_long_test_costs(<variable>)
# The longest tests of tests/LongTests.cmake as a file for ctest to read,
# which gives each its COST: ctest starts the costliest first. Without it a
# build folder that has not run the suite yet (no
# Testing/Temporary/CTestCostData.txt, as on a fresh clone) starts the tests
# in the order they are defined, and a long test started last keeps one core
# busy after the others ran out of work. Names of tests another folder
# holds, or that are gone, are passed over. Sets <variable> to the file.
function(kv_long_test_costs out)
  set(_file ${CMAKE_BINARY_DIR}/long_test_costs.cmake)
  get_property(_written GLOBAL PROPERTY KV_LONG_TEST_COSTS_WRITTEN)
  if(NOT _written)
    set(_lines "")
    set(_list ${KV_LONG_TESTS})
    while(_list)
      list(POP_FRONT _list _name _seconds)
      string(APPEND _lines "set_tests_properties([=[${_name}]=] PROPERTIES COST ${_seconds})\n")
    endwhile()
    file(CONFIGURE OUTPUT ${_file} CONTENT "${_lines}" @ONLY)
    set_property(GLOBAL PROPERTY KV_LONG_TEST_COSTS_WRITTEN TRUE)
  endif()
  set(${out} ${_file} PARENT_SCOPE)
endfunction()

# kv_long_test_cost(<tests...>)
# Tests of this folder added with add_test (not found by
# gtest_discover_tests), each with the COST tests/LongTests.cmake gives it,
# if any. Call it after their add_test.
function(kv_long_test_cost)
  foreach(_test ${ARGN})
    list(FIND KV_LONG_TESTS ${_test} _at)
    if(_at GREATER_EQUAL 0)
      math(EXPR _at "${_at} + 1")
      list(GET KV_LONG_TESTS ${_at} _seconds)
      set_tests_properties(${_test} PROPERTIES COST ${_seconds})
    endif()
  endforeach()
endfunction()

# kv_benchmarks(<folder> LIBS <targets...> [OWN <names...>])
# One Release program per *_benchmark.cpp, bench_<folder>_<name>, for
# scripts/bench. With KV_BENCH_COMPILE_ONLY (the test build) they are
# compiled, to prove they still build, but neither linked nor run, with the
# headers of kv_bench_pch or kv_bench_qt_pch (bench/CMakeLists.txt)
# precompiled: the folder's sources as one object library, bench_<folder>,
# joined into unity groups under KV_UNITY like a library's (a tenth of the
# compiles), but for those OWN names (the <name> of <name>_benchmark.cpp),
# which keep an object library bench_<folder>_<name> of their own for the
# folder's CMakeLists.txt to give its own definitions, include folders or
# libraries.
function(kv_benchmarks folder)
  cmake_parse_arguments(ARG "" "" "LIBS;OWN" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_benchmark.cpp)
  set(_joined "")
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    string(REGEX REPLACE "_benchmark$" "" _short ${_n})
    if(KV_BENCH_COMPILE_ONLY AND NOT _short IN_LIST ARG_OWN)
      list(APPEND _joined ${_b})
      continue()
    endif()
    set(_target bench_${folder}_${_n})
    if(KV_BENCH_COMPILE_ONLY)
      add_library(${_target} OBJECT ${_b})
      kv_bench_compile_only(${_target} ${folder} "${ARG_LIBS}")
    else()
      add_executable(${_target} ${_b})
      target_link_libraries(${_target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
      target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR})
    endif()
  endforeach()
  if(_joined)
    add_library(bench_${folder} OBJECT ${_joined})
    kv_unity(bench_${folder} ${_joined})
    kv_bench_compile_only(bench_${folder} ${folder} "${ARG_LIBS}")
  endif()
endfunction()

# kv_bench_compile_only(<target> <folder> <libs>): what a compiled-only
# benchmark object library of <folder> compiles against.
function(kv_bench_compile_only target folder libs)
  string(REPLACE "_" "/" _dir ${folder})
  if(_dir IN_LIST KV_QT_FOLDERS)
    target_precompile_headers(${target} REUSE_FROM kv_bench_qt_pch)
  else()
    target_precompile_headers(${target} REUSE_FROM kv_bench_pch)
  endif()
  target_link_libraries(${target} PRIVATE ${libs} benchmark::benchmark benchmark::benchmark_main)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
endfunction()
