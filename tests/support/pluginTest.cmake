# bh_plugin_test(NAME SOURCES ...): a test program that loads the built plug-in binary.
function(bh_plugin_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  bh_add_test(${name} SOURCES ${T_SOURCES} LIBS bh_host ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE BH_PLUGIN_PATH="$<TARGET_FILE:BrickhutReverb>")
  add_dependencies(${name} BrickhutReverb)
endfunction()
