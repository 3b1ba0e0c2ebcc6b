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
  if(S_SERIAL)
    gtest_discover_tests(${S_NAME} TEST_PREFIX "${S_PREFIX}." DISCOVERY_TIMEOUT 120 PROPERTIES RUN_SERIAL TRUE)
  else()
    gtest_discover_tests(${S_NAME} TEST_PREFIX "${S_PREFIX}." DISCOVERY_TIMEOUT 120)
  endif()
endfunction()
