# Writes fizzmarrow-server.8 from the program's own texts: its --help as the synopsis,
# `admin help` (the command table) as the operator's commands, then the sections of
# fizzmarrow-server.man-sections ("[NAME]" headings, roff below them).
# cmake -DSERVER=... -DVERSION=... -DINCLUDE=... -DWORK=... -DOUTPUT=... -P ServerManPage.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})

# roff: a backslash is written twice, and a line must not begin with a dot or a quote.
function(roff_text text out)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${SERVER} --help OUTPUT_VARIABLE usage RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fizzmarrow-server --help failed (${status})")
endif()
# The command table needs a store to open; a throw-away one.
execute_process(COMMAND ${SERVER} admin --db sqlite://${WORK}/scratch.db help OUTPUT_VARIABLE commands
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fizzmarrow-server admin help failed (${status})")
endif()
roff_text("${usage}" usage)
roff_text("${commands}" commands)
file(READ ${INCLUDE} sections)
string(REGEX REPLACE "(^|\n)\\[([^]\n]+)\\]" "\\1.SH \\2" sections "${sections}")
string(TIMESTAMP date "%Y-%m-%d" UTC)
file(WRITE ${OUTPUT}
     ".TH FIZZMARROW-SERVER 8 \"${date}\" \"fizzmarrow-server ${VERSION}\" \"System Administration Utilities\"\n"
     ".SH NAME\nfizzmarrow-server \\- the Fizzmarrow game's backend service\n"
     ".SH SYNOPSIS\n.nf\n${usage}.fi\n"
     "${sections}"
     ".SH ADMIN COMMANDS\nThe operator's commands, run beside the service on the same store:\n.PP\n.nf\n${commands}.fi\n")
file(REMOVE_RECURSE ${WORK})
