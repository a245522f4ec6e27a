#include "app/desktop/qsettings_defaults_store.hpp"

#include <QStandardPaths>
#include <charconv>
#include <cmath>

namespace yipp {

namespace {

QString qKey(const std::string& key) {
    return QString::fromStdString(key);
}

std::optional<int64_t> wholeNumber(double value) {
    // 2^63 is the first double past the range.
    if (!std::isfinite(value) || std::trunc(value) != value ||
        std::fabs(value) >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

template <typename Number>
std::optional<Number> parseWhole(const std::string& text) {
    Number value{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc{} || stop != end || begin == end) return std::nullopt;
    return value;
}

bool isNumeric(const QVariant& value) {
    switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
            return true;
        default:
            return false;
    }
}

}  // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& filePath)
    : settings_(filePath, QSettings::IniFormat) {}

QString QSettingsDefaultsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/yippYippCPU/yippYippCPU.conf");
}

QVariant QSettingsDefaultsStore::value(const std::string& key) const {
    return settings_.value(qKey(key));
}

std::optional<int64_t> QSettingsDefaultsStore::integer(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float) {
        return wholeNumber(stored.toDouble());
    }
    if (isNumeric(stored)) return stored.toLongLong();
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const std::string text = stored.toString().toStdString();
    if (const auto whole = parseWhole<int64_t>(text)) return whole;
    const auto real = parseWhole<double>(text);
    return real ? wholeNumber(*real) : std::nullopt;
}

std::optional<double> QSettingsDefaultsStore::number(const std::string& key) const {
    const QVariant stored = value(key);
    if (isNumeric(stored)) return stored.toDouble();
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return parseWhole<double>(stored.toString().toStdString());
}

std::optional<std::string> QSettingsDefaultsStore::text(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    return stored.toString().toStdString();
}

std::optional<bool> QSettingsDefaultsStore::boolean(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = stored.toString();
    if (text == QStringLiteral("true")) return true;
    if (text == QStringLiteral("false")) return false;
    return std::nullopt;
}

std::optional<std::string> QSettingsDefaultsStore::data(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray) return std::nullopt;
    return stored.toByteArray().toStdString();
}

void QSettingsDefaultsStore::write(const std::string& key, const QVariant& value) {
    settings_.setValue(qKey(key), value);
    // Written at once, so a crash or a logout never loses a choice the user just made.
    settings_.sync();
}

void QSettingsDefaultsStore::setInteger(const std::string& key, int64_t value) {
    write(key, QVariant::fromValue<qlonglong>(value));
}

void QSettingsDefaultsStore::setNumber(const std::string& key, double value) {
    write(key, QVariant(value));
}

void QSettingsDefaultsStore::setText(const std::string& key, const std::string& value) {
    write(key, QString::fromStdString(value));
}

void QSettingsDefaultsStore::setBoolean(const std::string& key, bool value) {
    write(key, QVariant(value));
}

void QSettingsDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    write(key, QByteArray::fromStdString(bytes));
}

void QSettingsDefaultsStore::remove(const std::string& key) {
    settings_.remove(qKey(key));
    settings_.sync();
}

}  // namespace yipp
