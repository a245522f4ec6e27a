/*
 * Makes strings from other programs fit to be shown inside the app's own text. The steps are
 * separate and stateless, and forSentence() chains them: clean the characters, cut to length, then
 * isolate right-to-left text.
 */
#include "app/widgets/display_text.hpp"

#include <QTextBoundaryFinder>

namespace yipp {

namespace {

constexpr char16_t replacement = u'\uFFFD';
constexpr char16_t firstStrongIsolate = u'\u2068';
constexpr char16_t popDirectionalIsolate = u'\u2069';

// Marks that change the direction of the text after them.
bool isDirectionalMark(char16_t c) {
    return c == u'\u061C' || c == u'\u200E' || c == u'\u200F' ||
           (c >= u'\u202A' && c <= u'\u202E') || (c >= u'\u2066' && c <= u'\u2069');
}

}  // namespace

QString DisplayText::sanitized(const std::string& utf8) {
    const QString raw = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    QString clean;
    clean.reserve(raw.size());
    for (const QChar c : raw) {
        const char16_t code = c.unicode();
        // Tested first, because these marks belong to neither the separator nor the control
        // category and would otherwise be copied through.
        if (isDirectionalMark(code)) continue;
        // A tab is a control character too, so it has to be caught before the branch below. A new
        // line isn't caught here and becomes U+FFFD.
        if (code == u'\t' || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph) {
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
    for (const QChar c : text) {
        const QChar::Direction direction = c.direction();
        if (direction == QChar::DirR || direction == QChar::DirAL) {
            return QChar(firstStrongIsolate) + text + QChar(popDirectionalIsolate);
        }
    }
    return text;
}

QString DisplayText::shortened(const QString& text, int limit) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // With limit 3, "abcde" leaves `cut` at 2 and yields "ab…", while "abc" runs out of boundaries
    // and comes back whole.
    qsizetype cut = 0;
    for (int kept = 0; kept < limit; ++kept) {
        const qsizetype next = graphemes.toNextBoundary();
        if (next < 0) return text;  // it fits
        // Room for the ellipsis: remember where the character before the last one ends.
        if (kept < limit - 1) cut = next;
    }
    if (graphemes.toNextBoundary() < 0) return text;  // exactly `limit` characters
    return text.left(cut) + QChar(u'\u2026');
}

std::string DisplayText::forSentence(const std::string& utf8) {
    // Isolating comes last: sanitized() would strip the isolate marks, and shortened() could cut
    // off the closing one.
    return isolated(shortened(sanitized(utf8), sentenceLimit)).toStdString();
}

}  // namespace yipp
