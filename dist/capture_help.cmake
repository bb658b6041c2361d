# Runs PROGRAM --help and writes what it prints to OUT. That text is the one source of the
# manual pages, the bash completion and the README's command reference.
#   cmake -DPROGRAM=... -DOUT=... -P capture_help.cmake
# The window program needs no display for --help; a sanitizer build must not fail on the
# toolkit's leaks at exit.
set(ENV{QT_QPA_PLATFORM} offscreen)
set(ENV{ASAN_OPTIONS} detect_leaks=0)
execute_process(COMMAND "${PROGRAM}" --help
                OUTPUT_VARIABLE text
                ERROR_VARIABLE errors
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR text STREQUAL "")
  message(FATAL_ERROR "${PROGRAM} --help failed (${rc}): ${errors}")
endif()
file(WRITE "${OUT}" "${text}")
