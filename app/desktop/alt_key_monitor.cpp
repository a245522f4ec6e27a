/*
 * Polls the Alt key on a repeating timer and signals only when a reading differs from the last
 * one, so listeners hear of changes, not of ticks.
 */
#include "app/desktop/alt_key_monitor.hpp"

#include <QGuiApplication>

namespace yipp {

AltKeyMonitor::AltKeyMonitor(Timers& timers, ModifierQuery altHeld, QObject* parent)
    : QObject(parent), timer_(timers), altHeld_(std::move(altHeld)) {
    if (!altHeld_) {
        altHeld_ = [] {
            return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
        };
    }
}

void AltKeyMonitor::start() {
    if (timer_.isRunning()) return;
    timer_.start(pollInterval, pollInterval / 10, [this] { set(altHeld_()); });
}

void AltKeyMonitor::stop() {
    // The timer goes first, so no later tick can report the key as down again.
    timer_.stop();
    set(false);
}

void AltKeyMonitor::set(bool down) {
    if (down == down_) return;
    down_ = down;
    emit altDownChanged(down);
}

}  // namespace yipp
