# SPDX-License-Identifier: GPL-3.0-or-later
# Warnings for the project's own targets only (never for system headers); with KVT_WERROR
# (preset "werror") every warning fails the build.
option(KVT_WERROR "Treat warnings of the project's own targets as errors" OFF)
function(kvt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
  if(KVT_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Collects the sources of one folder of src/ (not its subfolders).
function(kvt_sources out dir)
  file(GLOB _files CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_files} PARENT_SCOPE)
endfunction()
