# SPDX-License-Identifier: MIT
# Writes a man page with the release's date and version in place of the markers of
# its .Dd and .Os lines:
#   cmake -DSOURCE=man/tamzo.1 -DOUTPUT=OUT -DDATE="December 24, 2026" -DVERSION=1.0.0 -P man_page.cmake
file(READ "${SOURCE}" page)
foreach(marker @TAMZO_MAN_DATE@ @TAMZO_VERSION@)
  string(FIND "${page}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${SOURCE}: no ${marker} (the .Dd line takes @TAMZO_MAN_DATE@, "
      "the .Os line \"tamzo @TAMZO_VERSION@\")")
  endif()
endforeach()
string(REPLACE "@TAMZO_MAN_DATE@" "${DATE}" page "${page}")
string(REPLACE "@TAMZO_VERSION@" "${VERSION}" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
