# Run after a GoogleTest program links (cmake -P): lists its tests and writes the CTest
# file that runs each suite as one test, "Suite" running the program with
# --gtest_filter=Suite.*. A process per suite rather than per case: under the sanitizers
# each start costs a quarter of a second (shadow memory, the leak check at exit), which
# over a thousand cases is minutes of a two-core run. A failure still names its case in
# the output ("[  FAILED  ] Suite.Case"), and the suite in CTest's summary.
#   -D PROGRAM=... -D OUTPUT=... -D WORKING_DIRECTORY=... -D TIMEOUT=... -D ENVIRONMENT=...
#   -D COSTS=tests/test_costs.txt
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
  WORKING_DIRECTORY "${WORKING_DIRECTORY}" TIMEOUT 60
  RESULT_VARIABLE status OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  file(REMOVE "${OUTPUT}")
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${status}):\n${listing}${errors}")
endif()

string(REPLACE "\n" ";" lines "${listing}")
set(suites "")
foreach(line IN LISTS lines)
  # A suite's line starts in the first column and ends in its dot, perhaps followed by
  # the type of a typed suite ("Stack/0.  # TypeParam = int"); its cases are indented.
  if(line MATCHES "^([^ #]+)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    list(APPEND suites "${suite}")
    set(cases_${suite} 0)
  elseif(line MATCHES "^  [^ ]" AND DEFINED suite)
    math(EXPR cases_${suite} "${cases_${suite}} + 1")
  endif()
endforeach()

# A cold run has no times of earlier runs to order its tests by: a suite listed in COSTS
# costs its seconds there, any other a fifth of its number of cases (COSTS says why).
file(STRINGS "${COSTS}" cost_lines REGEX "^[^#]")
foreach(line IN LISTS cost_lines)
  if(line MATCHES "^([^ ]+) +([0-9]+)$")
    set(cost_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endforeach()
set(script "")
foreach(suite IN LISTS suites)
  if(NOT DEFINED cost_${suite})
    math(EXPR cost_${suite} "${cases_${suite}} / 5")
  endif()
  string(APPEND script
    "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
    "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
    " TIMEOUT ${TIMEOUT} COST ${cost_${suite}} ENVIRONMENT [==[${ENVIRONMENT}]==])\n")
endforeach()
file(WRITE "${OUTPUT}" "${script}")
