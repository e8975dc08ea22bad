# SPDX-License-Identifier: MIT
# Run by cpack after it installed the package's files (CPACK_PRE_BUILD_SCRIPTS): adds
# what only the Debian package ships, lintian's overrides, which a plain cmake --install
# has no use for.
set(overrides "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/share/lintian/overrides")
file(MAKE_DIRECTORY "${overrides}")
file(COPY_FILE "${CPACK_TAMZO_LINTIAN_OVERRIDES}" "${overrides}/tamzo")
