# SPDX-License-Identifier: MIT
# Writes the package's copyright file from the templates in TEMPLATES:
#   cmake -DTEMPLATES=packaging -DOUTPUT=FILE -DNOTICE=unifont-notice.txt -P copyright.cmake
# NOTICE (Unifont's copyright holders and version, one a line, as console_font writes
# them) is empty when pcbview carries no font; Unifont's stanzas are then left out.
if(NOTICE)
  file(STRINGS "${NOTICE}" notice ENCODING UTF-8)
  list(GET notice 0 TAMZO_UNIFONT_COPYRIGHT)
  list(GET notice 1 TAMZO_UNIFONT_VERSION)
  set(TAMZO_THIRD_PARTY_NOTE "The package holds one work of another party: the glyphs of GNU Unifont
 that pcbview embeds in its web pages (the stanza for
 generated/pcbview/console_font.cc). Nothing else of another party is in it.")
  file(READ "${TEMPLATES}/copyright-unifont-files.in" files)
  string(CONFIGURE "${files}" TAMZO_UNIFONT_FILES @ONLY)
  file(READ "${TEMPLATES}/copyright-unifont-licenses.in" TAMZO_UNIFONT_LICENSES)
else()
  set(TAMZO_THIRD_PARTY_NOTE "Everything in the package is the tamzo authors' own work (this build of
 pcbview carries no font).")
  set(TAMZO_UNIFONT_FILES "")
  set(TAMZO_UNIFONT_LICENSES "")
endif()
file(READ "${TEMPLATES}/copyright.in" text)
string(CONFIGURE "${text}" text @ONLY)
file(WRITE "${OUTPUT}" "${text}")
