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

# kv_qt_target(<target>)
# A Qt library or program: moc for the headers that declare Q_OBJECT, and the
# Qt headers precompiled.
function(kv_qt_target target)
  set_target_properties(${target} PROPERTIES AUTOMOC ON)
  target_precompile_headers(${target} PRIVATE ${KV_QT_PCH})
endfunction()

# kv_tests(<folder> LIBS <targets...> [ENV <VAR=value...>] [QT])
# One test program per tests/ folder, <folder>_tests, made of every
# *_tests.cpp there. ctest still runs each test on its own, under its own
# name, so a failure names the test. QT adds the Qt headers to what is
# precompiled.
function(kv_tests folder)
  cmake_parse_arguments(ARG "QT" "" "LIBS;ENV" ${ARGN})
  file(GLOB _tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_tests.cpp)
  set(_target ${folder}_tests)
  add_executable(${_target} ${_tests})
  target_link_libraries(${_target} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  if(ARG_QT)
    target_precompile_headers(${_target} PRIVATE ${KV_TEST_PCH} ${KV_QT_PCH})
  else()
    target_precompile_headers(${_target} PRIVATE ${KV_TEST_PCH})
  endif()
  gtest_discover_tests(${_target} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "${ARG_ENV}"
    WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# kv_benchmarks(<folder> LIBS <targets...>)
# One Release program per *_benchmark.cpp, bench_<folder>_<name>, for
# scripts/bench. With KV_BENCH_COMPILE_ONLY (the test build) each is an
# object library of the same name instead: compiled, to prove it still
# builds, but neither linked nor run.
function(kv_benchmarks folder)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _benches CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_benchmark.cpp)
  foreach(_b ${_benches})
    get_filename_component(_n ${_b} NAME_WE)
    set(_target bench_${folder}_${_n})
    if(KV_BENCH_COMPILE_ONLY)
      add_library(${_target} OBJECT ${_b})
    else()
      add_executable(${_target} ${_b})
    endif()
    target_link_libraries(${_target} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
    target_include_directories(${_target} PRIVATE ${PROJECT_SOURCE_DIR})
  endforeach()
endfunction()
