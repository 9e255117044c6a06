# Writes the ctest entries of one gtest executable: one entry per test suite (one process runs the suite), except the
# tests whose rule asks for an entry each (long end-to-end runs, window tests) so ctest spreads them over the cores.
# A process per test cost more than most tests themselves: about 60 ms to start the test binary, 150 ms under ASan.
#   cmake -DTEST_EXECUTABLE=<exe> -DRULES=<rules.cmake> -DOUTPUT=<tests.cmake> -DWORKING_DIRECTORY=<dir> -P <this>
# The rules file sets RULE_COUNT and, for each rule i (the first that matches a test takes it): RULE_<i>_FILTER (gtest
# patterns joined by ':', '*' and '?' wildcards), RULE_<i>_EACH (an entry per test) and RULE_<i>_PROPERTIES (the text
# of set_tests_properties' property arguments). A test no rule matches gets an entry of its suite, without properties.
cmake_minimum_required(VERSION 3.25)

include(${RULES})

execute_process(COMMAND ${TEST_EXECUTABLE} --gtest_list_tests WORKING_DIRECTORY ${WORKING_DIRECTORY}
  OUTPUT_VARIABLE listing ERROR_VARIABLE listing_errors RESULT_VARIABLE listing_status TIMEOUT 120)
if(NOT listing_status EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${listing_status}):\n${listing}\n${listing_errors}")
endif()

# A gtest pattern list as one anchored regular expression.
function(pattern_regex patterns out)
  string(REPLACE ":" ";" patterns "${patterns}")
  set(alternatives "")
  foreach(pattern IN LISTS patterns)
    string(REGEX REPLACE "([][.+()^$|{}\\\\])" "\\\\\\1" pattern "${pattern}")
    string(REPLACE "*" ".*" pattern "${pattern}")
    string(REPLACE "?" "." pattern "${pattern}")
    list(APPEND alternatives "${pattern}")
  endforeach()
  list(JOIN alternatives "|" joined)
  set(${out} "^(${joined})$" PARENT_SCOPE)
endfunction()

math(EXPR last_rule "${RULE_COUNT} - 1")
foreach(i RANGE ${last_rule})
  pattern_regex("${RULE_${i}_FILTER}" RULE_${i}_REGEX)
endforeach()

string(REPLACE "\n" ";" lines "${listing}")
set(suite "")
set(groups "")
set(text "# Written by tests/tools/DiscoverTestSuites.cmake from ${TEST_EXECUTABLE} --gtest_list_tests.\n")
foreach(line IN LISTS lines)
  # A parameter's value follows a test or suite name as "  # GetParam() = ...".
  string(REGEX REPLACE "  #.*" "" line "${line}")
  if(line MATCHES "^([^ ].*)\\.$")
    set(suite "${CMAKE_MATCH_1}")
    continue()
  endif()
  if(NOT line MATCHES "^  ([^ ]+)$")
    continue()
  endif()
  set(name "${suite}.${CMAKE_MATCH_1}")
  set(rule "")
  foreach(i RANGE ${last_rule})
    if(name MATCHES "${RULE_${i}_REGEX}")
      set(rule ${i})
      break()
    endif()
  endforeach()
  if(NOT rule STREQUAL "" AND RULE_${rule}_EACH)
    string(APPEND text "add_test([==[${name}]==] ${TEST_EXECUTABLE} [==[--gtest_filter=${name}]==])\n")
    string(APPEND text "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]"
      " SKIP_REGULAR_EXPRESSION [==[\\[  SKIPPED \\]]==] ${RULE_${rule}_PROPERTIES})\n")
    continue()
  endif()
  # Suites are named as gtest lists them; a suite split between two rules gets the rule's number too.
  string(MAKE_C_IDENTIFIER "${suite}|${rule}" group)
  if(NOT group IN_LIST groups)
    list(APPEND groups ${group})
    set(group_${group}_suite "${suite}")
    set(group_${group}_rule "${rule}")
    set(group_${group}_tests "")
    list(APPEND suite_groups_${suite} ${group})
  endif()
  list(APPEND group_${group}_tests "${name}")
endforeach()

foreach(group IN LISTS groups)
  set(suite "${group_${group}_suite}")
  set(rule "${group_${group}_rule}")
  set(entry "${suite}")
  list(LENGTH suite_groups_${suite} splits)
  if(splits GREATER 1 AND NOT rule STREQUAL "")
    set(entry "${suite} (${rule})")
  endif()
  list(JOIN group_${group}_tests ":" filter)
  string(APPEND text "add_test([==[${entry}]==] ${TEST_EXECUTABLE} [==[--gtest_filter=${filter}]==])\n")
  string(APPEND text "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==]")
  if(NOT rule STREQUAL "")
    string(APPEND text " ${RULE_${rule}_PROPERTIES}")
  endif()
  string(APPEND text ")\n")
endforeach()

file(WRITE ${OUTPUT}.new "${text}")
file(RENAME ${OUTPUT}.new ${OUTPUT})
