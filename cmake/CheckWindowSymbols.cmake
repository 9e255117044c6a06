# Every symbol the window module leaves undefined must be found where the loader will look when the executable
# opens it: the executable's exports, the libraries the executable loads, the module's own libraries. A symbol
# missing there fails dlopen at run time; here it fails the build, by name.
#   cmake -DMODULE=<module> -DGAME=<executable> -DNM=<nm> -DLDD=<ldd> -DSTAMP=<file touched when it holds> -P ...
foreach(required MODULE GAME NM LDD STAMP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckWindowSymbols.cmake: ${required} not given")
  endif()
endforeach()

# The names (versions dropped) a file's dynamic symbol table lists, of the kind nm's option picks.
function(dynamic_symbols file option out)
  execute_process(COMMAND "${NM}" -D ${option} --format=posix "${file}" RESULT_VARIABLE result
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${file}: ${errors}")
  endif()
  # posix format: "<name> <type> [<value> <size>]", one a line.
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

# The shared libraries the loader maps for a file, by path.
function(loaded_libraries file out)
  execute_process(COMMAND "${LDD}" "${file}" RESULT_VARIABLE result OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${LDD} cannot list the libraries of ${file}: ${errors}")
  endif()
  string(REGEX MATCHALL "(=> )?/[^ \n]+ \\(0x" paths "${listing}")
  list(TRANSFORM paths REPLACE "^(=> )?(/[^ ]+) \\(0x$" "\\2")
  set(${out} "${paths}" PARENT_SCOPE)
endfunction()

loaded_libraries("${GAME}" game_libraries)
loaded_libraries("${MODULE}" module_libraries)
set(providers "${GAME}" ${game_libraries} ${module_libraries})
list(REMOVE_DUPLICATES providers)
# Variables as a set: one per defined name.
foreach(provider IN LISTS providers)
  dynamic_symbols("${provider}" --defined-only lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^([^ @]+).*" "\\1" name "${line}")
    set("defined:${name}" 1)
  endforeach()
endforeach()

# Weak references (w, v) may stay unresolved: only the strong ones (U) must be found.
dynamic_symbols("${MODULE}" --undefined-only lines)
set(missing "")
foreach(line IN LISTS lines)
  if(NOT line MATCHES "^([^ @]+)[^ ]* U")
    continue()
  endif()
  set(name "${CMAKE_MATCH_1}")
  if(NOT DEFINED "defined:${name}")
    list(APPEND missing "${name}")
  endif()
endforeach()

if(missing)
  find_program(CXXFILT c++filt)
  set(report "")
  foreach(name IN LISTS missing)
    set(readable "")
    if(CXXFILT)
      execute_process(COMMAND "${CXXFILT}" "${name}" OUTPUT_VARIABLE readable OUTPUT_STRIP_TRAILING_WHITESPACE)
    endif()
    if(readable AND NOT readable STREQUAL name)
      string(APPEND report "\n  ${readable} (${name})")
    else()
      string(APPEND report "\n  ${name}")
    endif()
  endforeach()
  list(LENGTH missing count)
  file(REMOVE "${STAMP}")
  message(FATAL_ERROR "${MODULE} needs ${count} symbol(s) that neither ${GAME} exports nor a library either loads "
    "provides (opening the module would fail):${report}")
endif()
file(TOUCH "${STAMP}")
