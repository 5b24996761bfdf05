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

# bh_clap_test(NAME SOURCES ... [LIBS ...]): a program that loads the built .clap file through the
# project's CLAP host (BH_CLAP_PATH), and the VST 2 binary it is compared with (BH_PLUGIN_PATH).
function(bh_clap_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  bh_plugin_test(${name} SOURCES ${T_SOURCES} LIBS bh_clap_host ${T_LIBS})
  target_compile_definitions(${name} PRIVATE BH_CLAP_PATH="$<TARGET_FILE:BrickhutReverbClap>")
  add_dependencies(${name} BrickhutReverbClap)
endfunction()
