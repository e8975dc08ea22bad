# SPDX-License-Identifier: MIT
# Run by cmake --install (and by cpack, with the package's prefix): installs the files
# that name where the others are installed, with the paths of this installation in
# place of their markers. The examples run @TAMZO_BINDIR@/tamzo; the man pages point
# at @TAMZO_DOCDIR@ and @TAMZO_DATADIR@, and are compressed as Debian policy asks.
# Set before it runs: TAMZO_EXAMPLES (the examples' sources), TAMZO_MAN_PAGES (the man
# pages with their date and version), TAMZO_STAGING (a directory to write into),
# TAMZO_GZIP, and the GNUInstallDirs paths TAMZO_BINDIR, TAMZO_DATADIR, TAMZO_DOCDIR
# and TAMZO_MANDIR, relative to the prefix or absolute.
foreach(dir BINDIR DATADIR DOCDIR MANDIR)
  if(IS_ABSOLUTE "${TAMZO_${dir}}")
    set(full_${dir} "${TAMZO_${dir}}")
  else()
    set(full_${dir} "${CMAKE_INSTALL_PREFIX}/${TAMZO_${dir}}")
  endif()
endforeach()

# Copies source to output with every marker replaced.
function(tamzo_fill_in source output)
  file(READ "${source}" text)
  foreach(dir BINDIR DATADIR DOCDIR)
    string(REPLACE "@TAMZO_${dir}@" "${full_${dir}}" text "${text}")
  endforeach()
  file(WRITE "${output}" "${text}")
endfunction()

file(REMOVE_RECURSE "${TAMZO_STAGING}")
file(MAKE_DIRECTORY "${TAMZO_STAGING}/examples" "${TAMZO_STAGING}/man")
foreach(example IN LISTS TAMZO_EXAMPLES)
  get_filename_component(name "${example}" NAME)
  tamzo_fill_in("${example}" "${TAMZO_STAGING}/examples/${name}")
endforeach()
# The examples are small (under 4 kB): kept as they are, ready to copy.
file(INSTALL "${TAMZO_STAGING}/examples/" DESTINATION "${full_DOCDIR}/examples")

foreach(page IN LISTS TAMZO_MAN_PAGES)
  get_filename_component(name "${page}" NAME)
  tamzo_fill_in("${page}" "${TAMZO_STAGING}/man/${name}")
  execute_process(COMMAND "${TAMZO_GZIP}" -9nf "${TAMZO_STAGING}/man/${name}"
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "cannot compress ${name}")
  endif()
  file(INSTALL "${TAMZO_STAGING}/man/${name}.gz" DESTINATION "${full_MANDIR}/man1")
endforeach()
