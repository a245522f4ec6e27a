/*
 * Looks both for characters to escape and for Qt's own markup guess; either makes plainToolTip
 * convert the text.
 */
#include "app/dog/plain_tooltip.hpp"

#include <QTextDocument>

namespace yipp {

QString plainToolTip(const QString& text) {
    if (text.toHtmlEscaped() == text && !Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

QString markupSafeText(const QString& text) {
    return text.toHtmlEscaped();
}

}  // namespace yipp
