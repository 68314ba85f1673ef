# zn_add_test(NAME name SOURCES ... LIBS ...): one GoogleTest binary, its cases registered with CTest.
include(GoogleTest)
function(zn_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} zn_test_support GTest::gtest GTest::gtest_main
                        GTest::gmock Threads::Threads)
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ZN_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp")
endfunction()

# zn_add_benchmark(NAME name SOURCES ... LIBS ...)
function(zn_add_benchmark)
  cmake_parse_arguments(B "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${B_NAME} ${B_SOURCES})
  target_link_libraries(${B_NAME} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main
                        Threads::Threads)
endfunction()
