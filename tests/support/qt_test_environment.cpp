// One QApplication for the whole app test program, made before the first test and gone after
// the last. Tests that need widgets, fonts or pixmaps rely on it; none should make their own.
#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "app/desktop/session/resource_init.hpp"

namespace yipp {
namespace {

class QtTestEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Widgets render offscreen unless the caller chose a platform, so no display is needed.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (QCoreApplication::instance() == nullptr) {
            application_ = std::make_unique<QApplication>(argc_, argv_);
        }
        initResources();
    }

    void TearDown() override { application_.reset(); }

private:
    // QApplication keeps references to these for its whole life.
    char name_[16] = "yipp_app_tests";
    char* argv_[2] = {name_, nullptr};
    int argc_ = 1;
    std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] ::testing::Environment* const qtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

}  // namespace
}  // namespace yipp
