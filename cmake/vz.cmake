# Shared build rules: warnings for our own code, one static library per subsystem.

function(vz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# vz_subsystem(NAME [DEPS targets...]) builds every .cpp of the calling folder into
# the static library vz_NAME. DEPS are the layers below it; CMake then refuses any
# include that goes the wrong way through a missing link.
function(vz_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # a layer with headers only so far
    add_library(vz_${name} INTERFACE)
    target_include_directories(vz_${name} INTERFACE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
    target_link_libraries(vz_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(vz_${name} STATIC ${sources})
  target_include_directories(vz_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/include)
  target_link_libraries(vz_${name} PUBLIC ${ARG_DEPS})
  vz_warnings(vz_${name})
endfunction()

# vz_test_suite(NAME [DEPS targets...]) builds every .cpp of the calling folder into
# one GoogleTest binary test_NAME and registers its tests with CTest.
function(vz_test_suite name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(test_${name} ${sources})
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  vz_warnings(test_${name})
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "VZ_BUILD_DIR=${PROJECT_BINARY_DIR}")
endfunction()
