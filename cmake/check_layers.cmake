# The system's own code (modules/, control/, loader/) reaches the PC only
# through its plain operations: it may include the standard C++ library, the
# system's own headers and the stand-in's facade, nothing of the host (no
# Linux, curses or C headers) and nothing of the simulators or the rest of the
# stand-in.
#
# And its modules stand on each other in rows.  A module is a header and the
# sources named after it: modules/kovainst.h, kovainst.cpp and
# kovainst_mode.cpp are KOVAINST, control/kova.cpp and kova_settings.cpp are
# control/kova.  A module includes only modules of the rows below its own,
# none beside it in its row:
#
#   control/kova               the control program's main module
#   KOVAMENU                   the main menu: every screen, the bridge
#   KOVAMVFO                   frequency, memory and VFO screens
#   KOVAINST KOVATERM KOVARIG  operator screens, TNC terminal, the bridge
#   KOVAOPS                    the operations keys and the bridge share
#   KOVACOMM KOVANUM KOVARTC   CAT transaction, big digits, clock
#   KOVADISP                   the screen toolkit
#   KOVAUTIL                   conversions, band check, alarms, keys
#   KOVAGLO                    the shared state and built-in settings
#   PSTRING                    the length-counted byte strings
#
# The loader and the channel-list converter stand beside the rows, each on
# its own folder's headers and on the few headers of the modules named here,
# with what those headers include in turn:
#
#   loader/   on modules/kovacomm.h modules/kovautil.h
#   convert/  on modules/kovautil.h loader/tamber_settings.h
#
# The loader takes KOVACOMM's serial half (it has a CAT transaction of its
# own, not kovacomm_cat.h) and the conversions; the converter takes the
# datafile readers, the record columns, the band check and the tone table,
# and the loader's band module.  Nothing else includes the converter's headers.
#
# The lines drawn above are the check's own table: it reads the rows and the
# two programs' headers from this comment, so what is drawn is what is held.
# A module of the tree in no row fails the build, and so does a row naming a
# module that has no files.
#
# Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(facade "pc/pc.h" "pc/text_file.h" "pc/vectors.h" "pc/character_set.h")
set(programs "loader" "convert")

# The module of a file: its folder and its name up to the first "_" or ".".
function(module_of path out)
  string(REGEX REPLACE "^([a-z]+/[A-Za-z0-9]+)[_.].*$" "\\1" module "${path}")
  set(${out} "${module}" PARENT_SCOPE)
endfunction()
# A module as the drawing names it: KOVADISP for modules/kovadisp.
function(module_name module out)
  if(module MATCHES "^modules/(.*)$")
    string(TOUPPER "${CMAKE_MATCH_1}" module)
  endif()
  set(${out} "${module}" PARENT_SCOPE)
endfunction()

