# Registers a gtest program's cases with ctest, a process per suite rather than per
# case: starting Qt, the fonts and the libraries costs more than most cases. Run by
# ctest (the include file vantro_tests writes), so the list follows the built program.
#
# vantro_register_suites(EXE OUT WORKDIR PER_ENTRY TIMEOUT ENV [SLOW suites...] [ROOT cases...])
#   Lists EXE's cases and writes to OUT one add_test per suite, named after the suite
#   and running it with --gtest_filter=<suite>.*; a suite of more than PER_ENTRY cases
#   is split into consecutive runs of about equal size named "<suite>:<i>/<n>", so that
#   ctest can spread a long suite over the cores. The cases of a SLOW suite (each takes
#   seconds, e.g. waiting for a server to time out) get an entry each, named
#   "<suite>.<case>", for the same reason. A suite whose cases are all disabled
#   gets a disabled entry, as gtest skips them. Every entry runs the whole of its
#   cases in gtest's ordinary output, which names each case as it starts and every
#   failed one at the end; a crash fails the entry with the last case started shown.
#   A ROOT case ("Suite.Case") needs root (a bind mount, another user, an immutable
#   folder) and skips itself without: it gets an entry of its own, named "Suite.Case"
#   and left out of its suite's, which ctest reports as skipped when gtest skipped the
#   case, rather than as passed. gtest marks a case skipped only when nothing in it
#   failed, so a failure is never hidden.

function(vantro_register_suites exe out workdir per_entry timeout env)
  cmake_parse_arguments(A "" "" "SLOW;ROOT" ${ARGN})
  execute_process(COMMAND "${exe}" --gtest_list_tests
                  WORKING_DIRECTORY "${workdir}"
                  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE rc
                  TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${exe} --gtest_list_tests failed (${rc}):\n${listing}\n${errors}")
  endif()

  # Suite lines start in column one and end in "." (a "# TypeParam" comment may
  # follow); case lines are indented (a "# GetParam()" comment may follow).
  string(REPLACE ";" "\\;" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(suites "")
  set(suite "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
      set(suite "${CMAKE_MATCH_1}")
      list(APPEND suites "${suite}")
      set(cases_${suite} "")
    elseif(line MATCHES "^  ([^ ]+)" AND suite)
      list(APPEND cases_${suite} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "")
  set(props "WORKING_DIRECTORY [==[${workdir}]==] TIMEOUT ${timeout} ENVIRONMENT [==[${env}]==]")
  foreach(suite IN LISTS suites)
    set(cases ${cases_${suite}})
    set(enabled "")
    foreach(c IN LISTS cases)
      if(NOT c MATCHES "^DISABLED_" AND NOT suite MATCHES "(^|/)DISABLED_")
        list(APPEND enabled "${c}")
      endif()
    endforeach()
    set(own "")
    foreach(c IN LISTS enabled)
      list(FIND A_ROOT "${suite}.${c}" root)
      if(NOT root EQUAL -1)
        list(APPEND own "${c}")
      endif()
    endforeach()
    set(others "")
    foreach(c IN LISTS own)
      list(REMOVE_ITEM enabled "${c}")
      string(APPEND script "add_test([==[${suite}.${c}]==] \"${exe}\" [==[--gtest_filter=${suite}.${c}]==])\n"
                           "set_tests_properties([==[${suite}.${c}]==] PROPERTIES ${props} "
                           "SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\] ${suite}\\.${c} \\(]==])\n")
      list(APPEND others "${suite}.${c}")
    endforeach()
    list(JOIN others ":" others)
    list(LENGTH enabled n)
    if(n EQUAL 0 AND own)
      continue()
    endif()
    if(n EQUAL 0)
      string(APPEND script "add_test([==[${suite}]==] \"${exe}\" [==[--gtest_filter=${suite}.*]==])\n"
                           "set_tests_properties([==[${suite}]==] PROPERTIES DISABLED TRUE)\n")
      continue()
    endif()
    list(FIND A_SLOW "${suite}" slow)   # ctest reads this without the policies of if(IN_LIST)
    if(NOT slow EQUAL -1)
      foreach(c IN LISTS enabled)
        string(APPEND script "add_test([==[${suite}.${c}]==] \"${exe}\" [==[--gtest_filter=${suite}.${c}]==])\n"
                             "set_tests_properties([==[${suite}.${c}]==] PROPERTIES ${props})\n")
      endforeach()
      continue()
    endif()
    math(EXPR parts "(${n} + ${per_entry} - 1) / ${per_entry}")
    if(parts EQUAL 1)
      set(filter "${suite}.*")
      if(others)
        set(filter "${filter}-${others}")
      endif()
      string(APPEND script "add_test([==[${suite}]==] \"${exe}\" [==[--gtest_filter=${filter}]==])\n"
                           "set_tests_properties([==[${suite}]==] PROPERTIES ${props})\n")
      continue()
    endif()
    # Consecutive runs keep the cases in their usual order; sizes differ by at most one.
    set(first 0)
    foreach(i RANGE 1 ${parts})
      math(EXPR last "(${n} * ${i}) / ${parts} - 1")
      set(filter "")
      foreach(k RANGE ${first} ${last})
        list(GET enabled ${k} c)
        list(APPEND filter "${suite}.${c}")
      endforeach()
      list(JOIN filter ":" filter)
      set(name "${suite}:${i}/${parts}")
      string(APPEND script "add_test([==[${name}]==] \"${exe}\" [==[--gtest_filter=${filter}]==])\n"
                           "set_tests_properties([==[${name}]==] PROPERTIES ${props})\n")
      math(EXPR first "${last} + 1")
    endforeach()
  endforeach()
  file(WRITE "${out}" "${script}")
endfunction()
