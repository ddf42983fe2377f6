# The system's own code (modules/, control/, loader/) reaches the PC only
# through its plain operations: it may include the standard C++ library, the
# system's own headers and the stand-in's facade, nothing of the host (no
# Linux, curses or C headers) and nothing of the simulators or the rest of the
# stand-in.
#
# And its modules include each other without a loop.  A module is a header
# and the sources named after it: modules/kovainst.h, kovainst.cpp and
# kovainst_mode.cpp are KOVAINST, control/kova.cpp and kova_settings.cpp
# are control/kova.  Each row of modules stands only on the rows below it:
#
#   control/kova                the control program's main module
#   KOVAMENU                    the main menu: every screen, the bridge
#   KOVAMVFO                    frequency, memory and VFO screens
#   KOVAINST  KOVATERM  KOVARIG operator screens, TNC terminal, the bridge
#   KOVAOPS                     the operations keys and the bridge share
#   KOVACOMM  KOVANUM  KOVARTC  CAT transaction, big digits, clock
#   KOVADISP                    the screen toolkit
#   KOVAUTIL                    conversions, band check, alarms, keys
#   KOVAGLO                     the shared state and built-in settings
#
# (loader/tamber150 stands on KOVACOMM's serial half and KOVAUTIL.)  An
# include that closes a loop fails the build, naming the loop.
#
# The channel-list converter (convert/) stands on the shared modules (the
# datafile readers, the band check, the tone table) and is held the same
# way; it may include its own headers too, and nothing else includes them.
#
# Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(facade "pc/pc.h" "pc/text_file.h" "pc/vectors.h" "pc/character_set.h")
file(GLOB_RECURSE sources
     "${SOURCE_DIR}/modules/*.h" "${SOURCE_DIR}/modules/*.cpp"
     "${SOURCE_DIR}/control/*.h" "${SOURCE_DIR}/control/*.cpp"
     "${SOURCE_DIR}/loader/*.h" "${SOURCE_DIR}/loader/*.cpp"
     "${SOURCE_DIR}/convert/*.h" "${SOURCE_DIR}/convert/*.cpp")
# The module of a file: its folder and its name up to the first "_" or ".".
function(module_of path out)
  string(REGEX REPLACE "^([a-z]+/[A-Za-z0-9]+)[_.].*$" "\\1" module "${path}")
  set(${out} "${module}" PARENT_SCOPE)
endfunction()

set(faults "")
set(modules "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  # A program's main() is its entry from the host: it may start the stand-in's runner.
  if(name MATCHES "/main\\.cpp$")
    continue()
  endif()
  module_of("${name}" module)
  list(APPEND modules "${module}")
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"][^>\"]*[>\"]" target "${line}")
    if(target MATCHES "^<([a-z_]+)>$")
      continue()  # a standard C++ header
    endif()
    if(target MATCHES "^\"((modules|control|loader)/[A-Za-z0-9_]+\\.h)\"$")
      module_of("${CMAKE_MATCH_1}" included)
      if(NOT included STREQUAL module AND NOT "${included}" IN_LIST stands_on_${module})
        list(APPEND stands_on_${module} "${included}")
        set(edge_${module}_${included} "${name} includes ${CMAKE_MATCH_1}")
      endif()
      continue()
    endif()
    if(name MATCHES "^convert/" AND target MATCHES "^\"convert/[A-Za-z0-9_]+\\.h\"$")
      continue()
    endif()
    string(REGEX REPLACE "^\"(.*)\"$" "\\1" quoted "${target}")
    if(quoted IN_LIST facade)
      continue()
    endif()
    string(APPEND faults "  ${name}: #include ${target}\n")
  endforeach()
endforeach()
if(faults)
  list(JOIN facade ", " facade_text)
  message(FATAL_ERROR "The system's own code and the converter may include only the standard C++ library, "
                      "modules/, control/, loader/, the PC facade (${facade_text}) and, in convert/, "
                      "convert/:\n${faults}")
endif()

# A depth-first walk of the graph: a module reached again while its own walk
# is still open closes a loop, the modules on the way from it back to it.
function(module_name module out)
  if(module MATCHES "^modules/(.*)$")
    string(TOUPPER "${CMAKE_MATCH_1}" module)
  endif()
  set(${out} "${module}" PARENT_SCOPE)
endfunction()
function(walk module path)
  get_property(state GLOBAL PROPERTY walked_${module})
  if(state STREQUAL "done")
    return()
  endif()
  if(state STREQUAL "open")
    list(FIND path "${module}" first)
    list(SUBLIST path ${first} -1 loop)
    list(APPEND loop "${module}")
    set(names "")
    set(reasons "")
    set(from "")
    foreach(step IN LISTS loop)
      module_name("${step}" step_name)
      list(APPEND names "${step_name}")
      if(from)
        string(APPEND reasons "    ${edge_${from}_${step}}\n")
      endif()
      set(from "${step}")
    endforeach()
    list(JOIN names " -> " loop_text)
    set_property(GLOBAL APPEND_STRING PROPERTY module_loops "  ${loop_text}\n${reasons}")
    return()
  endif()
  set_property(GLOBAL PROPERTY walked_${module} open)
  list(APPEND path "${module}")
  foreach(next IN LISTS stands_on_${module})
    walk("${next}" "${path}")
  endforeach()
  set_property(GLOBAL PROPERTY walked_${module} done)
endfunction()
list(REMOVE_DUPLICATES modules)
foreach(module IN LISTS modules)
  walk("${module}" "")
endforeach()
get_property(loops GLOBAL PROPERTY module_loops)
if(loops)
  message(FATAL_ERROR "The system's modules include each other in a loop; a module may stand only "
                      "on those below it (cmake/check_layers.cmake draws the graph):\n${loops}")
endif()
file(TOUCH "${STAMP}")
