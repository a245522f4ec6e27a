#include "app/settings/settings_window_controller.hpp"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>

#include "app/settings/settings_view.hpp"

namespace yipp {

SettingsWindowController::SettingsWindowController(SettingsServices services)
    : services_(std::move(services)) {}

SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::show() {
    if (!window_) makeWindow();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::makeWindow() {
    window_ = std::make_unique<SettingsView>(services_);
    window_->setWindowTitle(title);
    // Titled and closable only: no resizing, no minimising, no maximising.
    window_->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowCloseButtonHint);
    // Closing hides the window; the controller keeps it for the next show.
    window_->setAttribute(Qt::WA_DeleteOnClose, false);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        // The frame the window manager adds is unknown until shown, so the content is centred.
        QRect content(QPoint(0, 0), window_->size());
        content.moveCenter(screen->availableGeometry().center());
        window_->setGeometry(content);
    }
}

}  // namespace yipp
