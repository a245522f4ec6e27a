#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>
#include <QVariantMap>
#include <optional>

namespace yipp::testing {

// A dbus-daemon of the test's own, standing in for the system bus. Given a folder of service
// files, it activates services from there alone. Open to every user, it lets processes of
// other users connect, as the system bus does.
class PrivateBus {
public:
    enum class Users { own, any };

    explicit PrivateBus(const QString& servicesFolder = {}, Users users = Users::own) {
        QStringList arguments{QStringLiteral("--session")};
        if (!servicesFolder.isEmpty() || users == Users::any) {
            if (!config_.open()) return;
            config_.write(configWithServices(servicesFolder, users).toUtf8());
            config_.flush();
            arguments = {QStringLiteral("--config-file=") + config_.fileName()};
        }
        arguments << QStringLiteral("--nofork") << QStringLiteral("--print-address=1");
        daemon_.start(QStringLiteral("dbus-daemon"), arguments);
        if (!daemon_.waitForStarted(5000) || !daemon_.waitForReadyRead(5000)) return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus() {
        for (const QString& name : names_) QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished(5000);
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool isRunning() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }

    // A new connection to this bus under a name unique to the test.
    QDBusConnection connect(const QString& name) {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

    // A connection that serves `object` at `path` under the well-known name `service`, as the
    // daemon it stands in for would; none when the bus refused either.
    std::optional<QDBusConnection> serve(const QString& service, const QString& path,
                                         QObject* object,
                                         QDBusConnection::RegisterOptions options) {
        QDBusConnection connection = connect(QStringLiteral("serving ") + service);
        if (!connection.registerObject(path, object, options)) return std::nullopt;
        if (!connection.registerService(service)) return std::nullopt;
        return connection;
    }

private:
    static QString configWithServices(const QString& folder, Users users) {
        const QString services =
            folder.isEmpty()
                ? QString()
                : QStringLiteral("<servicedir>%1</servicedir>").arg(folder.toHtmlEscaped());
        const QString anyUser =
            users == Users::any ? QStringLiteral("<allow user=\"*\"/>") : QString();
        return QStringLiteral(
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                   "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen>"
                   "%1<policy context=\"default\">%2"
                   "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                   "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
            .arg(services, anyUser);
    }

    QTemporaryFile config_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// Returns once the bus daemon has handled everything `connection` sent before, its match rules
// included: Qt sends a signal connection's AddMatch without waiting for the answer, so a signal
// sent right after connect() could pass the bus before the rule that lets it through.
inline bool roundTrip(const QDBusConnection& connection) {
    const QDBusMessage ping = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    return connection.call(ping).type() == QDBusMessage::ReplyMessage;
}

// The signal a service sends when properties of the object at `path` change.
inline QDBusMessage propertiesChanged(const QString& path, const QString& interface,
                                      const QVariantMap& changed) {
    QDBusMessage message =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << interface << changed << QStringList{};
    return message;
}

// A service file in `folder` for the bus name `name`, whose start only creates `mark`: the
// mark tells that the bus was asked to start the service.
inline bool writeMarkingService(const QString& folder, const QString& name, const QString& mark) {
    QFile file(folder + QStringLiteral("/") + name + QStringLiteral(".service"));
    if (!file.open(QIODevice::WriteOnly)) return false;
    const QString text =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=/usr/bin/touch %2\n").arg(name, mark);
    return file.write(text.toUtf8()) > 0;
}

}  // namespace yipp::testing
