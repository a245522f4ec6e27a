/*
 * Runs UserManagerUnits against a fake systemd user manager on a private bus. The fake writes each
 * method call into a list and keeps the unit's freezer state in a second object, which the code
 * under test reads back as a property. Calls block their caller, so each goes through offThread
 * while the test's own thread turns the event loop and answers. The tests then compare the results
 * and the recorded calls.
 */
#include "app/desktop/pausing/user_manager_units.hpp"

#include <gtest/gtest.h>

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QStringList>
#include <future>

#include "tests/fakes/fake_io_delegation.hpp"
#include "tests/support/event_loop.hpp"
#include "tests/support/private_bus.hpp"

namespace yipp::testing {

// One (name, value) pair of SetUnitProperties' "a(sv)", as the manager reads it.
struct UnitPropertyRead {
    QString name;
    QDBusVariant value;
};

// Qt needs a writing operator beside the reading one before it can register the type, although the
// fake manager only reads pairs.
inline QDBusArgument& operator<<(QDBusArgument& argument, const UnitPropertyRead& property) {
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

// The members must be read in the order of the signature, first the string and then the variant.
inline const QDBusArgument& operator>>(const QDBusArgument& argument, UnitPropertyRead& property) {
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

}  // namespace yipp::testing

// The macro specialises a template of Qt's, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(yipp::testing::UnitPropertyRead)

namespace yipp {
namespace {

using testing::UnitPropertyRead;

constexpr uint32_t me = 1000;
const std::string unit =
    "/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-builder-7.scope";
const QString unitName = QStringLiteral("app-gnome-builder-7.scope");
// An object path cannot hold every character of a unit name, so "-" is written as _2d and "." as
// _2e, their hex codes.
const QString unitPath =
    QStringLiteral("/org/freedesktop/systemd1/unit/app_2dgnome_2dbuilder_2d7_2escope");

// One unit's object, as far as the freezer asks it.
class FakeUnit : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Unit")
    Q_PROPERTY(QString FreezerState READ freezerState)

public:
    // Written by the manager's FreezeUnit and ThawUnit, and read over the bus as FreezerState.
    QString state = QStringLiteral("running");
    QString freezerState() const { return state; }
};

// The systemd user manager: its version, FreezeUnit, ThawUnit, GetUnit and SetUnitProperties.
// Every call is written down as "FreezeUnit app-…scope" and the like.
class FakeUserManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.systemd1.Manager")
    Q_PROPERTY(QString Version READ version)

public:
    // The unit is borrowed and must outlive the manager.
    explicit FakeUserManager(FakeUnit* unitObject) : unit_(unitObject) {}

    QString versionText = QStringLiteral("252.36-1~deb12u1");
    // Holds method calls in the order they came. Reading Version or FreezerState is a property
    // read and leaves no entry.
    QStringList calls;
    bool refuseFreeze = false;
    bool neverAnswer = false;  // as a manager that hangs

    QString version() const { return versionText; }

public slots:
    // Qt fills in the trailing message itself; it is no argument of the D-Bus method. It lets the
    // slot decide about the reply.
    void FreezeUnit(const QString& name, const QDBusMessage& message) {
        calls << QStringLiteral("FreezeUnit ") + name;
        if (neverAnswer) {
            // Marking the reply as delayed stops Qt from sending one when the slot returns. None
            // follows, so the caller is left waiting.
            message.setDelayedReply(true);
            return;
        }
        if (refuseFreeze) {
            // The automatic reply is held back here too, because the error sent by hand has to be
            // the only answer.
            message.setDelayedReply(true);
            connection().send(
                message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.NotSupported"),
                                         QStringLiteral("Unit does not support freeze")));
            return;
        }
        unit_->state = QStringLiteral("frozen");
    }
    void ThawUnit(const QString& name) {
        calls << QStringLiteral("ThawUnit ") + name;
        unit_->state = QStringLiteral("running");
    }
    // Whatever the name, the answer is the path of the one unit there is.
    QDBusObjectPath GetUnit(const QString& name) {
        calls << QStringLiteral("GetUnit ") + name;
        return QDBusObjectPath(unitPath);
    }
    // Flattens the pairs into one line that a test can compare, such as "SetUnitProperties
    // app-gnome-builder-7.scope runtime CPUWeight=1". Values are read as unsigned 64-bit numbers,
    // since the largest of them, 18446744073709551615, does not fit a signed one.
    void SetUnitProperties(const QString& name, bool runtime,
                           const QList<yipp::testing::UnitPropertyRead>& properties) {
        QStringList written;
        for (const UnitPropertyRead& property : properties) {
            written << property.name + QLatin1Char('=') +
                           QString::number(property.value.variant().toULongLong());
        }
        calls << QStringLiteral("SetUnitProperties %1 %2 %3")
                     .arg(name, runtime ? QStringLiteral("runtime") : QStringLiteral("saved"),
                          written.join(QLatin1Char(' ')));
    }

    // Needs setConnection first, as the optional is empty until then. A refused freeze sends its
    // error through it.
    QDBusConnection connection() const { return *connection_; }
    void setConnection(QDBusConnection bus) { connection_ = std::move(bus); }

private:
    FakeUnit* unit_;
    std::optional<QDBusConnection> connection_;
};

// A private bus serving the fake manager and its one unit. The freezer's calls block, as they
// do on the pause worker's thread, so they run on a thread of their own while this one serves.
class UserManagerUnitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both the pair and its list must be known to Qt D-Bus before a call arrives, or
        // SetUnitProperties could not be matched to its slot.
        qDBusRegisterMetaType<UnitPropertyRead>();
        qDBusRegisterMetaType<QList<UnitPropertyRead>>();
        ASSERT_TRUE(bus.isRunning());
        served = bus.serve(QStringLiteral("org.freedesktop.systemd1"),
                           QStringLiteral("/org/freedesktop/systemd1"), &manager,
                           QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        ASSERT_TRUE(served);
        // Registered on the connection that serves the manager, so the unit is found under the
        // same service name.
        ASSERT_TRUE(
            served->registerObject(unitPath, &unitObject, QDBusConnection::ExportAllProperties));
        manager.setConnection(*served);
    }

