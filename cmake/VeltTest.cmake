# velt_add_test(NAME <name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable run by CTest as one test, headless.
function(velt_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${T_NAME} PRIVATE
    VELT_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VELT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(environment "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
  if(VELT_SANITIZE)
    # Inherited by the programs a test starts.
    list(APPEND environment
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=23"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/LeakSuppressions.txt:print_suppressions=0")
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT 600)
endfunction()
