# Build step of a sample profile: the template's text followed by a SWATCHES
# section holding the measured swatch lines, one key each.
#   cmake -DTEMPLATE=... -DSWATCHES=... -DOUTPUT=... -P assemble_profile.cmake
file(READ ${TEMPLATE} text)
file(STRINGS ${SWATCHES} lines)
list(LENGTH lines count)
string(APPEND text "[SWATCHES]\nCOUNT=${count}\n")
set(key 0)
foreach(line IN LISTS lines)
  string(APPEND text "${key}=${line}\n")
  math(EXPR key "${key} + 1")
endforeach()
string(APPEND text "\n")
file(WRITE ${OUTPUT} "${text}")