    template <typename Work>
    auto offThread(Work work) {
        // The launch policy matters: a deferred task would run inside get() on this thread, and
        // the blocking call would wait for a server that cannot answer.
        auto result = std::async(std::launch::async, work);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function that returns
        // nothing.
        EXPECT_TRUE(testing::spinUntil(
            [&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
        return result.get();
    }

    testing::PrivateBus bus;
    FakeUnit unitObject;
    // Takes the address of unitObject, which is declared above it and so is built earlier and
    // destroyed later.
    FakeUserManager manager{&unitObject};
    std::optional<QDBusConnection> served;
};

TEST_F(UserManagerUnitsTest, FreezesAndThawsTheUnitByName) {
    UserManagerUnits units(bus.connect(QStringLiteral("pauser")), me);
    EXPECT_TRUE(offThread([&] { return units.canFreeze(unit); }));
    EXPECT_EQ(offThread([&] { return units.freeze(unit); }), std::nullopt);
    EXPECT_TRUE(offThread([&] { return units.isFrozen(unit); }));
    EXPECT_EQ(offThread([&] { return units.thaw(unit); }), std::nullopt);
    EXPECT_FALSE(offThread([&] { return units.isFrozen(unit); }));
    // Each isFrozen shows up as a GetUnit, which finds the object whose state is read. canFreeze
    // came first and left no entry.
    EXPECT_EQ(manager.calls, (QStringList{"FreezeUnit " + unitName, "GetUnit " + unitName,
                                          "ThawUnit " + unitName, "GetUnit " + unitName}));
}

// The I/O weight is set only where the manager can apply it; undoing unsets both.
TEST_F(UserManagerUnitsTest, SetsTheLowestWeightsForThisRunOnlyAndUnsetsThem) {
    struct Case {
        const char* name;
        std::shared_ptr<testing::FakeIoDelegation> io;
        QString lowest;
    };
    const Case cases[] = {
        {"io delegated", std::make_shared<testing::FakeIoDelegation>(true),
         QStringLiteral("CPUWeight=1 IOWeight=1")},
        {"io not delegated", std::make_shared<testing::FakeIoDelegation>(false),
         QStringLiteral("CPUWeight=1")},
        {"nobody to ask", nullptr, QStringLiteral("CPUWeight=1")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager is shared by all cases, so the calls of the case before have to go.
        manager.calls.clear();
        UserManagerUnits units(bus.connect(QStringLiteral("pauser")), me, c.io);
        EXPECT_TRUE(offThread([&] { return units.canWeigh(unit); }));
        EXPECT_EQ(offThread([&] { return units.setLowest(unit); }), std::nullopt);
        EXPECT_EQ(offThread([&] { return units.restore(unit); }), std::nullopt);
        EXPECT_EQ(manager.calls,
                  (QStringList{"SetUnitProperties " + unitName + " runtime " + c.lowest,
                               "SetUnitProperties " + unitName +
                                   " runtime CPUWeight=18446744073709551615 "
                                   "IOWeight=18446744073709551615"}));
    }
}

TEST_F(UserManagerUnitsTest, ARefusalIsAFailureWithTheManagersWords) {
    manager.refuseFreeze = true;
    UserManagerUnits units(bus.connect(QStringLiteral("pauser")), me);
    const auto failure = offThread([&] { return units.freeze(unit); });
    ASSERT_TRUE(failure);
    // The message of the D-Bus error has to survive into the failure text.
    EXPECT_NE(failure->find("does not support freeze"), std::string::npos);
}

// Two separate reasons to say no: 245 is too old even for a good unit, and with 252 a service in
// session.slice is still turned down. The empty call list shows that canFreeze settles both
// without calling a method of the manager.
TEST_F(UserManagerUnitsTest, OffersNothingForOldManagersAndStrangeUnits) {
    manager.versionText = QStringLiteral("245.4");
    UserManagerUnits old(bus.connect(QStringLiteral("old")), me);
    EXPECT_FALSE(offThread([&] { return old.canFreeze(unit); }));
    manager.versionText = QStringLiteral("252");
    UserManagerUnits units(bus.connect(QStringLiteral("pauser")), me);
    EXPECT_FALSE(offThread([&] {
        return units.canFreeze(
            "/user.slice/user-1000.slice/user@1000.service/session.slice/"
            "pipewire.service");
    }));
    EXPECT_TRUE(manager.calls.isEmpty());
}

TEST_F(UserManagerUnitsTest, AManagerThatDoesNotAnswerIsAFailureNotAHang) {
    manager.neverAnswer = true;
    UserManagerUnits units(bus.connect(QStringLiteral("pauser")), me, nullptr, 200);
    // The reply never comes, so a result at all means that the call gave up by itself. The test
    // asks only for some failure, not for its words.
    EXPECT_TRUE(offThread([&] { return units.freeze(unit); }));
}

TEST(UserManagerUnits, ReadsTheMajorVersion) {
    // The number is read from the start of the text up to the first character that is no digit, so
    // a leading letter as in v252 leaves nothing to read.
    EXPECT_EQ(UserManagerUnits::majorVersion(QStringLiteral("252.36-1~deb12u1")), 252);
    EXPECT_EQ(UserManagerUnits::majorVersion(QStringLiteral("246")), 246);
    EXPECT_EQ(UserManagerUnits::majorVersion(QStringLiteral("v252")), std::nullopt);
    EXPECT_EQ(UserManagerUnits::unitName(unit), unitName);
}

}  // namespace
}  // namespace yipp

#include "user_manager_units_test.moc"
