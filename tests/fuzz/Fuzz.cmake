# libFuzzer infrastructure.
# vantrelo_fuzz_target(name SOURCES ... LIBS ... CORPUS dir): one fuzz target. With
# VANTRELO_FUZZ (clang) it is a libFuzzer program; in every other build the same entry point
# is linked with the replay driver and run over its seeds (and seeded mutations) as a CTest
# case, under the sanitizers of the test build.
# With VANTRELO_FUZZ, `vantrelo_fuzz` builds every executable named fuzz_* in the tree (also
# those not made through this function) and tests/fuzz/run runs each for a bounded time.
include_guard(GLOBAL)

# A cache entry, so every folder sees it although this file is read only once.
set(VANTRELO_FUZZ_REPLAY "${CMAKE_SOURCE_DIR}/tests/fuzz/platform/FuzzReplay.cpp" CACHE INTERNAL "replay driver")

function(vantrelo_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  if(VANTRELO_FUZZ)
    add_executable(${name} ${F_SOURCES})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
    file(WRITE "${CMAKE_BINARY_DIR}/fuzz/${name}.seeds" "${F_CORPUS}\n")
  else()
    add_executable(${name}_replay ${F_SOURCES} ${VANTRELO_FUZZ_REPLAY})
    target_link_libraries(${name}_replay PRIVATE ${F_LIBS})
    vantrelo_warnings(${name}_replay)
    add_test(NAME ${name}_replay COMMAND ${name}_replay ${F_CORPUS})
    set_tests_properties(${name}_replay PROPERTIES LABELS fuzz TIMEOUT 120)
    vantrelo_test_slots(FALSE ${name}_replay)
  endif()
endfunction()

# Once the whole tree is configured: every fuzz_* executable joins `vantrelo_fuzz`, with a
# marker naming its binary for the run script.
function(_vantrelo_fuzz_collect dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(t MATCHES "^fuzz_" AND type STREQUAL "EXECUTABLE")
      add_dependencies(vantrelo_fuzz ${t})
      file(GENERATE OUTPUT "${CMAKE_BINARY_DIR}/fuzz/${t}.target" CONTENT "$<TARGET_FILE:${t}>\n")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _vantrelo_fuzz_collect(${sub})
  endforeach()
endfunction()

function(_vantrelo_fuzz_collect_all)
  add_custom_target(vantrelo_fuzz)
  _vantrelo_fuzz_collect(${CMAKE_SOURCE_DIR})
endfunction()

if(VANTRELO_FUZZ)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _vantrelo_fuzz_collect_all)
endif()
