# Shared build rules: warnings for our own code, one static library per subsystem.

function(vz_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# Layers the compiler enforces. No target sees src/ as a whole: each layer's
# headers are reached through an include root of its own in the build tree,
# layers/NAME/, which holds one link, FOLDER -> src/FOLDER (or, where two libraries
# share a source folder, a folder of links to the listed headers only). A target
# gets the roots of its own layer and of the layers it links, so an include of a
# layer it does not link names a file the compiler cannot find.
#   vz_layer_root(TARGET SCOPE LAYER FOLDER [HEADERS names...])
function(vz_layer_root target scope layer folder)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  set(root ${PROJECT_BINARY_DIR}/layers/${layer})
  set(source ${PROJECT_SOURCE_DIR}/${folder})
  get_filename_component(leaf ${folder} NAME)
  file(REMOVE_RECURSE ${root})
  if(ARG_HEADERS)
    file(MAKE_DIRECTORY ${root}/${leaf})
    foreach(header IN LISTS ARG_HEADERS)
      file(CREATE_LINK ${source}/${header} ${root}/${leaf}/${header} SYMBOLIC)
    endforeach()
  else()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${source} ${root}/${leaf} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# vz_subsystem(NAME [SOURCES files...] [HEADERS names...] [DEPS targets...]) builds
# the .cpp files of the calling folder (all of them unless SOURCES lists some) into
# the static library vz_NAME, whose include root is the folder (or only HEADERS of
# it). DEPS are the layers below it, linked publicly: their roots are the only
# other headers its sources can reach.
function(vz_subsystem name)
  cmake_parse_arguments(ARG "" "" "SOURCES;HEADERS;DEPS" ${ARGN})
  if(ARG_SOURCES)
    list(TRANSFORM ARG_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE sources)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  if(NOT sources)
    # a layer with headers only so far
    add_library(vz_${name} INTERFACE)
    vz_layer_root(vz_${name} INTERFACE ${name} ${folder} HEADERS ${ARG_HEADERS})
    target_link_libraries(vz_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(vz_${name} STATIC ${sources})
  vz_layer_root(vz_${name} PUBLIC ${name} ${folder} HEADERS ${ARG_HEADERS})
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
