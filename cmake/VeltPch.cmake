# velt_qt_pch(<target> [TEST]): precompiled headers for a target that builds
# many sources against Qt Widgets (the analysis views, the dialog families,
# the test programs). TEST adds GoogleTest's header. Each target compiles its
# own header once; its sources then skip parsing Qt again.
#
# With ccache, the compiler launcher tells it to accept precompiled headers
# (sloppiness pch_defines,time_macros; CMake includes the header with
# -include, which ccache follows). VELT_PCH=OFF builds without them.
option(VELT_PCH "Precompiled headers for the Qt-heavy targets" ON)

set(VELT_QT_PCH_HEADERS
  <QApplication>
  <QObject>
  <QPointer>
  <QString>
  <QWidget>
  <functional>
  <map>
  <memory>
  <optional>
  <string>
  <vector>)

function(velt_qt_pch target)
  cmake_parse_arguments(P "TEST" "" "" ${ARGN})
  if(NOT VELT_PCH)
    return()
  endif()
  set(headers ${VELT_QT_PCH_HEADERS})
  if(P_TEST)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
