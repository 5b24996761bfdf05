# bh_plugin_test(NAME [OFFSCREEN_PROBE] SOURCES ... [LIBS ...]): a test program that loads the built
# plug-in binary (BH_PLUGIN_PATH): the shipped one, or with OFFSCREEN_PROBE the test build that
# hands out the offscreen editor's probe.
function(bh_plugin_test name)
  cmake_parse_arguments(T "OFFSCREEN_PROBE" "" "SOURCES;LIBS" ${ARGN})
  bh_add_test(${name} SOURCES ${T_SOURCES} LIBS bh_host ${T_LIBS})
  if(T_OFFSCREEN_PROBE)
    set(plugin BrickhutReverbProbe)
  else()
    set(plugin BrickhutReverb)
  endif()
  target_compile_definitions(${name} PRIVATE BH_PLUGIN_PATH="$<TARGET_FILE:${plugin}>")
  add_dependencies(${name} ${plugin})
endfunction()
