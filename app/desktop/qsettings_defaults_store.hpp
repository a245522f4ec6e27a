#pragma once

#include <QSettings>
#include <QString>
#include <memory>

#include "app/desktop/logger.hpp"
#include "core/settings/defaults_store.hpp"

namespace yipp {

// The settings file, ~/.config/yippYippCPU/yippYippCPU.conf (INI). A new process reads INI
// values back as text, so each typed read converts explicitly and answers none for text that
// is not of the asked type. A write that does not reach the file is undone and logged (once);
// a write never goes through a link to a file outside the file's folder; a file far larger
// than any real one is set aside unread.
class QSettingsDefaultsStore : public DefaultsStore {
public:
    // A real file holds a few hundred bytes, a long ignore list some kilobytes.
    static constexpr qint64 maxFileBytes = 1 << 20;

    explicit QSettingsDefaultsStore(const QString& filePath = defaultPath(),
                                    std::shared_ptr<LogSink> log = {});

    static QString defaultPath();
    // Where a damaged file is moved, replacing an older one.
    static QString damagedPath(const QString& filePath);

    std::optional<int64_t> integer(const std::string& key) const override;
    std::optional<double> number(const std::string& key) const override;
    std::optional<std::string> text(const std::string& key) const override;
    std::optional<bool> boolean(const std::string& key) const override;
    std::optional<std::string> data(const std::string& key) const override;

    bool setInteger(const std::string& key, int64_t value) override;
    bool setNumber(const std::string& key, double value) override;
    bool setText(const std::string& key, const std::string& value) override;
    bool setBoolean(const std::string& key, bool value) override;
    bool setData(const std::string& key, const std::string& bytes) override;
    bool remove(const std::string& key) override;

private:
    QVariant value(const std::string& key) const;
    bool write(const std::string& key, const std::optional<QVariant>& value);
    bool writesStayInFolder() const;
    void reportFailure(const QString& reason);

    QString path_;
    Logger log_;
    bool failureLogged_ = false;
    // Made anew after a failed write: QSettings keeps reporting its first error otherwise.
    std::unique_ptr<QSettings> settings_;
};

}  // namespace yipp
