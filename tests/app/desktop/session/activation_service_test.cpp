/*
 * Runs the activation service on a private bus and on a bus that can't be reached. One service
 * claims the name, then a second connection calls it through the bus, which raises its activated
 * signal. The order matters: activateRunning returns false until registerOnBus has succeeded.
 */
#include "app/desktop/session/activation_service.hpp"

#include <gtest/gtest.h>

#include "tests/support/private_bus.hpp"

namespace yipp {
namespace {

TEST(ActivationService, ASecondStartReachesTheRunningDogOverTheBus) {
    testing::PrivateBus bus;
    if (!bus.isRunning()) GTEST_SKIP() << "dbus-daemon is not installed";
    ActivationService running(bus.connect(QStringLiteral("running")));
    int activations = 0;
    QObject::connect(&running, &ActivationService::activated, [&] { ++activations; });

    const QDBusConnection second = bus.connect(QStringLiteral("second"));
    EXPECT_FALSE(ActivationService::activateRunning(second)) << "no one owns the name yet";
    ASSERT_TRUE(running.registerOnBus());
    EXPECT_TRUE(ActivationService::activateRunning(second));
    EXPECT_EQ(activations, 1);

    // The name is one dog's: another cannot take it while the first holds it.
    ActivationService other(bus.connect(QStringLiteral("other")));
    EXPECT_FALSE(other.registerOnBus());
    // The refused service must not disturb the owner. The call still reaches the first one, so its
    // count goes from 1 to 2.
    EXPECT_TRUE(ActivationService::activateRunning(second));
    EXPECT_EQ(activations, 2);
}

TEST(ActivationService, WithoutABusNothingIsRegisteredOrReached) {
    const QDBusConnection none = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("nowhere"));
    ActivationService service(none);
    EXPECT_FALSE(service.registerOnBus());
    EXPECT_FALSE(ActivationService::activateRunning(none));
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

}  // namespace
}  // namespace yipp
