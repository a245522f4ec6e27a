// A stand-in desktop notification server for the desktop tests: it owns
// org.freedesktop.Notifications on the session bus and prints each notification as it comes
// ("notify <id> <summary> | <body> | <action keys>"). A test plays the user choosing an
// action by calling Invoke(id, action) at /Control, which the server answers with the
// standard ActionInvoked signal.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <cstdio>

class Server : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public slots:
    uint Notify(const QString&, uint replacesID, const QString&, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap&, int) {
        const uint id = replacesID != 0 ? replacesID : ++lastID_;
        QStringList keys;
        for (qsizetype index = 0; index < actions.size(); index += 2) keys << actions[index];
        std::printf("notify %u %s | %s | %s\n", id, summary.toUtf8().constData(),
                    body.toUtf8().constData(), keys.join(QLatin1Char(',')).toUtf8().constData());
        std::fflush(stdout);
        return id;
    }
    void CloseNotification(uint) {}
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("yipp tests");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("stand-in");
    }

signals:
    void ActionInvoked(uint id, const QString& action);
    void NotificationClosed(uint id, uint reason);

private:
    uint lastID_ = 0;
};

class Control : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "io.github.yippyippcpu.TestNotifications")

public:
    explicit Control(Server& server) : server_(server) {}

public slots:
    void Invoke(uint id, const QString& action) { emit server_.ActionInvoked(id, action); }

private:
    Server& server_;
};

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Server server;
    Control control(server);
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) ||
        !bus.registerObject(QStringLiteral("/Control"), &control,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        std::fprintf(stderr, "cannot own org.freedesktop.Notifications\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "notification_server.moc"
