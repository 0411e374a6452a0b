# SPDX-License-Identifier: GPL-3.0-or-later
# Debian's build flags for optimised builds, as the package's binaries need them: the
# hardening of dpkg-buildflags with every feature on (stack protector, _FORTIFY_SOURCE,
# format checks, full RELRO with immediate binding) and the file prefix map of reproducible
# builds. The build type keeps its own optimisation and debug flags. The flags go to the
# programs and their libraries (src/ takes KVT_DEB_COMPILE_OPTIONS and KVT_DEB_LINK_OPTIONS),
# not to the tests.
option(KVT_DEB_BUILDFLAGS "Add the flags of dpkg-buildflags (hardening=+all) to optimised builds" ON)

if(KVT_DEB_BUILDFLAGS AND NOT KVT_SANITIZE AND NOT KVT_FUZZ
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(KVT_DPKG_BUILDFLAGS dpkg-buildflags)
  if(KVT_DPKG_BUILDFLAGS)
    foreach(_kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                ${KVT_DPKG_BUILDFLAGS} --get ${_kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE _kvt_flags
        OUTPUT_STRIP_TRAILING_WHITESPACE)
      separate_arguments(_kvt_flags UNIX_COMMAND "${_kvt_flags}")
      list(FILTER _kvt_flags EXCLUDE REGEX "^-(g|O.*)$")
      set(_kvt_deb_${_kind} ${_kvt_flags})
    endforeach()
    set(KVT_DEB_COMPILE_OPTIONS ${_kvt_deb_CPPFLAGS} ${_kvt_deb_CXXFLAGS})
    set(KVT_DEB_LINK_OPTIONS ${_kvt_deb_LDFLAGS})
    message(STATUS "Debian build flags: ${KVT_DEB_COMPILE_OPTIONS} ${KVT_DEB_LINK_OPTIONS}")
  endif()
endif()
