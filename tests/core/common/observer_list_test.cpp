/*
 * Checks that an observer list can be changed from inside its own notification. Observers remove
 * themselves, add others, destroy another observer's owner or destroy the list itself while notify
 * runs, and the tests fix who is still called.
 */
#include "core/common/observer_list.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace yipp {
namespace {

// Something that listens for as long as it lives, as a window listens to the settings.
class Listener {
public:
    Listener(ObserverList<int>& list, std::vector<std::string>& heard, std::string name)
        : list_(list), heard_(heard), name_(std::move(name)) {
        token_ = list_.add([this](int value) { heard_.push_back(name_ + std::to_string(value)); });
    }
    ~Listener() { list_.remove(token_); }
    // The registered lambda holds this, so a copy would carry the same token and unregister the
    // original when it died.
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

private:
    ObserverList<int>& list_;
    std::vector<std::string>& heard_;
    std::string name_;
    ObserverList<int>::Token token_ = 0;
};

TEST(ObserverList, AnObserverDestroyedDuringANotificationIsNotCalled) {
    ObserverList<int> list;
    std::vector<std::string> heard;
    std::unique_ptr<Listener> later;
    // Registered first, so it runs before the listener it destroys, whose entry is then removed in
    // the middle of the pass.
    list.add([&](int) { later.reset(); });
    later = std::make_unique<Listener>(list, heard, "later");
    list.notify(1);
    EXPECT_TRUE(heard.empty()) << "its owner is gone; calling it would use a dangling pointer";
}

TEST(ObserverList, ObserversMayChangeTheListWhileTheyRun) {
    ObserverList<int> list;
    std::vector<std::string> heard;
    std::optional<ObserverList<int>::Token> self;
    self = list.add([&](int value) {
        heard.push_back("once" + std::to_string(value));
        list.remove(*self);
    });
    list.add([&](int value) {
        // An observer added during a pass waits for the next one, hence added2 and no added1.
        if (value == 1) list.add([&](int v) { heard.push_back("added" + std::to_string(v)); });
    });
    list.notify(1);
    list.notify(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"once1", "added2"}));
}

TEST(ObserverList, TheListMayGoWithItsOwnerDuringANotification) {
    auto list = std::make_unique<ObserverList<int>>();
    int calls = 0;
    list->add([&](int) {
        ++calls;
        // Frees the list while its own notify is still on the stack, so notify must not touch the
        // list's members afterwards.
        list.reset();
    });
    list->notify(1);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace yipp
