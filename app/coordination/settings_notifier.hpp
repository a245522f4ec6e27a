#pragma once

#include <QObject>
#include <memory>

#include "core/settings/settings_store.hpp"

namespace yipp {

// Re-emits the settings store's change notifications as a Qt signal, for views and the shell.
class SettingsNotifier : public QObject {
    Q_OBJECT

public:
    explicit SettingsNotifier(std::shared_ptr<SettingsStore> settings, QObject* parent = nullptr);
    ~SettingsNotifier() override;

    SettingsStore& settings() const { return *settings_; }

signals:
    void changed(yipp::SettingsField field);

private:
    std::shared_ptr<SettingsStore> settings_;
    SettingsStore::ObserverToken token_;
};

}  // namespace yipp
