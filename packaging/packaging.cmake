# SPDX-License-Identifier: MIT
# The documentation as a Debian package ships it, installed by cmake --install too:
# the man pages with the release's date and version, compressed; README, the upstream
# and the Debian changelog, compressed; the machine-readable copyright file; the
# examples; and in the package only, lintian's overrides. Then the package itself
# (cpack -G DEB).

set(TAMZO_PACKAGE_MAINTAINER "tamzo maintainers <tamzo-maintainers@example.org>"
  CACHE STRING "Maintainer of the Debian package (Name <address>): set it to yours")
set(TAMZO_DEBIAN_REVISION 1
  CACHE STRING "Debian revision of the package (the 1 of 1.0.0-1)")

# The release date: the heading of this version in CHANGELOG.md, which must have one.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/CHANGELOG.md)
string(REPLACE "." "\\." tamzo_version_regex "${PROJECT_VERSION}")
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md tamzo_heading
  REGEX "^## ${tamzo_version_regex} \\([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]\\)$")
if(NOT tamzo_heading)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## ${PROJECT_VERSION} (YYYY-MM-DD)\" "
    "for the version in project(): add the release's entry there")
endif()

# Writes the dates of an ISO date (YYYY-MM-DD): "December 24, 2026" for the man pages
# (mdoc's .Dd) into <prefix>_MAN and "Thu, 24 Dec 2026 00:00:00 +0000" for a Debian
# changelog into <prefix>_DEBIAN.
function(tamzo_dates iso prefix)
  string(REGEX MATCH "^([0-9]+)-0*([0-9]+)-0*([0-9]+)$" unused "${iso}")
  set(y ${CMAKE_MATCH_1})
  set(m ${CMAKE_MATCH_2})
  set(d ${CMAKE_MATCH_3})
  # Days since 1970-01-01 (a Thursday), counting years from March.
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR mp "${m} + 9")
  else()
    math(EXPR mp "${m} - 3")
  endif()
  math(EXPR days "${y} * 365 + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${mp} + 2) / 5 + ${d} - 1 - 719468")
  math(EXPR weekday "(${days} + 4) % 7")
  set(day_names Sun Mon Tue Wed Thu Fri Sat)
  list(GET day_names ${weekday} day_name)
  math(EXPR month_index "${m} - 1")
  set(months January February March April May June July August September October November December)
  list(GET months ${month_index} month_name)
  string(SUBSTRING ${month_name} 0 3 month_short)
  if(d LESS 10)
    set(dd 0${d})
  else()
    set(dd ${d})
  endif()
  string(REGEX MATCH "^[0-9]+" year "${iso}")
  set(${prefix}_MAN "${month_name} ${d}, ${year}" PARENT_SCOPE)
  set(${prefix}_DEBIAN "${day_name}, ${dd} ${month_short} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

string(REGEX MATCH "[0-9-]+\\)$" tamzo_release_date "${tamzo_heading}")
string(REPLACE ")" "" tamzo_release_date "${tamzo_release_date}")
tamzo_dates(${tamzo_release_date} TAMZO_RELEASE_DATE)

set(TAMZO_DOC_DIR ${CMAKE_BINARY_DIR}/doc)
file(MAKE_DIRECTORY ${TAMZO_DOC_DIR} ${TAMZO_DOC_DIR}/man)
find_program(TAMZO_GZIP gzip REQUIRED)

# The Debian changelog: one entry for each release in CHANGELOG.md, newest first.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${TAMZO_DEBIAN_REVISION})
file(STRINGS ${CMAKE_SOURCE_DIR}/CHANGELOG.md tamzo_headings
  REGEX "^## [0-9][0-9.]* \\([0-9-]+\\)$")
set(tamzo_debian_changelog "")
foreach(heading IN LISTS tamzo_headings)
  string(REGEX MATCH "^## ([0-9.]+) \\(([0-9-]+)\\)$" unused "${heading}")
  set(release ${CMAKE_MATCH_1})
  tamzo_dates(${CMAKE_MATCH_2} entry)
  string(APPEND tamzo_debian_changelog
    "tamzo (${release}-${TAMZO_DEBIAN_REVISION}) UNRELEASED; urgency=medium\n\n"
    "  * tamzo ${release}, packaged with CPack from its sources; the changes of\n"
    "    the release are in changelog.gz.\n\n"
    " -- ${TAMZO_PACKAGE_MAINTAINER}  ${entry_DEBIAN}\n\n")
endforeach()
string(STRIP "${tamzo_debian_changelog}" tamzo_debian_changelog)
file(CONFIGURE OUTPUT ${TAMZO_DOC_DIR}/changelog.Debian CONTENT "${tamzo_debian_changelog}\n")

# The copyright file, written once the font's notice is known; Unifont's stanzas only
# when pcbview carries its glyphs.
add_custom_command(OUTPUT ${TAMZO_DOC_DIR}/copyright
  COMMAND ${CMAKE_COMMAND} -DTEMPLATES=${CMAKE_SOURCE_DIR}/packaging
    -DOUTPUT=${TAMZO_DOC_DIR}/copyright "-DNOTICE=${PCBVIEW_FONT_NOTICE}" -P ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/copyright.cmake ${CMAKE_SOURCE_DIR}/packaging/copyright.in
    ${CMAKE_SOURCE_DIR}/packaging/copyright-unifont-files.in
    ${CMAKE_SOURCE_DIR}/packaging/copyright-unifont-licenses.in ${PCBVIEW_FONT_NOTICE}
  COMMENT "Copyright file" VERBATIM)
set(tamzo_doc_outputs ${TAMZO_DOC_DIR}/copyright)

# Man pages: the date and version filled in; the paths of the installation are filled
# in, and the pages compressed, when they are installed (install_configured.cmake).
foreach(page tamzo.1 pcbview.1 korvath-setup.1)
  add_custom_command(OUTPUT ${TAMZO_DOC_DIR}/man/${page}
    COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/man/${page}
      -DOUTPUT=${TAMZO_DOC_DIR}/man/${page} "-DDATE=${TAMZO_RELEASE_DATE_MAN}"
      -DVERSION=${PROJECT_VERSION} -P ${CMAKE_SOURCE_DIR}/packaging/man_page.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/man/${page} ${CMAKE_SOURCE_DIR}/packaging/man_page.cmake
    COMMENT "Man page ${page}")
  list(APPEND tamzo_doc_outputs ${TAMZO_DOC_DIR}/man/${page})
  list(APPEND tamzo_man_pages ${TAMZO_DOC_DIR}/man/${page})
endforeach()

# Documents over 4 kB and the changelogs are compressed; the copyright file is not.
foreach(doc README.md:README.md CHANGELOG.md:changelog)
  string(REPLACE ":" ";" doc "${doc}")
  list(GET doc 0 source)
  list(GET doc 1 name)
  add_custom_command(OUTPUT ${TAMZO_DOC_DIR}/${name} ${TAMZO_DOC_DIR}/${name}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${source} ${TAMZO_DOC_DIR}/${name}
    COMMAND ${TAMZO_GZIP} -9nkf ${TAMZO_DOC_DIR}/${name}
    DEPENDS ${CMAKE_SOURCE_DIR}/${source}
    COMMENT "Compressing ${source}")
  list(APPEND tamzo_doc_outputs ${TAMZO_DOC_DIR}/${name}.gz)
endforeach()
add_custom_command(OUTPUT ${TAMZO_DOC_DIR}/changelog.Debian.gz
  COMMAND ${TAMZO_GZIP} -9nkf ${TAMZO_DOC_DIR}/changelog.Debian
  DEPENDS ${TAMZO_DOC_DIR}/changelog.Debian
  COMMENT "Compressing changelog.Debian")
list(APPEND tamzo_doc_outputs ${TAMZO_DOC_DIR}/changelog.Debian.gz)
add_custom_target(tamzo_docs ALL DEPENDS ${tamzo_doc_outputs})

install(FILES ${TAMZO_DOC_DIR}/README.md.gz ${TAMZO_DOC_DIR}/changelog.gz
  ${TAMZO_DOC_DIR}/changelog.Debian.gz ${TAMZO_DOC_DIR}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The examples and the man pages name the installation's own paths: the prefix is known
# only when they are installed (cmake --install --prefix, or the package's /usr).
file(GLOB tamzo_examples ${CMAKE_SOURCE_DIR}/contrib/*)
install(CODE "
  set(TAMZO_EXAMPLES \"${tamzo_examples}\")
  set(TAMZO_MAN_PAGES \"${tamzo_man_pages}\")
  set(TAMZO_STAGING \"${TAMZO_DOC_DIR}/installed\")
  set(TAMZO_GZIP \"${TAMZO_GZIP}\")
  set(TAMZO_BINDIR \"${CMAKE_INSTALL_BINDIR}\")
  set(TAMZO_DATADIR \"${CMAKE_INSTALL_DATADIR}\")
  set(TAMZO_DOCDIR \"${CMAKE_INSTALL_DOCDIR}\")
  set(TAMZO_MANDIR \"${CMAKE_INSTALL_MANDIR}\")")
install(SCRIPT packaging/install_configured.cmake)

# The Debian package: cpack -G DEB in the build folder.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_PACKAGE_NAME tamzo)
set(CPACK_PACKAGE_VENDOR "the tamzo authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_CONTACT "${TAMZO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAMZO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The summary line comes from CPACK_PACKAGE_DESCRIPTION_SUMMARY.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "tamzo reads a PCBoard board's configuration and conference records and writes
the conference menu callers see with the J command: a display file of
box-drawn pages with @-codes and colours, plus a plain-text copy. It runs on
Linux beside a board whose nodes run under a DOS emulator, mapping DOS drives
to host directories.
.
The package also holds pcbview, which shows a PCBoard display file as a caller
sees it (terminal, plain text or a web page), korvath-setup, which writes and
checks the package directory tamzo reads, man pages and examples for running
tamzo from cron or systemd.")
# lintian's overrides go into the package only.
set(CPACK_TAMZO_LINTIAN_OVERRIDES ${CMAKE_SOURCE_DIR}/packaging/lintian-overrides)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/package_only.cmake)
include(CPack)
