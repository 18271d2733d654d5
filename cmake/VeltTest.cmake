# velt_add_test(NAME <name> SOURCES <files...> LIBS <targets...> [PCH]
#               [ARGS <arguments...>])
# One GoogleTest program, run by CTest as one test, headless. A component
# has one test program (tests/<component>/CMakeLists.txt); a new case is a
# source added to its SOURCES. PCH gives it the precompiled Qt and GoogleTest
# headers (velt_qt_pch). ARGS are passed to the program.
#
# A test program's own code runs briefly, so it is optimised lightly, which
# cuts its compile time by about a third; the code under test keeps the build
# type's level.
#
# Every test program ignores SIGPIPE (tests/support/TestProcess.cpp): a write
# to a child that has gone fails, and the test says so.
function(velt_add_test)
  cmake_parse_arguments(T "PCH" "NAME" "SOURCES;LIBS;ARGS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(TARGET velt_test_process)
    target_link_libraries(${T_NAME} PRIVATE velt_test_process)
  endif()
  target_compile_definitions(${T_NAME} PRIVATE
    VELT_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VELT_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:Release>:-O1>)
  if(T_PCH)
    velt_qt_pch(${T_NAME} TEST)
  endif()
  velt_add_test_run(${T_NAME} ${T_NAME} ${T_ARGS})
endfunction()

# velt_add_test_run(<test name> <program> [arguments...]): one more CTest run
# of a test program (for a part of it that needs a process of its own).
function(velt_add_test_run name program)
  add_test(NAME ${name} COMMAND ${program} ${ARGN})
  set(environment "QT_QPA_PLATFORM=offscreen;LANG=C.UTF-8")
  if(VELT_SANITIZE)
    # Inherited by the programs a test starts. The browser engine frees some
    # of its own objects with a sized delete of another type (inside the
    # engine's library, not our code), so that check is off.
    list(APPEND environment
      "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:exitcode=23:new_delete_type_mismatch=0"
      "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
      "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/cmake/LeakSuppressions.txt:print_suppressions=0")
  endif()
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${environment}"
    TIMEOUT 600)
endfunction()
