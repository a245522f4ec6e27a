#pragma once

#include <vector>

#include "app/desktop/desktop_notifier.hpp"

namespace yipp::testing {

// Keeps every notification sent; a test chooses an action as the user would.
class FakeDesktopNotifier : public DesktopNotifier {
public:
    std::vector<DesktopNotification> sent;

    void notify(const DesktopNotification& notification) override { sent.push_back(notification); }

    void choose(const QString& tag, const QString& action) { emit actionInvoked(tag, action); }
};

}  // namespace yipp::testing
