/*
 * Mirrors the leftover notice that AppPauses holds: its change signal redraws the line, and a
 * dismissal is passed to AppPauses instead of hiding the line here.
 */
#include "app/popover/leftover_notice_line.hpp"

#include "app/text/pause_texts.hpp"
#include "app/widgets/display_text.hpp"

namespace yipp {

namespace {

std::vector<std::string> forSentence(const std::vector<std::string>& names) {
    std::vector<std::string> safe;
    for (const std::string& name : names) safe.push_back(DisplayText::forSentence(name));
    return safe;
}

}  // namespace

LeftoverNoticeLine::LeftoverNoticeLine(AppPauses& pauses, QWidget* parent)
    : StoppedNotice(parent), pauses_(pauses) {
    connect(this, &StoppedNotice::dismissed, &pauses_, &AppPauses::dismissLeftoverNotice);
    connect(&pauses_, &AppPauses::changed, this, &LeftoverNoticeLine::refresh);
    // The signal tells only of later changes, so a notice already present at construction is
    // picked up here.
    refresh();
}

void LeftoverNoticeLine::refresh() {
    const std::optional<LeftoverNotice> notice = pauses_.leftoverNotice();
    if (notice) {
        setText(QString::fromStdString(
            PauseTexts::leftoverNotice(forSentence(notice->resumed), forSentence(notice->stuck))));
    }
    setVisible(notice.has_value());
}

}  // namespace yipp
