# Shared compile settings for every first-party target.
add_library(tessera_options INTERFACE)
target_compile_options(tessera_options INTERFACE
  -Wall -Wextra -Wpedantic -Wno-unused-parameter -Wno-missing-field-initializers)
# GCC 12 reports false positives from inlined standard-library copies at -O2
# (vector inserts and memmove); they say nothing about our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  target_compile_options(tessera_options INTERFACE -Wno-stringop-overflow -Wno-array-bounds -Wno-restrict)
endif()
if(TESSERA_WERROR)
  target_compile_options(tessera_options INTERFACE -Werror)
endif()
# Undefined behaviour ends the program, so a test that meets it fails instead
# of passing with a line in its log.
if(TESSERA_SANITIZE)
  target_compile_options(tessera_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                                   -fno-omit-frame-pointer)
  target_link_options(tessera_options INTERFACE -fsanitize=address,undefined)
endif()
if(TESSERA_SANITIZE_THREAD)
  target_compile_options(tessera_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(tessera_options INTERFACE -fsanitize=thread)
endif()
target_include_directories(tessera_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

# tessera_library(name SOURCES... [LIBS ...]): a static library of first-party
# code. With no SOURCES given it takes every .cpp of the current folder.
function(tessera_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC tessera_options ${ARG_LIBS})
endfunction()

# tessera_test(name SOURCES... LIBS... [LABELS ...]): one GoogleTest program
# registered with CTest, test by test.
function(tessera_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessera_options tessera_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${ARG_TIMEOUT} LABELS "${ARG_LABELS}")
endfunction()

# tessera_real_client_test(name SOURCES... [TIMEOUT seconds]): an end-to-end test that runs the real
# client and server programs (label e2e), told where both binaries, the generated assets, the server
# fixtures and its own output folder are. Nothing is made when either program is not in the build.
function(tessera_real_client_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET tessera OR NOT TARGET tessera-server)
    return()
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 180)
  endif()
  tessera_test(${name} SOURCES ${ARG_SOURCES} LIBS tessera_server_core tessera_botclient ${ARG_LIBS}
               LABELS e2e TIMEOUT ${ARG_TIMEOUT})
  add_dependencies(${name} tessera tessera-server)
  target_compile_definitions(${name} PRIVATE
    TESSERA_SERVER_FIXTURES="${PROJECT_SOURCE_DIR}/tests/server/fixtures"
    TESSERA_SERVER_BINARY="$<TARGET_FILE:tessera-server>"
    TESSERA_CLIENT_BINARY="$<TARGET_FILE:tessera>"
    TESSERA_ASSETS_DIR="${CMAKE_BINARY_DIR}/assets"
    TESSERA_E2E_OUTPUT_DIR="${CMAKE_CURRENT_BINARY_DIR}")
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests ${PROJECT_SOURCE_DIR}/tests/e2e
                             ${PROJECT_SOURCE_DIR}/tests/server)
endfunction()

# tessera_benchmark(name SOURCES... LIBS...): a Google Benchmark program. The
# build makes it; `make bench` runs them all.
function(tessera_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tessera_options ${ARG_LIBS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY TESSERA_BENCHMARKS ${name})
endfunction()

# Undefined behaviour stops a fuzzer like a crash does, so it is reported
# with the input that caused it instead of scrolling past in the log.
set(TESSERA_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)

# tessera_fuzzer(name SOURCES... LIBS... [INSTRUMENT libs...]): a libFuzzer
# target. The first-party libraries named in INSTRUMENT (the code the target
# exists to test) are compiled with coverage and sanitizers too, so their
# branches guide the fuzzer and their faults stop it; everything else it links
# stays plain. Only the fuzz build configures fuzzers.
function(tessera_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INSTRUMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${TESSERA_FUZZ_SANITIZERS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer ${TESSERA_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE tessera_options ${ARG_LIBS})
  add_dependencies(tessera_fuzzers ${name})
  foreach(lib IN LISTS ARG_INSTRUMENT)
    get_target_property(done ${lib} TESSERA_FUZZ_INSTRUMENTED)
    if(NOT done)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link ${TESSERA_FUZZ_SANITIZERS})
      set_target_properties(${lib} PROPERTIES TESSERA_FUZZ_INSTRUMENTED ON)
    endif()
  endforeach()
endfunction()