# The drawing, read from the head: row_of_<module> counts from 0 at the top.
file(STRINGS "${CMAKE_CURRENT_LIST_FILE}" drawing REGEX "^#   [^ ]")
set(drawn "")
set(row 0)
foreach(line IN LISTS drawing)
  if(line MATCHES "^#   ([A-Z][A-Z0-9]*( [A-Z][A-Z0-9]*)*|[a-z]+/[a-z0-9]+)  +[^ ]")
    string(REPLACE " " ";" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      if(name MATCHES "^[A-Z]")
        string(TOLOWER "modules/${name}" name)
      endif()
      list(APPEND drawn "${name}")
      set(row_of_${name} ${row})
    endforeach()
    math(EXPR row "${row} + 1")
  elseif(line MATCHES "^#   ([a-z]+)/ +on ([a-z]+/[a-z0-9_]+\\.h( [a-z]+/[a-z0-9_]+\\.h)*)$")
    string(REPLACE " " ";" stands_on_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  else()
    message(FATAL_ERROR "cmake/check_layers.cmake: a line of the drawing at its head reads as neither a row "
                        "(the modules' names, then at least two spaces, then what they are) nor a program's "
                        "line (its folder, then \"on\" and the headers): \"${line}\"")
  endif()
endforeach()
foreach(program IN LISTS programs)
  if(NOT stands_on_${program})
    message(FATAL_ERROR "cmake/check_layers.cmake: the drawing at its head has no line for ${program}/")
  endif()
endforeach()

file(GLOB_RECURSE sources
     "${SOURCE_DIR}/modules/*.h" "${SOURCE_DIR}/modules/*.cpp"
     "${SOURCE_DIR}/control/*.h" "${SOURCE_DIR}/control/*.cpp"
     "${SOURCE_DIR}/loader/*.h" "${SOURCE_DIR}/loader/*.cpp"
     "${SOURCE_DIR}/convert/*.h" "${SOURCE_DIR}/convert/*.cpp")

# Every file's includes of the system's headers, kept as includes_<file>;
# those of anything else that is neither the standard library nor the facade
# are faults at once.
set(faults "")
set(names "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  # A program's main() is its entry from the host: it may start the stand-in's runner.
  if(name MATCHES "/main\\.cpp$")
    continue()
  endif()
  list(APPEND names "${name}")
  set(includes_${name} "")
  file(STRINGS "${source}" lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    string(REGEX MATCH "[<\"][^>\"]*[>\"]" target "${line}")
    if(target MATCHES "^<([a-z_]+)>$")
      continue()  # a standard C++ header
    endif()
    if(target MATCHES "^\"((modules|control|loader|convert)/[A-Za-z0-9_]+\\.h)\"$")
      list(APPEND includes_${name} "${CMAKE_MATCH_1}")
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

# The modules of the rows below a row, named, for the messages.
function(rows_below row out)
  set(below "")
  foreach(module IN LISTS drawn)
    if(row_of_${module} GREATER row)
      module_name("${module}" module)
      list(APPEND below "${module}")
    endif()
  endforeach()
  list(JOIN below ", " below)
  set(${out} "${below}" PARENT_SCOPE)
endfunction()

# A program's headers: those its line names and, in turn, what they include.
foreach(program IN LISTS programs)
  set(open ${stands_on_${program}})
  set(reach_${program} "")
  while(open)
    list(POP_FRONT open header)
    if(NOT header IN_LIST reach_${program})
      list(APPEND reach_${program} "${header}")
      list(APPEND open ${includes_${header}})
    endif()
  endwhile()
endforeach()

set(present "")
foreach(name IN LISTS names)
  module_of("${name}" module)
  list(APPEND present "${module}")
  string(REGEX MATCH "^[a-z]+" folder "${name}")
  if(folder IN_LIST programs)
    foreach(header IN LISTS includes_${name})
      if(NOT header MATCHES "^${folder}/" AND NOT header IN_LIST reach_${folder})
        list(JOIN reach_${folder} ", " reach_text)
        string(APPEND faults "  ${name} includes ${header}: ${folder}/ may include only its own headers and "
                             "${reach_text}\n")
      endif()
    endforeach()
    continue()
  endif()
  if(NOT DEFINED row_of_${module})
    string(APPEND faults "  ${module} (${name}) is in no row: draw it in the row above all it includes\n")
    continue()
  endif()
  module_name("${module}" module_text)
  foreach(header IN LISTS includes_${name})
    module_of("${header}" included)
    if(included STREQUAL module)
      continue()
    endif()
    module_name("${included}" included_text)
    if(NOT DEFINED row_of_${included})
      string(APPEND faults "  ${name} includes ${header}: ${included_text} is no module of the rows\n")
    elseif(NOT row_of_${included} GREATER row_of_${module})
      if(row_of_${included} EQUAL row_of_${module})
        set(where "beside it, in its own row")
      else()
        set(where "in a row above it")
      endif()
      rows_below(${row_of_${module}} below)
      string(APPEND faults "  ${name} includes ${header}: ${module_text} may stand only on the rows below "
                           "its own (${below}), and ${included_text} is ${where}\n")
    endif()
  endforeach()
endforeach()
foreach(module IN LISTS drawn)
  if(NOT module IN_LIST present)
    module_name("${module}" module_text)
    string(APPEND faults "  the drawing names ${module_text}, which has no files\n")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "The system's modules stand only on the rows below them, the loader and the converter "
                      "only on the headers their lines name (cmake/check_layers.cmake draws both at its "
                      "head):\n${faults}")
endif()
file(TOUCH "${STAMP}")
