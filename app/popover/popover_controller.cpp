#include "app/popover/popover_controller.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <algorithm>

namespace yipp {

namespace {

PopoverController::ScreenList applicationScreens() {
    PopoverController::ScreenList list;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (qsizetype index = 0; index < screens.size(); ++index) {
        list.screens.push_back({screens[index]->geometry(), screens[index]->availableGeometry()});
        if (screens[index] == QGuiApplication::primaryScreen())
            list.primary = static_cast<std::size_t>(index);
    }
    return list;
}

void assertMainThread(const QObject& object) {
    Q_ASSERT(QThread::currentThread() == object.thread());
}

}  // namespace

PopoverController::PopoverController(AnchorProvider anchor, AltKeyMonitor& altKey,
                                     ContentFactory content, Clock& clock, QObject* parent)
    : QObject(parent),
      anchor_(std::move(anchor)),
      altKey_(altKey),
      makeContent_(std::move(content)),
      clock_(clock),
      screens_(applicationScreens),
      panel_(std::make_unique<PopoverPanel>(PopoverPanel::desktopComposites(),
                                            PopoverPanel::desktopTilesWindows())) {
    connect(panel_.get(), &PopoverPanel::cancelled, this, &PopoverController::userCancelled);
    connect(panel_.get(), &PopoverPanel::hidden, this, &PopoverController::panelHidden);
    connect(panel_.get(), &PopoverPanel::contentResizeRequested, this, [this] {
        if (open_) place();
    });
}

PopoverController::~PopoverController() {
    // The panel hides as it is destroyed, after this object has stopped being one.
    panel_->disconnect(this);
    if (open_) altKey_.stop();
}

bool PopoverController::isVisible() const {
    return panel_->isVisible();
}

std::optional<PopoverController::Target> PopoverController::targetScreen() const {
    const ScreenList list = screens_();
    std::optional<QRect> anchor = anchor_ ? anchor_() : std::nullopt;
    const auto index = PopoverPlacement::targetScreen(anchor, list.screens, list.primary);
    if (!index) return std::nullopt;
    return Target{list.screens[*index], anchor};
}

void PopoverController::show() {
    assertMainThread(*this);
    const std::optional<Target> target = targetScreen();
    if (!target) return;
    maxListHeight_ = PopoverPlacement::listBudget(
        PopoverPlacement::availableHeight(target->screen, target->anchor));

    if (!content_) {
        content_ = makeContent_(maxListHeight_);
        panel_->setContent(content_, contentSize());
    }
    open_ = true;
    place();
    // As a pop-up it comes up on top and takes the keyboard without activating the program.
    panel_->show();
    // A window manager may have moved it while mapping it.
    place();
    altKey_.start();
}

QSize PopoverController::contentSize() const {
    if (!content_) return {};
    const int width = std::clamp(content_->sizeHint().width(), content_->minimumWidth(),
                                 content_->maximumWidth());
    const int height = content_->hasHeightForWidth() ? content_->heightForWidth(width)
                                                     : content_->sizeHint().height();
    // A content without a layout has no hint, only the size it was given.
    return QSize(width, std::clamp(height, content_->minimumHeight(), content_->maximumHeight()));
}

void PopoverController::place() {
    const std::optional<Target> target = targetScreen();
    if (!target || !content_) return;
    const QSize size = contentSize();
    // The content keeps its full height; the card cuts what does not fit at the bottom.
    panel_->resizeContent(size);
    const QRect card = PopoverPlacement::place(size, target->screen, target->anchor);
    if (card != panel_->cardGeometry() || !placedSize_ || *placedSize_ != size)
        panel_->setCardGeometry(card);
    placedSize_ = size;
}

void PopoverController::close() {
    assertMainThread(*this);
    if (!open_ && !panel_->isVisible()) return;
    closingByCommand_ = true;
    panel_->hide();
    closingByCommand_ = false;
    tearDown();
}

void PopoverController::toggle(const std::function<void()>& beforeShow) {
    if (isVisible()) {
        close();
        emit userDismissed();
        return;
    }
    if (wasJustDismissedByClick()) return;
    if (beforeShow) beforeShow();
    show();
}

bool PopoverController::wasJustDismissedByClick() const {
    return lastClickDismissal_ && clock_.uptime() - *lastClickDismissal_ < clickDismissGrace;
}

void PopoverController::userCancelled() {
    if (!isVisible()) return;
    close();
    emit userDismissed();
}

void PopoverController::panelHidden() {
    if (closingByCommand_ || !open_) return;
    // Qt closed the pop-up itself: the user pressed a mouse button outside it.
    lastClickDismissal_ = clock_.uptime();
    tearDown();
    emit userDismissed();
}

void PopoverController::tearDown() {
    open_ = false;
    altKey_.stop();
    placedSize_.reset();
    if (content_) {
        // Not at once: close() may run inside an action of this very content.
        content_->hide();
        content_->deleteLater();
        content_ = nullptr;
    }
}

}  // namespace yipp
