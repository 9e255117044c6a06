# Installs the build into a scratch prefix and plays the installed game headless from another folder, with no
# resources named: it must find its own under <prefix>/share/nightcap/res.
#   cmake -DBUILD=<build dir> -DPREFIX=<scratch prefix> -P CheckInstall.cmake
foreach(required BUILD PREFIX)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "CheckInstall.cmake: ${required} not given")
  endif()
endforeach()
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}/usr" RESULT_VARIABLE result
  OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${result}): ${errors}")
endif()
foreach(file bin/nightcap lib/nightcap/libnightcap_window.so share/nightcap/res/Scenes/Main.json share/nightcap/res/Scenes/Bar.json
    share/applications/nightcap.desktop share/icons/hicolor/48x48/apps/nightcap.png
    share/icons/hicolor/256x256/apps/nightcap.png)
  if(NOT EXISTS "${PREFIX}/usr/${file}")
    message(FATAL_ERROR "the install has no ${file}")
  endif()
endforeach()

file(MAKE_DIRECTORY "${PREFIX}/elsewhere")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=NIGHTCAP_RES_DIR
    "${PREFIX}/usr/bin/nightcap" --headless --frames 30 --data-dir data --report report.json
  WORKING_DIRECTORY "${PREFIX}/elsewhere" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the installed game failed (${result}): ${errors}")
endif()
if(errors MATCHES "Scenes/Bar" OR errors MATCHES "resources")
  message(FATAL_ERROR "the installed game did not find its resources: ${errors}")
endif()
file(READ "${PREFIX}/elsewhere/report.json" report)
string(JSON frames GET "${report}" frames)
if(NOT frames EQUAL 30)
  message(FATAL_ERROR "the installed game ran ${frames} frames, not 30")
endif()

# The picture comes from the installed window module, which the game finds beside its own folder.
execute_process(COMMAND "${CMAKE_COMMAND}" -E env --unset=NIGHTCAP_RES_DIR --unset=DISPLAY --unset=WAYLAND_DISPLAY
    SDL_VIDEODRIVER=offscreen "${PREFIX}/usr/bin/nightcap" --frames 3 --size 90x160 --data-dir data2 --screenshot shot.png
  WORKING_DIRECTORY "${PREFIX}/elsewhere" RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE errors)
if(NOT result EQUAL 0 OR NOT EXISTS "${PREFIX}/elsewhere/shot.png")
  message(FATAL_ERROR "the installed game drew no picture (${result}): ${errors}")
endif()
message(STATUS "installed game ran from ${PREFIX}/elsewhere")
