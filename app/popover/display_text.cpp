/*
 * Makes names from outside fit to show: control and direction characters are taken out, then
 * right-to-left text is wrapped so it cannot reorder the sentence around it. The order matters,
 * because the cleaning step would also strip the isolating marks.
 */
#include "app/popover/display_text.hpp"

namespace yipp {

namespace {

constexpr char16_t replacement = u'\uFFFD';
constexpr char16_t firstStrongIsolate = u'\u2068';
constexpr char16_t popDirectionalIsolate = u'\u2069';

// Marks that change the direction of the text after them.
bool isDirectionalMark(char16_t c) {
    return c == u'\u061C' || c == u'\u200E' || c == u'\u200F' || (c >= u'\u202A' && c <= u'\u202E') ||
           (c >= u'\u2066' && c <= u'\u2069');
}

}  // namespace

QString DisplayText::sanitized(const std::string& utf8) {
    const QString raw = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString clean;
    clean.reserve(raw.size());
    for (const QChar c : raw) {
        const char16_t code = c.unicode();
        if (isDirectionalMark(code)) continue;
        // Tabs and Unicode line or paragraph separators become spaces, while other controls, a
        // newline among them, become a visible replacement character: "a", tab, "b", newline gives
        // "a b" and U+FFFD.
        if (code == u'\t' || c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph) {
            clean.append(u' ');
        } else if (c.category() == QChar::Other_Control) {
            clean.append(QChar(replacement));
        } else {
            clean.append(c);
        }
    }
    return clean;
}

QString DisplayText::isolated(const QString& text) {
    // One strongly right-to-left character is enough to wrap the whole text; text without any is
    // returned unchanged, with no invisible marks added.
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL) {
            return QChar(firstStrongIsolate) + text + QChar(popDirectionalIsolate);
        }
    }
    return text;
}

std::string DisplayText::forSentence(const std::string& utf8) { return isolated(sanitized(utf8)).toStdString(); }

}  // namespace yipp
