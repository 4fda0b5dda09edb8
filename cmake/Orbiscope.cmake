# Shared build helpers: warnings, one static library per source folder, tests, fuzz targets, benchmarks.

add_library(orb_all INTERFACE)

function(orb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror -Wno-missing-field-initializers)
  # GCC 12 reports std::string copies as overlapping at -O3 (a known false positive of -Wrestrict).
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>)
endfunction()

# orb_library(<folder> [DEPS libs...]) builds every .cpp below src/<folder> into orb_<folder>.
function(orb_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    # A layer without code yet still exists for those that name it.
    add_library(orb_${name} INTERFACE)
    target_include_directories(orb_${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(orb_${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(orb_${name} STATIC ${sources})
  target_include_directories(orb_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(orb_${name} PUBLIC ${ARG_DEPS})
  orb_warnings(orb_${name})
  target_link_libraries(orb_all INTERFACE orb_${name})
endfunction()


# Sources named relative to the calling folder that exist; a target whose sources are all missing is
# skipped with a note (a folder being written while someone else configures).
function(orb_existing_sources out)
  set(found "")
  foreach(s ${ARGN})
    if(IS_ABSOLUTE ${s})
      set(path ${s})
    else()
      set(path ${CMAKE_CURRENT_SOURCE_DIR}/${s})
    endif()
    if(EXISTS ${path})
      list(APPEND found ${path})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# orb_test(<name> SOURCES... LIBS... LABELS... [DATA targets...] [LOCK name] [COST n]) adds one GoogleTest
# executable whose tests carry the labels; DATA names the parts of the receiver root its tests read, built
# first (as for orb_bench); with LOCK, no two of its tests run at once (they share a file outside their own
# folders); COST makes ctest start its tests early (long journeys).
function(orb_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT;LOCK;COST" "SOURCES;LIBS;LABELS;DATA" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB ARG_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  orb_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(STATUS "orb_test(${name}): no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ORB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  orb_warnings(${name})
  foreach(data ${ARG_DATA})
    if(TARGET ${data})
      add_dependencies(${name} ${data})
    endif()
  endforeach()
  # The sanitizer builds compile test programs unoptimised (ORB_TEST_FLAGS): the code under test keeps
  # its optimisation, and the test bodies build several times faster.
  target_compile_options(${name} PRIVATE ${ORB_TEST_FLAGS})
  # The ThreadSanitizer step builds only the programs whose tests it runs.
  if("tasks" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY ORB_TASKS_TESTS ${name})
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    TEST_LIST ${name}_TESTS
    PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  # Labels are a list, which the discovery's PROPERTIES cannot carry: set them once the tests are known.
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  set(lock "")
  if(ARG_LOCK)
    set(lock " RESOURCE_LOCK ${ARG_LOCK}")
  endif()
  if(ARG_COST)
    string(APPEND lock " COST ${ARG_COST}")
  endif()
  file(WRITE ${script} "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES LABELS \"${ARG_LABELS}\"${lock})\nendforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# orb_fuzz(<name> SOURCE file [RUNS n] LIBS...) adds a libFuzzer target and its regression test: every
# input of tests/fuzz/corpus/<name> (if present), then a fixed number of mutations from a fixed seed, so
# each run does the same work. Address randomisation is turned off where allowed: compared pointers steer
# the mutations. New inputs go to a scratch folder emptied first, never into the corpus.
# Campaigns that search for new faults are tools/fuzz.
function(orb_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;RUNS" "LIBS" ${ARGN})
  if(NOT ORB_FUZZ)
    return()
  endif()
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2000)
  endif()
  orb_existing_sources(ARG_SOURCE ${ARG_SOURCE})
  if(NOT ARG_SOURCE)
    message(STATUS "orb_fuzz(${name}): no source yet, skipped")
    return()
  endif()
  add_executable(fuzz_${name} ${ARG_SOURCE})
  target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS})
  target_compile_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ORB_FUZZ_TARGETS fuzz_${name})
  set(corpus ${CMAKE_SOURCE_DIR}/tests/fuzz/corpus/${name})
  set(work ${CMAKE_CURRENT_BINARY_DIR}/regression_${name})
  set(seeds "")
  if(EXISTS ${corpus})
    set(seeds ${corpus})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND sh -c "rm -rf ${work} && mkdir -p ${work} && fixed='setarch '$(uname -m)' -R' && { $fixed true 2>/dev/null || fixed=; } && exec $fixed $<TARGET_FILE:fuzz_${name}> -seed=1 -runs=${ARG_RUNS} -rss_limit_mb=2048 -timeout=10 -artifact_prefix=${work}/ ${work} ${seeds}")
  set_tests_properties(fuzz.${name} PROPERTIES LABELS "fuzz" TIMEOUT 300)
endfunction()

# orb_bench(<name> SOURCES... LIBS...) adds one Google Benchmark program.
# DATA names the targets that build the parts of the receiver root the benchmark reads (fonts_data,
# respack_data, root_databases, root_streams); those of this build are built first.
function(orb_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;DATA" ${ARGN})
  find_package(benchmark REQUIRED)
  orb_existing_sources(ARG_SOURCES ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    message(STATUS "orb_bench(${name}): no sources yet, skipped")
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench)
  target_compile_definitions(${name} PRIVATE ORB_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ORB_BINARY_DIR="${CMAKE_BINARY_DIR}")
  orb_warnings(${name})
  foreach(data ${ARG_DATA})
    if(TARGET ${data})
      add_dependencies(${name} ${data})
    endif()
  endforeach()
endfunction()

# Adds every subfolder of the calling folder's `under` folder (or of the calling folder) that has a
# CMakeLists.txt: each tool, test folder and benchmark is picked up without being listed.
function(orb_add_subfolders)
  set(base ${CMAKE_CURRENT_SOURCE_DIR})
  if(ARGV0)
    set(base ${CMAKE_CURRENT_SOURCE_DIR}/${ARGV0})
  endif()
  file(GLOB dirs LIST_DIRECTORIES true ${base}/*)
  foreach(dir ${dirs})
    if(IS_DIRECTORY ${dir} AND EXISTS ${dir}/CMakeLists.txt)
      file(RELATIVE_PATH rel ${CMAKE_CURRENT_SOURCE_DIR} ${dir})
      add_subdirectory(${rel})
    endif()
  endforeach()
endfunction()

# The real broadcast captures live beside the repository, not in it.
set(ORB_CAPTURES_DIR ${CMAKE_SOURCE_DIR}/../shared/streams CACHE PATH "folder of the real broadcast captures")

# orb_captures_test(<name> <command>...) adds an oracle check over the real captures; on a machine
# without them, a test that says so and is skipped.
function(orb_captures_test name)
  if(EXISTS ${ORB_CAPTURES_DIR}/france2-dtt.ts)
    add_test(NAME ${name} COMMAND ${ARGN})
  else()
    add_test(NAME ${name} COMMAND sh -c "echo 'real captures not found in ${ORB_CAPTURES_DIR}: skipped'; exit 77")
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
endfunction()

# orb_dvbpsi_missing_test(<name>) stands in for an oracle check that needs libdvbpsi, where it is
# missing: it fails and names the package.
function(orb_dvbpsi_missing_test name)
  add_test(NAME ${name} COMMAND sh -c "echo 'libdvbpsi not found (Debian package libdvbpsi-dev)'; exit 1")
endfunction()

# orb_step_targets() adds the targets the test command builds per step: `orb_tasks_tests` (the test
# programs labelled tasks, for ThreadSanitizer) and `orb_fuzz_targets` (every fuzz target).
function(orb_step_targets)
  get_property(tasks GLOBAL PROPERTY ORB_TASKS_TESTS)
  get_property(fuzz GLOBAL PROPERTY ORB_FUZZ_TARGETS)
  add_custom_target(orb_tasks_tests)
  add_custom_target(orb_fuzz_targets)
  if(tasks)
    add_dependencies(orb_tasks_tests ${tasks})
  endif()
  if(fuzz)
    add_dependencies(orb_fuzz_targets ${fuzz})
  endif()
endfunction()
