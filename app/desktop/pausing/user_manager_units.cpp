#include "app/desktop/pausing/user_manager_units.hpp"

#include <QDBusArgument>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <limits>

#include "core/pausing/pause_journal.hpp"

namespace yipp {

namespace {

const QString service = QStringLiteral("org.freedesktop.systemd1");
const QString managerPath = QStringLiteral("/org/freedesktop/systemd1");
const QString managerInterface = QStringLiteral("org.freedesktop.systemd1.Manager");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// systemd has FreezeUnit and ThawUnit from version 246 on.
constexpr int firstWithFreezing = 246;

// One (name, value) pair of SetUnitProperties' "a(sv)".
struct UnitProperty {
    QString name;
    QDBusVariant value;
};

// The begin and end calls make the pair a D-Bus struct, "(sv)". The order of the fields must match
// the reading operator below.
QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property) {
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

// Registering the type with Qt D-Bus needs a reading operator too, even though this code only
// sends the pair.
const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property) {
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

}  // namespace

}  // namespace yipp

// The macro has to stand outside any namespace and before the first use of the type in a QVariant,
// hence the break in `yipp` here.
Q_DECLARE_METATYPE(yipp::UnitProperty)

namespace yipp {

UserManagerUnits::UserManagerUnits(QDBusConnection bus, uint32_t uid,
                                   std::shared_ptr<IoDelegation> io, int timeoutMs)
    : bus_(std::move(bus)), uid_(uid), io_(std::move(io)), timeoutMs_(timeoutMs) {
    qDBusRegisterMetaType<UnitProperty>();
    qDBusRegisterMetaType<QList<UnitProperty>>();
}

// "/user.slice/app.slice/foo.scope" gives "foo.scope"; a path without a slash is taken whole.
QString UserManagerUnits::unitName(const std::string& cgroup) {
    const auto slash = cgroup.rfind('/');
    return QString::fromStdString(slash == std::string::npos ? cgroup : cgroup.substr(slash + 1));
}

// Reads the leading digits only: "249.11-1" gives 249. Text that starts with anything else, or is
// empty, leaves nothing to convert and gives nullopt.
std::optional<int> UserManagerUnits::majorVersion(const QString& version) {
    qsizetype digits = 0;
    while (digits < version.size() && version[digits].isDigit()) ++digits;
    bool ok = false;
    const int major = version.left(digits).toInt(&ok);
    if (!ok) return std::nullopt;
    return major;
}

// Blocks the calling thread for up to `timeoutMs_`. An error or a timeout comes back as an
// ErrorMessage, which failureOf turns into text.
QDBusMessage UserManagerUnits::call(const QString& method, const QVariantList& arguments) const {
    QDBusMessage message =
        QDBusMessage::createMethodCall(service, managerPath, managerInterface, method);
    message.setArguments(arguments);
    // A session without a user manager must not be asked to start one.
    message.setAutoStartService(false);
    return bus_.call(message, QDBus::Block, timeoutMs_);
}

std::optional<std::string> UserManagerUnits::failureOf(const QDBusMessage& reply) const {
    if (reply.type() != QDBusMessage::ErrorMessage) return std::nullopt;
    return "user manager: " + reply.errorName().toStdString() + ": " +
           reply.errorMessage().toStdString();
}

bool UserManagerUnits::managerAnswers() {
    if (!version_) {
        QDBusMessage get = QDBusMessage::createMethodCall(service, managerPath, propertiesInterface,
                                                          QStringLiteral("Get"));
        get.setArguments({managerInterface, QStringLiteral("Version")});
        get.setAutoStartService(false);
        const QDBusMessage reply = bus_.call(get, QDBus::Block, timeoutMs_);
        // Set before the reply is looked at, so a failed query counts as version 0 and is not
        // repeated: this object then refuses to freeze for the rest of its life.
        version_ = 0;
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            // Properties.Get wraps the value in a variant of its own, which has to be unwrapped
            // before the text can be read.
            const QString text =
                qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
            version_ = majorVersion(text).value_or(0);
        }
    }
    return *version_ >= firstWithFreezing;
}

bool UserManagerUnits::canFreeze(const std::string& cgroup) {
    // The version comes last because it may cost a blocking call; a cgroup that is no app unit of
    // this user never gets that far.
    return bus_.isConnected() && isUserAppUnit(cgroup, uid_) && managerAnswers();
}

std::optional<std::string> UserManagerUnits::freeze(const std::string& cgroup) {
    // The manager answers once every process of the unit is frozen.
    return failureOf(call(QStringLiteral("FreezeUnit"), {unitName(cgroup)}));
}

std::optional<std::string> UserManagerUnits::thaw(const std::string& cgroup) {
    return failureOf(call(QStringLiteral("ThawUnit"), {unitName(cgroup)}));
}

// Takes two calls: GetUnit turns the name into an object path, then FreezerState is read from that
// object. A failure in either reads as not frozen, so false does not prove that the unit is
// running.
bool UserManagerUnits::isFrozen(const std::string& cgroup) {
    const QDBusMessage unit = call(QStringLiteral("GetUnit"), {unitName(cgroup)});
    if (unit.type() != QDBusMessage::ReplyMessage || unit.arguments().isEmpty()) return false;
    const QString path = qdbus_cast<QDBusObjectPath>(unit.arguments().first()).path();
    QDBusMessage get =
        QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    get.setArguments(
        {QStringLiteral("org.freedesktop.systemd1.Unit"), QStringLiteral("FreezerState")});
    get.setAutoStartService(false);
    const QDBusMessage reply = bus_.call(get, QDBus::Block, timeoutMs_);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    const QString state = qdbus_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    // A freeze still under way counts as frozen, since it too needs a thaw to undo.
    return state == QStringLiteral("frozen") || state == QStringLiteral("freezing");
}

// Weights have the same conditions as freezing, the minimum manager version included.
bool UserManagerUnits::canWeigh(const std::string& cgroup) {
    return canFreeze(cgroup);
}

std::optional<std::string> UserManagerUnits::setWeights(const std::string& cgroup, uint64_t weight,
                                                        bool io) {
    const QDBusVariant value(QVariant::fromValue<qulonglong>(weight));
    QList<UnitProperty> properties{{QStringLiteral("CPUWeight"), value}};
    if (io) properties.append({QStringLiteral("IOWeight"), value});
    // Runtime only: the unit's files on disk stay as the user left them.
    return failureOf(call(QStringLiteral("SetUnitProperties"),
                          {unitName(cgroup), true, QVariant::fromValue(properties)}));
}

std::optional<std::string> UserManagerUnits::setLowest(const std::string& cgroup) {
    // Without the io controller the manager would keep an I/O weight it cannot apply.
    return setWeights(cgroup, 1, io_ && io_->ioDelegated());
}

std::optional<std::string> UserManagerUnits::restore(const std::string& cgroup) {
    // The manager's "unset" value: the unit goes back to the default weights. Both are unset,
    // so an I/O weight set while io was delegated never stays behind.
    return setWeights(cgroup, std::numeric_limits<uint64_t>::max(), true);
}

}  // namespace yipp
