# vantrelo_precompile(target HEADERS...): precompiled library headers for a target with many
# sources. Left out under a compiler launcher, given to cmake or in the environment (ccache does
# not cache compiles that use one, so shared caches would stop paying), and in fuzz builds.
option(VANTRELO_PCH "Precompile heavy library headers" ON)
function(vantrelo_precompile target)
  if(NOT VANTRELO_PCH OR VANTRELO_FUZZ OR CMAKE_CXX_COMPILER_LAUNCHER OR DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
    return()
  endif()
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
