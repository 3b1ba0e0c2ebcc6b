# varkoon_test_suite(NAME <exe> PREFIX <ctest prefix> SOURCES ... LIBS ... [SERIAL])
# One GoogleTest program per folder; its cases are registered with CTest under
# "<prefix>." so CI can pick a group (for example the audio tests under TSan).
# SERIAL cases run alone: they measure real time and must not share the CPU
# with the rest of a parallel run.
function(varkoon_test_suite)
  cmake_parse_arguments(S "OWN_MAIN;SERIAL" "NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${S_NAME} ${S_SOURCES})
  if(S_OWN_MAIN)
    target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${S_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  if(CMAKE_AUTOMOC)
    varkoon_precompile(${S_NAME} FROM varkoon_qt_test_pch)
  else()
    varkoon_precompile(${S_NAME} FROM varkoon_test_pch)
  endif()
  if(S_SERIAL)
    gtest_discover_tests(${S_NAME} TEST_PREFIX "${S_PREFIX}." DISCOVERY_TIMEOUT 120 PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${S_NAME} TEST_PREFIX "${S_PREFIX}." DISCOVERY_TIMEOUT 120)
  endif()
endfunction()

# The suites' two precompiled headers, each built by a target of its own with
# only the flags every suite of its kind has: a suite's own definitions (its
# folder, for QtTest; its binaries) would keep the others from reusing it. The
# Qt folders' suites are position-independent, so they cannot share the core's.
function(varkoon_test_pch name)
  cmake_parse_arguments(P "" "" "LIBS;HEADERS" ${ARGN})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/${name}.cpp CONTENT "")
  add_library(${name} OBJECT ${CMAKE_BINARY_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE ${P_LIBS} GTest::gtest GTest::gmock)
  varkoon_precompile(${name} <gtest/gtest.h> <gmock/gmock.h> ${P_HEADERS})
endfunction()
if(VARKOON_PCH)
  varkoon_test_pch(varkoon_test_pch)
  if(VARKOON_UI)
    varkoon_test_pch(varkoon_qt_test_pch LIBS varkoon_widgets HEADERS <QtWidgets>)
  endif()
endif()
