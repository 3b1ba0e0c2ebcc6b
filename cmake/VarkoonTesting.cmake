# varkoon_test_suite(NAME <exe> PREFIX <ctest prefix> SOURCES ... LIBS ...)
# One GoogleTest program per folder; its cases are registered with CTest under
# "<prefix>." so CI can pick a group (for example the audio tests under TSan).
function(varkoon_test_suite)
  cmake_parse_arguments(S "OWN_MAIN" "NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  add_executable(${S_NAME} ${S_SOURCES})
  if(S_OWN_MAIN)
    target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${S_NAME} PRIVATE ${S_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_include_directories(${S_NAME} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${S_NAME} TEST_PREFIX "${S_PREFIX}." DISCOVERY_TIMEOUT 120)
endfunction()
