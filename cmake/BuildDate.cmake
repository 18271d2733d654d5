# The day a build ran, for the about boxes: a C++ source defining
# velt::buildDate() ("yyyy-MM-dd", the local day; SOURCE_DATE_EPOCH when it
# is set, which string(TIMESTAMP) honours). It is written when the build
# folder is configured and again by scripts/build.sh before each build, and
# only when the day differs from the one it holds: a build on the same day
# recompiles nothing, and ccache, which hashes the source, never hands an
# older day back (the program file's time is the day it was copied or
# installed, and __DATE__ may come from ccache's store under time_macros).
#
#   include(cmake/BuildDate.cmake) + velt_write_build_date(<file>)
#   cmake -DVELT_BUILD_DATE_FILE=<file> -P cmake/BuildDate.cmake

function(velt_write_build_date file)
  string(TIMESTAMP day "%Y-%m-%d")
  string(CONCAT text
    "// Written by cmake/BuildDate.cmake: the day this build ran.\n"
    "#include \"platform/base/BuildDate.h\"\n\n"
    "const char* velt::buildDate() {\n    return \"${day}\";\n}\n")
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND VELT_BUILD_DATE_FILE)
  velt_write_build_date("${VELT_BUILD_DATE_FILE}")
endif()
