#pragma once

#include <QString>

namespace yipp {

// Tooltips carry process and app names, which anyone can choose ("<h1>BIG"). Qt's tooltips
// guess whether a text is markup, and StatusNotifierItem hosts always render markup; these
// keep such a text plain for each reader. A text with nothing to escape comes back as it is.

// For a QToolTip (widgets and the XEmbed tray): the exact text, whatever it holds.
QString plainToolTip(const QString& text);

// For a reader that always renders markup (a StatusNotifierItem host).
QString markupSafeText(const QString& text);

}  // namespace yipp
