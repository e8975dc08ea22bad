# SPDX-License-Identifier: MIT
# TAMZO_DPKG_BUILDFLAGS: the hardening that Debian's own packages are built with, as
# dpkg-buildflags gives it (fortify, stack protector, format checks, -z relro -z now),
# for the packaged Release. dpkg before 1.22 (Debian 12) has no stack clash protection
# among its features yet; it is added where the compiler takes it. (Its branch
# protection would be lost anyway: Debian 12's C start files carry no CET marking.)
option(TAMZO_DPKG_BUILDFLAGS "Build with the hardening flags of dpkg-buildflags (for the packaged Release)" OFF)
if(NOT TAMZO_DPKG_BUILDFLAGS)
  return()
endif()
find_program(TAMZO_DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
  # From the source tree, so that -ffile-prefix-map maps the sources' paths.
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
      ${TAMZO_DPKG_BUILDFLAGS_PROGRAM} --get ${kind}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    OUTPUT_VARIABLE tamzo_${kind} OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
endforeach()
include(CheckCXXCompilerFlag)
if(NOT " ${tamzo_CXXFLAGS} " MATCHES " -fstack-clash-protection ")
  check_cxx_compiler_flag(-fstack-clash-protection TAMZO_HAS_STACK_CLASH_PROTECTION)
  if(TAMZO_HAS_STACK_CLASH_PROTECTION)
    string(APPEND tamzo_CXXFLAGS " -fstack-clash-protection")
  endif()
endif()
# Before the build type's own flags, so that Release keeps its -O3.
string(APPEND CMAKE_CXX_FLAGS " ${tamzo_CPPFLAGS} ${tamzo_CXXFLAGS}")
string(APPEND CMAKE_EXE_LINKER_FLAGS " ${tamzo_LDFLAGS}")
string(APPEND CMAKE_SHARED_LINKER_FLAGS " ${tamzo_LDFLAGS}")
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
include(CheckPIESupported)
check_pie_supported()
message(STATUS "dpkg-buildflags: ${tamzo_CPPFLAGS} ${tamzo_CXXFLAGS}; ${tamzo_LDFLAGS}")
