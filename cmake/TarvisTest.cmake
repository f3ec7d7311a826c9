# tarvis_add_test(NAME name SOURCES a.cpp ... LIBS lib ... [ENV VAR=value ...])
# One GoogleTest executable registered as one CTest test, run in shuffled order so that
# tests cannot lean on each other.
find_package(GTest REQUIRED)

function(tarvis_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  if(NOT TARGET tarvis_test_main)
    message(FATAL_ERROR "tarvis_test_main must be defined before tests")
  endif()
  target_link_libraries(${T_NAME} PRIVATE tarvis_test_main)
  target_compile_definitions(${T_NAME} PRIVATE
    TARVIS_TEST_DATA="${CMAKE_SOURCE_DIR}/tests/data")
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_shuffle)
  if(T_ENV)
    set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${T_ENV}")
  endif()
endfunction()

# tarvis_require_files(file ...)
# Files that a test or a build step runs by their path rather than compiling them: one that is
# missing or renamed fails the configure step, as a missing source does.
function(tarvis_require_files)
  foreach(f ${ARGN})
    if(NOT EXISTS ${f})
      message(FATAL_ERROR "Missing file: ${f}")
    endif()
  endforeach()
endfunction()
