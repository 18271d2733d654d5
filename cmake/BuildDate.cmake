# The day a build ran, for the about boxes: a C++ source defining
# velt::buildDate() ("yyyy-MM-dd", the local day; SOURCE_DATE_EPOCH when it
# is set, which string(TIMESTAMP) honours). It is written when the build
# folder is configured and again by every build, whatever starts it
# (scripts/build.sh, a plain ninja, an IDE), and only when the day differs
# from the one it holds: a build on the same day recompiles and relinks
# nothing, and ccache, which hashes the source, never hands an older day
# back (the program file's time is the day it was copied or installed, and
# __DATE__ may come from ccache's store under time_macros).
#
#   include(cmake/BuildDate.cmake) + velt_build_date_library(<target> <file>)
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

# A static library <target> of the source <file>, written now and rewritten
# by a step that every build runs first. The step names the file as what it
# produces, so that the build tool looks at the file's time again after it:
# a file left alone (the same day) makes nothing of the library's users out
# of date.
function(velt_build_date_library target file)
  velt_write_build_date("${file}")
  add_custom_target(${target}_day
    COMMAND ${CMAKE_COMMAND} -DVELT_BUILD_DATE_FILE=${file} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    BYPRODUCTS ${file}
    COMMENT "The day of this build"
    VERBATIM)
  add_library(${target} STATIC ${file})
  add_dependencies(${target} ${target}_day)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND VELT_BUILD_DATE_FILE)
  velt_write_build_date("${VELT_BUILD_DATE_FILE}")
endif()
