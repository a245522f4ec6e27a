#include "app/desktop/qsettings_defaults_store.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <charconv>
#include <cmath>

namespace yipp {

namespace {

QString qKey(const std::string& key) {
    return QString::fromStdString(key);
}

// None for NaN, infinities, fractions and any magnitude from 2^63 up, because casting a double
// outside the range of int64_t is undefined. So 42.0 gives 42 and 42.5 gives none.
std::optional<int64_t> wholeNumber(double value) {
    // 2^63 is the first double past the range.
    if (!std::isfinite(value) || std::trunc(value) != value ||
        std::fabs(value) >= 9223372036854775808.0) {
        return std::nullopt;
    }
    return static_cast<int64_t>(value);
}

// The whole text has to be the number: "12" gives 12, while "12px" and " 12" give none.
// std::from_chars ignores the locale, so the decimal separator is a dot everywhere.
template <typename Number>
std::optional<Number> parseWhole(const std::string& text) {
    Number value{};
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    // std::from_chars takes a leading minus but not a plus, so "+5" is read from the 5 on.
    if (!text.empty() && text.front() == '+') ++begin;
    const auto [stop, error] = std::from_chars(begin, end, value);
    // A value too large for the type sets error, so it gives none and is not clipped.
    if (error != std::errc{} || stop != end || begin == end) return std::nullopt;
    return value;
}

// Bool is left out on purpose of the reads: a stored true is no number and does not become 1.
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

// The file the path ends at once every link is followed (as QSaveFile follows them).
QFileInfo finalTarget(const QString& path) {
    QFileInfo info(path);
    // The limit ends a ring of links that point at each other.
    for (int depth = 0; depth < 40 && info.isSymLink(); ++depth) {
        info = QFileInfo(info.symLinkTarget());
    }
    return info;
}

void setAside(const QString& filePath, const QString& why, const Logger& log) {
    const QString aside = QSettingsDefaultsStore::damagedPath(filePath);
    QFile::remove(aside);
    if (QFile::rename(filePath, aside)) {
        log.error(("settings file " + why + ", set aside as " + aside).toStdString());
    }
}

// A file far too large to be real would stall the start and be rewritten whole on every change.
const QString& setAsideIfTooLarge(const QString& filePath, const Logger& log) {
    const QFileInfo info(filePath);
    if (info.isFile() && info.size() > QSettingsDefaultsStore::maxFileBytes) {
        setAside(filePath, QStringLiteral("too large"), log);
    }
    return filePath;
}

}  // namespace

QSettingsDefaultsStore::QSettingsDefaultsStore(const QString& filePath,
                                               std::shared_ptr<LogSink> log)
    : path_(filePath),
      log_(std::move(log), "settings"),
      settings_(
          std::make_unique<QSettings>(setAsideIfTooLarge(filePath, log_), QSettings::IniFormat)) {
    // QSettings keeps the first error it met for good: a file it could not parse would make
    // every later write look failed, though each is written. Such a file is set aside instead.
    settings_->allKeys();
    if (settings_->status() != QSettings::FormatError) return;
    settings_.reset();
    setAside(filePath, QStringLiteral("unreadable"), log_);
    settings_ = std::make_unique<QSettings>(filePath, QSettings::IniFormat);
}

QString QSettingsDefaultsStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/yippYippCPU/yippYippCPU.conf");
}

QString QSettingsDefaultsStore::damagedPath(const QString& filePath) {
    return filePath + QStringLiteral(".damaged");
}

// A missing key gives an invalid QVariant, which fails every type check in the typed reads and so
// comes out as none.
QVariant QSettingsDefaultsStore::value(const std::string& key) const {
    return settings_->value(qKey(key));
}

std::optional<int64_t> QSettingsDefaultsStore::integer(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Double || stored.typeId() == QMetaType::Float) {
        return wholeNumber(stored.toDouble());
    }
    if (isNumeric(stored)) return stored.toLongLong();
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const std::string text = stored.toString().toStdString();
    // Tried before double, which holds only 53 bits exactly: 9007199254740993 would come back as
    // 9007199254740992. Text such as "1e3" stops at the e here, then parses as a double and gives
    // 1000.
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

