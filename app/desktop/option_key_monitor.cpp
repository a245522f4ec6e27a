/*
 * Polls the Alt key on a timer and emits optionDownChanged only when the state differs from the
 * last one seen. Stopping reports a release if the key was down, so listeners are not left in the
 * held state.
 */
#include "app/desktop/option_key_monitor.hpp"

#include <QGuiApplication>

namespace yipp {

OptionKeyMonitor::OptionKeyMonitor(Timers& timers, ModifierQuery altHeld, QObject* parent)
    : QObject(parent), timer_(timers), altHeld_(std::move(altHeld)) {
    if (!altHeld_) {
        altHeld_ = [] {
            return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
        };
    }
}

void OptionKeyMonitor::start() {
    if (timer_.isRunning()) return;
    timer_.start(pollInterval, pollInterval / 10, [this] { set(altHeld_()); });
}

void OptionKeyMonitor::stop() {
    timer_.stop();
    set(false);
}

void OptionKeyMonitor::set(bool down) {
    if (down == down_) return;
    down_ = down;
    emit optionDownChanged(down);
}

}  // namespace yipp
