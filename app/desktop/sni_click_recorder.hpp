#pragma once

#include <QDBusVirtualObject>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <optional>

namespace yipp {

// Qt's StatusNotifierItem drops the position that a tray host sends with Activate(x, y) and
// ContextMenu(x, y), and on Wayland the pointer cannot be asked for it. This object takes the
// place of Qt's exported item on Qt's own connection: it remembers the position of each click
// and hands every call, property and signal on to Qt's item unchanged.
class SniClickRecorder : public QDBusVirtualObject {
    Q_OBJECT

public:
    using QDBusVirtualObject::QDBusVirtualObject;
    ~SniClickRecorder() override;

    // Steps in front of the item Qt exports for this process, when there is one (Qt exports it
    // when the tray icon is shown on a StatusNotifierItem host). False when there is none.
    bool install();
    bool isInstalled() const { return !connectionName_.isEmpty(); }

    // Where the host said the latest click happened; cleared by reading.
    std::optional<QPoint> takeClick();

    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

private slots:
    void relaySignal();
    void relayStatus(const QString& status);

private:
    bool takeOver(const QString& connectionName);
    void relayAll();
    void sendSignal(const QString& name, const QVariantList& arguments);
    bool answerProperties(const QDBusMessage& message, const QDBusConnection& connection);
    bool forwardCall(const QDBusMessage& message, const QDBusConnection& connection);

    QPointer<QObject> item_;  // Qt's adaptor for the StatusNotifierItem interface
    QString connectionName_;
    std::optional<QPoint> click_;
};

}  // namespace yipp
