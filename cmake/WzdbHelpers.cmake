# Helper functions shared by the project's CMake files.

# wzdb_public_headers(<area>)
# Publishes the public headers of core/<area>/ (not those under internal/) as
# <build>/include/wzdb/<area>/<name>.h, so that code outside the core writes
# #include <wzdb/<area>/<name>.h> and cannot reach implementation headers.
# The published files are symbolic links to the sources; the glob is re-checked
# at build time, so a new header is picked up without a manual re-configure.
function(wzdb_public_headers area)
  set(src_dir ${PROJECT_SOURCE_DIR}/core/${area})
  set(dst_dir ${CMAKE_BINARY_DIR}/include/wzdb/${area})
  file(GLOB headers CONFIGURE_DEPENDS ${src_dir}/*.h)
  file(REMOVE_RECURSE ${dst_dir})
  file(MAKE_DIRECTORY ${dst_dir})
  foreach(h IN LISTS headers)
    get_filename_component(name ${h} NAME)
    file(CREATE_LINK ${h} ${dst_dir}/${name} SYMBOLIC)
  endforeach()
endfunction()

# wzdb_add_gtest(<target> SOURCES <files...> [LIBS <libs...>])
# One GoogleTest executable per area, its cases registered with CTest.
function(wzdb_add_gtest target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE wzdb_cxx_flags wzdb_test_support
                        GTest::gtest GTest::gtest_main ${ARG_LIBS})
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "WZDB_TEST=1")
endfunction()

# wzdb_add_provider(<target> SOURCES <files...> [LIBS <libs...>])
# A provider plug-in: a loadable module lib<target>.so in the core's directory,
# linked against the core through its public headers only.
function(wzdb_add_provider target)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE wzdb_cxx_flags WzDb ${ARG_LIBS})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${WZDB_LIB_DIR})
endfunction()
