# Warnings for the project's own targets only (never for system headers).
function(kvt_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()

# Collects the sources of one folder of src/ (not its subfolders).
function(kvt_sources out dir)
  file(GLOB _files CONFIGURE_DEPENDS "${dir}/*.cpp")
  set(${out} ${_files} PARENT_SCOPE)
endfunction()
