# The README's command reference is what the programs print for --help, word for word.
#   cmake -DREADME=README.md -DHELP_DIR=<folder of PROG.help> [-DCHECK=ON] -P readme_reference.cmake
# README.md holds, for each program, a fenced block between the lines
#   <!-- begin: PROG --help -->  and  <!-- end: PROG --help -->
# Without CHECK the blocks are rewritten from HELP_DIR/PROG.help; with CHECK=ON a block that
# differs is an error.
file(READ "${README}" readme)
set(updated "${readme}")
set(stale "")
foreach(prog turnel4 turnel4-cli)
  set(begin "<!-- begin: ${prog} --help -->\n")
  set(end "<!-- end: ${prog} --help -->")
  string(FIND "${updated}" "${begin}" at)
  string(FIND "${updated}" "${end}" stop)
  if(at LESS 0 OR stop LESS at)
    message(FATAL_ERROR "${README} has no block \"${begin}\" ... \"${end}\"")
  endif()
  string(LENGTH "${begin}" begin_length)
  math(EXPR from "${at} + ${begin_length}")
  math(EXPR length "${stop} - ${from}")
  string(SUBSTRING "${updated}" ${from} ${length} old)
  file(READ "${HELP_DIR}/${prog}.help" help)
  set(new "```text\n${help}```\n")
  if(NOT old STREQUAL new)
    list(APPEND stale ${prog})
    string(SUBSTRING "${updated}" 0 ${from} head)
    string(SUBSTRING "${updated}" ${stop} -1 tail)
    set(updated "${head}${new}${tail}")
  endif()
endforeach()
if(CHECK)
  if(stale)
    message(FATAL_ERROR "The command reference of ${README} is not what ${stale} --help "
                        "prints: run `cmake --build <build folder> --target readme` and commit README.md.")
  endif()
elseif(stale)
  file(WRITE "${README}" "${updated}")
  message(STATUS "README.md: command reference of ${stale} rewritten")
endif()
