# The system's own code (modules/, control/, loader/) reaches the PC only
# through its plain operations: it may include the standard C++ library, the
# system's own headers and the stand-in's facade, nothing of the host (no
# Linux, curses or C headers) and nothing of the simulators or the rest of the
# stand-in.  Run as: cmake -DSOURCE_DIR=... -DSTAMP=... -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
set(facade "pc/pc.h" "pc/text_file.h" "pc/vectors.h")
file(GLOB_RECURSE sources
     "${SOURCE_DIR}/modules/*.h" "${SOURCE_DIR}/modules/*.cpp"
     "${SOURCE_DIR}/control/*.h" "${SOURCE_DIR}/control/*.cpp"
     "${SOURCE_DIR}/loader/*.h" "${SOURCE_DIR}/loader/*.cpp")
set(faults "")
foreach(source IN LISTS sources)
  file(RELATIVE_PATH name "${SOURCE_DIR}" "${source}")
  # A program's main() is the stand-in's entry to it: it may start the runner.
  if(name MATCHES "/main\\.cpp$")
    continue()
  endif()
  file(STRINGS "${source}" includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    string(REGEX MATCH "[<\"][^>\"]*[>\"]" target "${line}")
    if(target MATCHES "^<([a-z_]+)>$")
      continue()  # a standard C++ header
    endif()
    if(target MATCHES "^\"(modules|control|loader)/[A-Za-z0-9_]+\\.h\"$")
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
  message(FATAL_ERROR "The system's own code may include only the standard C++ library, "
                      "modules/, control/, loader/ and the PC facade (${facade_text}):\n${faults}")
endif()
file(TOUCH "${STAMP}")
