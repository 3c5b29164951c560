# Helpers shared by every library directory.
#
# vantro_library(NAME [STATIC] [DEPS targets...] [ONLY stems...] [EXCEPT stems...]
#                [SOURCES files...] [OBJECTS object-libraries...])
#   A shared library from every .cpp/.h under the calling directory, or from the
#   files named by ONLY (file names without extension), less those named by EXCEPT:
#   two libraries can then share a directory. A subdirectory with a CMakeLists.txt
#   of its own builds its own library and is left out. SOURCES names the files
#   instead of the directory; OBJECTS adds object libraries (each instrumented by
#   its maker). STATIC makes a static library (test equipment). Every library of
#   the project is made here: vantro_check_libraries() fails the configuration on
#   any other.
# vantro_check_libraries()
#   Fails when a shared or static library target of the project was not made by
#   vantro_library (and so would miss the fuzz build's coverage hooks).
# vantro_instrument(TARGET)
#   With VANTRO_FUZZ, coverage hooks in a library's own code, so fuzz targets get
#   feedback from the code they exercise and not only from their drivers.
# vantro_tests(NAME [DEPS targets...] [SLOW suites...])
#   One test executable per library from Tests/<same path>/*.cpp, run by ctest a
#   suite per entry (at most VANTRO_CASES_PER_ENTRY cases each); a case per entry for
#   the SLOW suites, whose cases each take seconds.
# vantro_pane_kind(NAME [TESTS test-executable])
#   Lists a library whose attachment-pane kinds register themselves as it loads
#   (WSPaneKind.h). The shell links every library listed, without naming any, and
#   keeps it even when no symbol of it is referenced; the kind's test executable
#   (default Test<NAME>) gets the check that every kind it loads registered complete.
# vantro_fuzz(NAME SOURCE file [DEPS targets...] [SEEDS dir])
#   A fuzz target: with VANTRO_FUZZ a libFuzzer binary; otherwise a replay binary
#   (seed corpus plus deterministic mutations) registered as a test.

function(vantro_library name)
  cmake_parse_arguments(A "STATIC" "" "DEPS;ONLY;EXCEPT;SOURCES;OBJECTS" ${ARGN})
  if(A_SOURCES OR A_OBJECTS)
    set(srcs ${A_SOURCES})
    foreach(obj IN LISTS A_OBJECTS)
      list(APPEND srcs $<TARGET_OBJECTS:${obj}>)
    endforeach()
  else()
    file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
    file(GLOB_RECURSE own LIST_DIRECTORIES false ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
    foreach(list IN LISTS own)
      get_filename_component(dir ${list} DIRECTORY)
      set(outside "")
      foreach(src IN LISTS srcs)
        string(FIND "${src}" "${dir}/" at)
        if(NOT at EQUAL 0)
          list(APPEND outside ${src})
        endif()
      endforeach()
      set(srcs ${outside})
    endforeach()
  endif()
  if(A_ONLY OR A_EXCEPT)
    set(kept "")
    foreach(src IN LISTS srcs)
      get_filename_component(stem ${src} NAME_WE)
      if(A_ONLY AND NOT stem IN_LIST A_ONLY)
        continue()
      endif()
      if(stem IN_LIST A_EXCEPT)
        continue()
      endif()
      list(APPEND kept ${src})
    endforeach()
    set(srcs ${kept})
  endif()
  if(A_STATIC)
    add_library(${name} STATIC ${srcs})
  else()
    add_library(${name} SHARED ${srcs})
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_DEPS})
  set_target_properties(${name} PROPERTIES VANTRO_LIBRARY ON)
  vantro_instrument(${name})
endfunction()