// Only the exact lower-case words count as text, the form QSettings writes; "1" or "True" gives
// none.
std::optional<bool> QSettingsDefaultsStore::boolean(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() == QMetaType::Bool) return stored.toBool();
    if (stored.typeId() != QMetaType::QString) return std::nullopt;
    const QString text = stored.toString();
    if (text == QStringLiteral("true")) return true;
    if (text == QStringLiteral("false")) return false;
    return std::nullopt;
}

// QSettings marks byte arrays in the INI text, so unlike numbers they keep their type when read
// back in a new process.
std::optional<std::string> QSettingsDefaultsStore::data(const std::string& key) const {
    const QVariant stored = value(key);
    if (stored.typeId() != QMetaType::QByteArray) return std::nullopt;
    return stored.toByteArray().toStdString();
}

// `value` none removes the key.
bool QSettingsDefaultsStore::write(const std::string& key, const std::optional<QVariant>& value) {
    // Checked before the settings in memory change, so a refusal has nothing to undo.
    if (!writesStayInFolder()) {
        reportFailure(QStringLiteral("it is a link to a file outside its folder"));
        return false;
    }
    const QString name = qKey(key);
    // Invalid when the key was absent, which the undo below turns back into a removal.
    const QVariant previous = settings_->value(name);
    if (value) {
        settings_->setValue(name, *value);
    } else {
        settings_->remove(name);
    }
    // Written at once, so a crash or a logout never loses a choice the user just made.
    QDir().mkpath(QFileInfo(path_).absolutePath());
    // setValue() and remove() change only memory; the status tells whether the file took the
    // change only after this.
    settings_->sync();
    const QSettings::Status status = settings_->status();
    if (status == QSettings::NoError) return true;
    // Undone, so that reads (and a later save of another key) keep what the file holds.
    if (previous.isValid()) {
        settings_->setValue(name, previous);
    } else {
        settings_->remove(name);
    }
    // QSettings objects on one file share their unsaved changes within a process, and the old
    // object still lives while the new one is built. The undo therefore has to come before this
    // line.
    settings_ = std::make_unique<QSettings>(path_, QSettings::IniFormat);
    reportFailure(status == QSettings::AccessError ? QStringLiteral("it cannot be written")
                                                   : QStringLiteral("it cannot be read back"));
    return false;
}

// A link is fine as long as its final target lies in the same folder. Both folders are compared in
// canonical form, so a folder that is itself reached through a link still matches. A folder that
// does not exist has an empty canonical path, and the isEmpty() test keeps two empty paths from
// counting as equal.
bool QSettingsDefaultsStore::writesStayInFolder() const {
    const QFileInfo file(path_);
    if (!file.isSymLink()) return true;
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    const QFileInfo target = finalTarget(path_);
    return !folder.isEmpty() && QFileInfo(target.absolutePath()).canonicalFilePath() == folder;
}

// The flag is never cleared, so a later failure with another reason stays out of the log; callers
// still get false from write().
void QSettingsDefaultsStore::reportFailure(const QString& reason) {
    if (failureLogged_) return;
    failureLogged_ = true;
    log_.error(("saving settings failed: " + path_ + ": " + reason).toStdString());
}

// The explicit qlonglong stores the value as LongLong, which isNumeric() lists. Where int64_t is a
// plain long, the variant would otherwise hold a type it does not list.
bool QSettingsDefaultsStore::setInteger(const std::string& key, int64_t value) {
    return write(key, QVariant::fromValue<qlonglong>(value));
}

bool QSettingsDefaultsStore::setNumber(const std::string& key, double value) {
    return write(key, QVariant(value));
}

bool QSettingsDefaultsStore::setText(const std::string& key, const std::string& value) {
    return write(key, QString::fromStdString(value));
}

bool QSettingsDefaultsStore::setBoolean(const std::string& key, bool value) {
    return write(key, QVariant(value));
}

// Takes arbitrary bytes, zeros included; setText() reads its input as UTF-8 and would not keep
// them all.
bool QSettingsDefaultsStore::setData(const std::string& key, const std::string& bytes) {
    return write(key, QByteArray::fromStdString(bytes));
}

bool QSettingsDefaultsStore::remove(const std::string& key) {
    return write(key, std::nullopt);
}

}  // namespace yipp
