/*
 * Observes the store from construction to destruction; the destructor must unregister, since the
 * callback captures `this`.
 */
#include "app/coordination/settings_notifier.hpp"

namespace yipp {

SettingsNotifier::SettingsNotifier(std::shared_ptr<SettingsStore> settings, QObject* parent)
    : QObject(parent), settings_(std::move(settings)) {
    token_ = settings_->addObserver([this](SettingsField field) { emit changed(field); });
}

SettingsNotifier::~SettingsNotifier() {
    settings_->removeObserver(token_);
}

}  // namespace yipp
