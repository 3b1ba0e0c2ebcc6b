# varkoon_precompile(<target> <header>...) precompiles the Qt and GoogleTest
# headers most of a target's compile time goes into parsing;
# varkoon_precompile(<target> FROM <other>) reuses <other>'s build of them.
# GCC takes a precompiled header only where PIC matches and every macro it was
# built with is defined the same, so <other> must define nothing <target> lacks.
option(VARKOON_PCH "Precompile the Qt and GoogleTest headers" ON)

# ccache caches compiles that use a precompiled header only when told that
# the header's macros and __TIME__ may differ.
if(VARKOON_PCH AND CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=pch_defines,time_macros ${CMAKE_CXX_COMPILER_LAUNCHER})
endif()

function(varkoon_precompile target)
  cmake_parse_arguments(P "" "FROM" "" ${ARGN})
  if(NOT VARKOON_PCH)
    return()
  elseif(P_FROM)
    target_precompile_headers(${target} REUSE_FROM ${P_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${ARGN})
  endif()
endfunction()
