# The standard and Qt headers nearly every source of the app and its tests includes, parsed once
# per target instead of once per file: a debug build with the sanitizers spends about half of
# each file's time in them. Sources still include what they use, so the build does not depend on
# this list.
set(YIPP_COMMON_STD_HEADERS <algorithm> <functional> <memory> <optional> <string> <vector>)
set(YIPP_COMMON_QT_HEADERS <QObject> <QString> <QWidget> <QPainter> <QLabel> <QDBusConnection>
                           <QDBusMessage>)

function(yipp_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${YIPP_COMMON_STD_HEADERS} ${YIPP_COMMON_QT_HEADERS})
endfunction()

function(yipp_precompile_qt_tests target)
  target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${YIPP_COMMON_STD_HEADERS}
                                              ${YIPP_COMMON_QT_HEADERS})
endfunction()
