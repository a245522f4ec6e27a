#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace yipp::testing {

// A dbus-daemon of the test's own, standing in for the system bus.
class PrivateBus {
public:
    PrivateBus() {
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--session"), QStringLiteral("--nofork"),
                       QStringLiteral("--print-address=1")});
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
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// The signal a service sends when properties of the object at `path` change.
inline QDBusMessage propertiesChanged(const QString& path, const QString& interface,
                                      const QVariantMap& changed) {
    QDBusMessage message =
        QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                   QStringLiteral("PropertiesChanged"));
    message << interface << changed << QStringList{};
    return message;
}

}  // namespace yipp::testing
