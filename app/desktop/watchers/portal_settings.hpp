#pragma once

#include <QDBusVariant>
#include <QString>
#include <QVariant>

namespace yipp::PortalSettings {

// The desktop's settings portal, which tells desktop preferences and signals their changes.
inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString interface = QStringLiteral("org.freedesktop.portal.Settings");

// Read answers a variant holding the value, itself sometimes in a variant once more.
inline QVariant unwrapped(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

}  // namespace yipp::PortalSettings
