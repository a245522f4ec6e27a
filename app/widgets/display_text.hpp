#pragma once

#include <QString>
#include <string>

namespace yipp {

// Names come from other programs and may hold anything. Before they are shown, characters
// that would break a line, reorder the text around them or draw nothing are made harmless.
struct DisplayText {
    // Control characters (new lines and tabs included) become U+FFFD or a space; bidirectional
    // embedding, override and isolate marks are dropped. Invalid UTF-8 shows as U+FFFD.
    static QString sanitized(const std::string& utf8);

    // Wrapped in a first-strong isolate when it holds right-to-left letters, so that it cannot
    // reorder the sentence it is set into.
    static QString isolated(const QString& text);

    // At most `limit` characters (as a reader counts them), the last of them "…" when cut.
    static QString shortened(const QString& text, int limit);

    // Sanitized, shortened to sentenceLimit and isolated, as UTF-8 for the line filler: a
    // headline stays a few lines long whatever the name.
    static std::string forSentence(const std::string& utf8);

    static constexpr int sentenceLimit = 64;
};

}  // namespace yipp
