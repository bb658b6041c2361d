# Takes the metainfo's screenshot: the window with FILE open, as `turnel4 --screenshot`
# saves it. Without a display it runs on a virtual X server (xvfb-run), as the tests do.
#   cmake -DPROGRAM=turnel4 -DOUT=screenshot.png -DFILE=<shape> -DHOME_DIR=<settings folder>
#         -P take_screenshot.cmake
set(ENV{ASAN_OPTIONS} detect_leaks=0)
# Built-in settings: the picture must not depend on the settings of whoever builds.
set(ENV{XDG_DATA_HOME} "${HOME_DIR}")
file(REMOVE_RECURSE "${HOME_DIR}")
set(command "${PROGRAM}" --screenshot "${OUT}" "${FILE}")
if("$ENV{DISPLAY}" STREQUAL "" AND "$ENV{WAYLAND_DISPLAY}" STREQUAL "")
  find_program(XVFB_RUN xvfb-run)
  if(NOT XVFB_RUN)
    message(FATAL_ERROR "No display and no xvfb-run: cannot take the screenshot")
  endif()
  set(command ${XVFB_RUN} -a -s "-screen 0 1280x1024x24" ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT EXISTS "${OUT}")
  message(FATAL_ERROR "turnel4 --screenshot failed (${rc})")
endif()
message(STATUS "Screenshot: ${OUT}")
