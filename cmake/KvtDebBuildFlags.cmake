# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's build flags for optimised builds, as the package's binaries need them: the
# hardening of dpkg-buildflags with every feature on (stack protector, _FORTIFY_SOURCE,
# format checks, full RELRO with immediate binding) and the file prefix map of reproducible
# builds. The build type keeps its own optimisation and debug flags.
option(KVT_DEB_BUILDFLAGS "Add the flags of dpkg-buildflags (hardening=+all) to optimised builds" ON)

if(KVT_DEB_BUILDFLAGS AND NOT KVT_SANITIZE AND NOT KVT_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(KVT_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KVT_DPKG_BUILDFLAGS)
    foreach(_kind CPPFLAGS CFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KVT_DPKG_BUILDFLAGS} --get ${_kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE _kvt_flags
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(_kvt_flags UNIX_COMMAND "${_kvt_flags}")
      list(FILTER _kvt_flags EXCLUDE REGEX "^-(g|O.*)$")
      list(JOIN _kvt_flags " " _kvt_deb_${_kind})
    endforeach()
    string(APPEND CMAKE_C_FLAGS " ${_kvt_deb_CPPFLAGS} ${_kvt_deb_CFLAGS}")
    string(APPEND CMAKE_CXX_FLAGS " ${_kvt_deb_CPPFLAGS} ${_kvt_deb_CXXFLAGS}")
    foreach(_kind EXE SHARED MODULE)
      string(APPEND CMAKE_${_kind}_LINKER_FLAGS " ${_kvt_deb_LDFLAGS}")
    endforeach()
    message(STATUS "Debian build flags: ${_kvt_deb_CPPFLAGS} ${_kvt_deb_CXXFLAGS} ${_kvt_deb_LDFLAGS}")
  endif()
endif()
