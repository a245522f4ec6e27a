#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include "app/desktop/session/resource_paths.hpp"

namespace yipp {

// The running dog on the session bus, as the desktop expects an application to be there: it
// owns its well-known name and answers org.freedesktop.Application. A second start calls
// Activate, and the running dog opens its popover.
class ActivationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

public:
    static constexpr const char* serviceName = applicationId;
    static constexpr const char* objectPath = "/io/github/yippyippcpu/YippYippCPU";

    explicit ActivationService(QDBusConnection bus = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);
    ~ActivationService() override;

    // Exports the object and takes the name; false without a bus or when the name is taken.
    bool registerOnBus();

    // From a second start: asks the running dog to come forward; false when none answered.
    static bool activateRunning(QDBusConnection bus = QDBusConnection::sessionBus());

public slots:
    Q_SCRIPTABLE void Activate(const QVariantMap& platformData);
    Q_SCRIPTABLE void Open(const QStringList& uris, const QVariantMap& platformData);
    Q_SCRIPTABLE void ActivateAction(const QString& name, const QVariantList& parameter,
                                     const QVariantMap& platformData);

signals:
    void activated();

private:
    QDBusConnection bus_;
    bool registered_ = false;
};

}  // namespace yipp