function(vantro_check_libraries)
  set(dirs ${CMAKE_SOURCE_DIR})
  set(stray "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type MATCHES "^(SHARED|STATIC|MODULE)_LIBRARY$")
        get_target_property(made ${target} VANTRO_LIBRARY)
        if(NOT made)
          list(APPEND stray "${target} (${dir})")
        endif()
      endif()
    endforeach()
  endwhile()
  if(stray)
    list(JOIN stray "\n  " text)
    message(FATAL_ERROR "Libraries not made by vantro_library (no fuzz coverage hooks):\n  ${text}")
  endif()
endfunction()

function(vantro_instrument target)
  if(VANTRO_FUZZ)
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
endfunction()

function(vantro_tests name)
  cmake_parse_arguments(A "" "" "DEPS;SLOW;ROOT" ${ARGN})
  if(NOT VANTRO_TESTS)
    return()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR}/Src ${CMAKE_CURRENT_SOURCE_DIR})
  set(tdir ${PROJECT_SOURCE_DIR}/Tests/${rel})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${tdir}/*.cpp ${tdir}/*.h)
  list(FILTER srcs EXCLUDE REGEX "/fuzz/")
  if(NOT srcs)
    return()
  endif()
  set(exe Test${name})
  add_executable(${exe} ${srcs})
  target_include_directories(${exe} PRIVATE ${tdir})
  target_link_libraries(${exe} PRIVATE ${name} ${A_DEPS} VantroTestMain)
  target_compile_definitions(${exe} PRIVATE VANTRO_TEST_DATA="${tdir}/data")
  # One ctest entry per suite (long suites split), listed when ctest runs so that the
  # entries follow the built program; see VantroTestSuites.cmake.
  set(suites_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_suites.cmake)
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${exe}_include.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"if(NOT EXISTS [==[$<TARGET_FILE:${exe}>]==])
  # A build of other targets only (--target fuzz_all): ctest -R still works, and a run
  # that would need this program fails by name rather than silently.
  add_test([==[${exe}_NOT_BUILT]==] [==[${exe}_NOT_BUILT]==])
  return()
endif()
set(script [==[${PROJECT_SOURCE_DIR}/cmake/VantroTestSuites.cmake]==])
if(NOT EXISTS [==[${suites_file}]==] OR [==[$<TARGET_FILE:${exe}>]==] IS_NEWER_THAN [==[${suites_file}]==]
   OR \"\${script}\" IS_NEWER_THAN [==[${suites_file}]==] OR \"\${CMAKE_CURRENT_LIST_FILE}\" IS_NEWER_THAN [==[${suites_file}]==])
  include(\"\${script}\")
  vantro_register_suites([==[$<TARGET_FILE:${exe}>]==] [==[${suites_file}]==] [==[${CMAKE_CURRENT_BINARY_DIR}]==]
                         ${VANTRO_CASES_PER_ENTRY} ${VANTRO_ENTRY_TIMEOUT} QT_QPA_PLATFORM=offscreen SLOW ${A_SLOW} ROOT ${A_ROOT})
endif()
include([==[${suites_file}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

set(VANTRO_CASES_PER_ENTRY 40 CACHE STRING "Most gtest cases one ctest entry runs")
# A hang guard, not a speed limit: the longest entries (the command walks) take up to
# eight minutes on a machine loaded several times over.
set(VANTRO_ENTRY_TIMEOUT 900 CACHE STRING "Seconds before ctest stops one gtest entry")

set(VANTRO_FUZZ_SECONDS 30 CACHE STRING "How long each libFuzzer target runs under ctest")

if(NOT TARGET fuzz_all)
  add_custom_target(fuzz_all)
endif()

function(vantro_fuzz name)
  cmake_parse_arguments(A "" "SOURCE;SEEDS" "DEPS" ${ARGN})
  set(exe Fuzz${name})
  if(VANTRO_FUZZ)
    add_executable(${exe} ${A_SOURCE})
    target_compile_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_options(${exe} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${exe} PRIVATE ${A_DEPS})
    add_dependencies(fuzz_all ${exe})
    if(VANTRO_TESTS)
      set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${exe}.corpus)
      file(MAKE_DIRECTORY ${corpus})
      add_test(NAME fuzz.${name}
               COMMAND ${exe} -max_total_time=${VANTRO_FUZZ_SECONDS} -rss_limit_mb=4096
                       ${corpus} ${A_SEEDS})
      set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 900)
    endif()
  else()
    add_executable(${exe} ${A_SOURCE} ${PROJECT_SOURCE_DIR}/Tests/Common/FuzzReplayMain.cpp)
    target_link_libraries(${exe} PRIVATE ${A_DEPS})
    if(VANTRO_TESTS)
      add_test(NAME fuzz.${name} COMMAND ${exe} ${A_SEEDS})
      set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
    endif()
  endif()
endfunction()

function(vantro_pane_kind name)
  cmake_parse_arguments(A "" "TESTS" "" ${ARGN})
  if(NOT A_TESTS)
    set(A_TESTS Test${name})
  endif()
  set_property(GLOBAL APPEND PROPERTY VANTRO_PANE_KINDS ${name})
  set_property(GLOBAL APPEND PROPERTY VANTRO_PANE_KIND_TESTS ${A_TESTS})
  get_property(deferred GLOBAL PROPERTY VANTRO_PANE_KIND_TESTS_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY VANTRO_PANE_KIND_TESTS_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _vantro_pane_kind_tests)
  endif()
endfunction()

# The pane-kind check joins each kind's test executable once every target exists.
function(_vantro_pane_kind_tests)
  get_property(tests GLOBAL PROPERTY VANTRO_PANE_KIND_TESTS)
  list(REMOVE_DUPLICATES tests)
  foreach(exe IN LISTS tests)
    if(TARGET ${exe})
      target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/Tests/Vantrodesk/PaneKinds/PaneKindsTest.cpp)
    endif()
  endforeach()
endfunction()
