#pragma once

#include <QSettings>
#include <QString>

#include "core/settings/defaults_store.hpp"

namespace yipp {

// The settings file, ~/.config/yippYippCPU/yippYippCPU.conf (INI). A new process reads INI
// values back as text, so each typed read converts explicitly and answers none for text that
// is not of the asked type.
class QSettingsDefaultsStore : public DefaultsStore {
public:
    explicit QSettingsDefaultsStore(const QString& filePath = defaultPath());

    static QString defaultPath();

    std::optional<int64_t> integer(const std::string& key) const override;
    std::optional<double> number(const std::string& key) const override;
    std::optional<std::string> text(const std::string& key) const override;
    std::optional<bool> boolean(const std::string& key) const override;
    std::optional<std::string> data(const std::string& key) const override;

    void setInteger(const std::string& key, int64_t value) override;
    void setNumber(const std::string& key, double value) override;
    void setText(const std::string& key, const std::string& value) override;
    void setBoolean(const std::string& key, bool value) override;
    void setData(const std::string& key, const std::string& bytes) override;
    void remove(const std::string& key) override;

private:
    QVariant value(const std::string& key) const;
    void write(const std::string& key, const QVariant& value);

    mutable QSettings settings_;
};

}  // namespace yipp
