#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <memory>
#include <optional>

#include "core/pausing/pause_system.hpp"

namespace yipp {

// Freezes, thaws and weighs the user's app units through the systemd user manager on the
// session bus (FreezeUnit and ThawUnit from systemd 246 on, SetUnitProperties), so the
// manager's own idea of each unit stays right. Its calls wait for the manager, so they run on
// the pause worker's thread, never on the GUI thread; a manager that does not answer in time is
// a failure, never a hang. The I/O weight goes with the CPU weight only where the io
// controller is delegated to the manager (`io`; none: never).
class UserManagerUnits : public UnitFreezer, public UnitWeigher {
public:
    static constexpr int defaultTimeoutMs = 5000;

    UserManagerUnits(QDBusConnection bus, uint32_t uid, std::shared_ptr<IoDelegation> io = nullptr,
                     int timeoutMs = defaultTimeoutMs);

    bool canFreeze(const std::string& cgroup) override;
    std::optional<std::string> freeze(const std::string& cgroup) override;
    std::optional<std::string> thaw(const std::string& cgroup) override;
    bool isFrozen(const std::string& cgroup) override;

    bool canWeigh(const std::string& cgroup) override;
    std::optional<std::string> setLowest(const std::string& cgroup) override;
    std::optional<std::string> restore(const std::string& cgroup) override;

    // "app-gnome-firefox-7.scope" of a unit's cgroup path.
    static QString unitName(const std::string& cgroup);
    // The major version at the start of the manager's "Version" ("252.36-1~deb12u1" → 252).
    static std::optional<int> majorVersion(const QString& version);

private:
    QDBusMessage call(const QString& method, const QVariantList& arguments) const;
    std::optional<std::string> failureOf(const QDBusMessage& reply) const;
    bool managerAnswers();
    std::optional<std::string> setWeights(const std::string& cgroup, uint64_t weight, bool io);

    QDBusConnection bus_;
    uint32_t uid_;
    std::shared_ptr<IoDelegation> io_;
    int timeoutMs_;
    std::optional<int> version_;  // asked once; 0 when the manager did not answer
};

}  // namespace yipp
