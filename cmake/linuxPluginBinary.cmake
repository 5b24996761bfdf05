# bh_linux_plugin_binary(TARGET EXPORTS_MAP): what every Linux plug-in binary a host loads needs.
# Only the entry points in EXPORTS_MAP leave the object, so no C++ library instance can clash with
# the host's. The shipped build also insists on no undefined symbols, needs no compiler runtime
# beside it and loads on glibc 2.28 and later: libstdc++ and libgcc linked in, the few newer
# glibc symbols they and we use answered by shell/oldGlibc.cpp, and what the linked-in runtime
# keeps given back at unload by shell/linkedRuntimeRelease.cpp. (Sanitizer builds take the shared
# runtimes their sanitizer expects, from the loading program.)
function(bh_linux_plugin_binary target exports_map)
  target_link_options(${target} PRIVATE -Wl,--version-script=${exports_map})
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${exports_map})
  if(NOT BH_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
    target_sources(${target} PRIVATE ${CMAKE_SOURCE_DIR}/shell/oldGlibc.cpp
                                     ${CMAKE_SOURCE_DIR}/shell/linkedRuntimeRelease.cpp)
    target_link_options(${target} PRIVATE -static-libstdc++ -static-libgcc
      -Wl,--wrap=exp,--wrap=log,--wrap=pow,--wrap=pthread_once,--wrap=__pthread_key_create)
  endif()
endfunction()
