# Cases of the layer check (check_layers.cmake): on a copy of the system's
# folders, the tree as it is passes, and each include below, added alone to
# its file, fails the check with a message that says why.
#
# Run as: cmake -DSOURCE_DIR=... -DWORK_DIR=... -P check_layers_cases.cmake
cmake_minimum_required(VERSION 3.25)
# file | the header it now includes | what the check's message must say
set(cases
    "modules/kovadisp.cpp|modules/kovartc.h|KOVADISP may stand only on the rows below its own (KOVAUTIL, KOVAGLO, PSTRING), and KOVARTC is in a row above it"
    "modules/kovainst.cpp|modules/kovaterm.h|KOVATERM is beside it, in its own row"
    "loader/tamber150.cpp|modules/kovacomm_cat.h|loader/tamber150.cpp includes modules/kovacomm_cat.h: loader/ may include only its own headers and modules/kovacomm.h"
    "convert/csv.cpp|modules/kovaops.h|convert/ may include only its own headers and"
    "convert/tones.cpp|modules/kovadisp.h|convert/tones.cpp includes modules/kovadisp.h: convert/ may include only"
    "modules/kovautil.cpp|convert/csv.h|modules/kovautil.cpp includes convert/csv.h: convert/csv is no module of the rows"
    "modules/kovanew.h|modules/kovaglo.h|modules/kovanew (modules/kovanew.h) is in no row")

set(check "${CMAKE_CURRENT_LIST_DIR}/check_layers.cmake")
set(tree "${WORK_DIR}/tree")
file(REMOVE_RECURSE "${tree}")
foreach(folder modules control loader convert)
  file(COPY "${SOURCE_DIR}/${folder}" DESTINATION "${tree}")
endforeach()

function(run_check out_status out_message)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -DSTAMP=${WORK_DIR}/stamp -P "${check}"
                  RESULT_VARIABLE status ERROR_VARIABLE message OUTPUT_QUIET)
  string(REGEX REPLACE "[ \t\r\n]+" " " message "${message}")  # CMake wraps its messages
  set(${out_status} "${status}" PARENT_SCOPE)
  set(${out_message} "${message}" PARENT_SCOPE)
endfunction()

run_check(status message)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the layer check fails on the tree as it is: ${message}")
endif()

set(failures "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 header)
  list(GET case 2 expected)
  set(path "${tree}/${file}")
  set(original "")
  if(EXISTS "${path}")
    file(READ "${path}" original)
  endif()
  file(WRITE "${path}" "${original}#include \"${header}\"\n")
  run_check(status message)
  if(original STREQUAL "")
    file(REMOVE "${path}")
  else()
    file(WRITE "${path}" "${original}")
  endif()
  string(FIND "${message}" "${expected}" found)
  if(status EQUAL 0)
    string(APPEND failures "  ${file} including ${header} passed the check\n")
  elseif(found EQUAL -1)
    string(APPEND failures "  ${file} including ${header} failed the check without \"${expected}\":\n    ${message}\n")
  endif()
endforeach()
file(REMOVE_RECURSE "${tree}")
if(failures)
  message(FATAL_ERROR "the layer check lets through or misreports:\n${failures}")
endif()
