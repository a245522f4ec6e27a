// The panel under the dog: where it opens, how big it is, and how it closes.
#include "app/popover/popover_controller.hpp"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWindow>

#include "tests/app/popover/popover_rig.hpp"

namespace yipp {
namespace {

using testing::app;
using testing::appWithMembers;
using testing::PopoverRig;

const PopoverController::ScreenList laptop{{{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)}},
                                           0};
const QRect dog(990, 6, 20, 20);

class PopoverControllerTest : public ::testing::Test {
protected:
    PopoverRig popover;
    // The controller's lambda reads this member at each call, so a test can move or reset the
    // anchor after SetUp and the next opening uses the new value.
    std::optional<QRect> anchor = dog;
    std::vector<double> budgets;
    int dismissals = 0;
    // Declared after the rig so that it is destroyed first: the controller works with the rig's
    // Alt key watcher and clock.
    std::unique_ptr<PopoverController> controller;

    void SetUp() override {
        popover.start({app("hog", 150), appWithMembers("pair", {3, 2})},
                      MachineState::calm(2, testing::eightGiB));
        make(PopoverView::factory(
            *popover.rig.coordination, popover.altKey, [] {}, popover.environment()));
    }

    // Tests may call this again to swap in other content. The new controller replaces the one from
    // SetUp, while `budgets` and `dismissals` carry on from their present values.
    void make(PopoverView::Factory factory) {
        controller = std::make_unique<PopoverController>([this] { return anchor; }, popover.altKey,
                                                         [this, factory](double budget) {
                                                             // One entry is added each time content is built, so
                                                             // the size of `budgets` also counts the builds.
                                                             budgets.push_back(budget);
                                                             return factory(budget);
                                                         },
                                                         popover.rig.clock);
        controller->setScreenProvider([] { return laptop; });
        QObject::connect(controller.get(), &PopoverController::userDismissed,
                         [this] { ++dismissals; });
    }

    // Valid only while the open content is a PopoverView; a test whose factory returns a plain
    // widget has to use content() directly.
    PopoverView& view() const { return *dynamic_cast<PopoverView*>(controller->content()); }

    // The key goes straight to the panel, so the test needs no keyboard focus and can also send
    // Escape to a closed panel.
    void pressEscape() {
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(&controller->panel(), &escape);
    }
};

TEST_F(PopoverControllerTest, OpensUnderTheDogSizedToItsContent) {
    controller->show();
    ASSERT_TRUE(controller->isVisible());
    // The available area runs from 32 to 1080. The card starts 4 below its top, at 36, and must
    // stay 8 above its bottom, at 1072, which leaves 1036.
    EXPECT_EQ(budgets, (std::vector<double>{520})) << "1036 available: the budget's maximum";
    const QSize content = controller->content()->size();
    EXPECT_EQ(content.width(), 380);
    EXPECT_EQ(controller->panel().cardGeometry(), QRect(660, 36, 380, content.height()));
    EXPECT_EQ(controller->content()->pos(), QPoint(0, 0));
    EXPECT_TRUE(popover.altKey.isRunning());
}

TEST_F(PopoverControllerTest, WithoutAnAnchorItOpensAtTheTopRightOfThePrimaryScreen) {
    anchor.reset();
    controller->show();
    // The card's right edge stays 12 from the screen's, so its left is 1920 - 12 - 380 = 1528.
    EXPECT_EQ(controller->panel().cardGeometry().topLeft(), QPoint(1920 - 12 - 380, 36));
}

TEST_F(PopoverControllerTest, TheTargetIsTheScreenUnderTheDog) {
    const PopoverController::ScreenList two{
        {{QRect(0, 0, 1920, 1080), QRect(0, 32, 1920, 1048)},
         {QRect(1920, 0, 1280, 1024), QRect(1920, 28, 1280, 996)}},
        0};
    controller->setScreenProvider([&two] { return two; });
    // The second screen spans 1920 to 3199, so x = 3000 lies on it. The primary is still the
    // first, which shows that the anchor decides and not the primary index.
    anchor = QRect(3000, 2, 20, 24);
    ASSERT_TRUE(controller->targetScreen());
    EXPECT_EQ(controller->targetScreen()->screen.frame, QRect(1920, 0, 1280, 1024));
    controller->show();
    EXPECT_TRUE(two.screens[1].available.contains(controller->panel().cardGeometry()));
}

TEST_F(PopoverControllerTest, WithoutScreensNothingOpens) {
    controller->setScreenProvider([] { return PopoverController::ScreenList{}; });
    controller->show();
    EXPECT_FALSE(controller->isVisible());
    // With no screen the controller gives up before it calls the factory, so no content is built.
    EXPECT_TRUE(budgets.empty());
}

TEST_F(PopoverControllerTest, ContentTallerThanTheScreenIsCutAtTheBottom) {
    // This factory ignores its budget to force the overflow. The widget has no parent, as the
    // controller takes charge of what a factory returns.
    make([](double) {
        auto* tall = new QWidget;
        tall->setFixedSize(380, 3000);
        return tall;
    });
    controller->show();
    // The card stops at 1072 and is 1036 high, but the content keeps its full 3000: the panel
    // clips it and doesn't squeeze it.
    EXPECT_EQ(controller->panel().cardGeometry(), QRect(660, 36, 380, 1072 - 36));
    EXPECT_EQ(controller->content()->geometry(), QRect(0, 0, 380, 3000))
        << "its top stays at the top";
}

TEST_F(PopoverControllerTest, FollowsTheContentAsItGrows) {
    controller->show();
    const int before = controller->panel().cardGeometry().height();
    // "pair" has two processes, so opening its row adds lines. The panel must then grow downwards
    // with its top fixed at 36.
    view().row(EntityKey::app("pair"))->expandButton().click();
    PopoverRig::settle();
    EXPECT_GT(controller->panel().cardGeometry().height(), before);
    EXPECT_EQ(controller->panel().cardGeometry().height(), controller->content()->height());
    EXPECT_EQ(controller->panel().cardGeometry().top(), 36);
}

TEST_F(PopoverControllerTest, EscapeIsADismissalACloseByCommandIsNot) {
    controller->show();
    pressEscape();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
    EXPECT_FALSE(popover.altKey.isRunning());

    controller->show();
    controller->close();
    // A repeated close() must be harmless and, like the first, must not count as a dismissal.
    controller->close();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
    pressEscape();
    EXPECT_EQ(dismissals, 1) << "Escape on a closed panel does nothing";
}

TEST_F(PopoverControllerTest, AClickOutsideIsADismissalAndTheSameClickOnTheDogDoesNotReopen) {
    int shows = 0;
    controller->show();
    // What Qt does with a press outside a pop-up.
    controller->panel().close();
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
    EXPECT_TRUE(controller->wasJustDismissedByClick());

    // Still within the grace period, so toggle() swallows the click and doesn't run the callback.
    // Without this, the press that closed the panel would open it again at once.
    controller->toggle([&shows] { ++shows; });
    EXPECT_FALSE(controller->isVisible()) << "the press on the dog that closed it";
    popover.rig.clock.advance(PopoverController::clickDismissGrace + 0.01);
    controller->toggle([&shows] { ++shows; });
    EXPECT_TRUE(controller->isVisible());
    // The callback ran for the opening alone, not for the click that was swallowed.
    EXPECT_EQ(shows, 1);

    controller->toggle([&shows] { ++shows; });
    EXPECT_FALSE(controller->isVisible()) << "a second click on the dog closes it";
    // Closing through toggle() counts as the user's dismissal, unlike close(), but it starts no
    // grace period.
    EXPECT_EQ(dismissals, 2);
    EXPECT_FALSE(controller->wasJustDismissedByClick()) << "that close was not Qt's";
}

TEST_F(PopoverControllerTest, ARealPressOutsideClosesIt) {
    controller->show();
    // A widget has a window handle only once its native window exists, which showing the panel
    // brings about.
    QWindow* window = controller->panel().windowHandle();
    ASSERT_NE(window, nullptr);
    // Negative coordinates are relative to the panel's window, so the press lands above and to the
    // left of it.
    const QPointF outside(-50, -20);
    QMouseEvent press(QEvent::MouseButtonPress, outside, window->mapToGlobal(outside),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // Sent to the QWindow rather than the widget, because Qt handles presses outside a pop-up at
    // window level.
    QCoreApplication::sendEvent(window, &press);
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(dismissals, 1);
}

TEST_F(PopoverControllerTest, EveryOpeningStartsAfreshAndTheOldContentGoesLater) {
    controller->show();
    // QPointer turns null when the widget is deleted, so the test can see the moment of deletion
    // without touching freed memory.
    QPointer<QWidget> first = controller->content();
    view().pressLink();
    controller->close();
    EXPECT_FALSE(first.isNull()) << "not while close() runs";
    // Deferred deletions are delivered by hand here, since no event loop is running to do it.
    // Content thus outlives a close() called from one of its own handlers.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    controller->show();
    EXPECT_NE(controller->content(), nullptr);
    EXPECT_EQ(budgets.size(), 2u);
}

TEST_F(PopoverControllerTest, AltIsWatchedOnlyWhileOpen) {
    popover.altHeld = true;
    controller->show();
    EXPECT_FALSE(popover.altKey.isAltDown()) << "the first reading comes a tenth later";
    popover.rig.clock.advance(0.1);
    EXPECT_TRUE(popover.altKey.isAltDown());
    controller->close();
    // The key is still held, so false here shows that closing resets the reading. The next opening
    // also starts from false until its own first reading.
    EXPECT_FALSE(popover.altKey.isAltDown());
    controller->show();
    EXPECT_FALSE(popover.altKey.isAltDown());
}

TEST(PopoverPanel, RoundsItsCornersWithOrWithoutACompositor) {
    const QRect card(100, 100, 380, 300);
    PopoverPanel composited(true);
    composited.setCardGeometry(card);
    // The window is 12 larger than the card on each side, 404 by 324, and the card sits at (12,
    // 12) inside it.
    EXPECT_EQ(composited.geometry(), card.adjusted(-12, -12, 12, 12)) << "room for the shadow";
    EXPECT_EQ(composited.card().geometry(), QRect(12, 12, 380, 300));
    // With a compositor, transparent pixels make the round corners, so no mask is needed.
    EXPECT_TRUE(composited.mask().isEmpty());
    const QImage picture = composited.grab().toImage();
    EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << "beyond the shadow the desktop shows";
    EXPECT_LT(picture.pixelColor(12, 12).alpha(), 60) << "the card's corner is round";
    EXPECT_GT(picture.pixelColor(12 + 190, 12 + 150).alpha(), 200);
    // This point is 4 below the card's bottom edge and within the 12 left for the shadow.
    EXPECT_GT(picture.pixelColor(12 + 190, 12 + 300 + 4).alpha(), 0) << "a shadow under the card";

    PopoverPanel plain(false);
    plain.setCardGeometry(card);
    // Without a compositor there is no room for a shadow: the window is exactly the card, and the
    // mask cuts its corners.
    EXPECT_EQ(plain.geometry(), card);
    EXPECT_FALSE(plain.mask().contains(QPoint(0, 0))) << "the window itself is cut round";
    EXPECT_TRUE(plain.mask().contains(QPoint(190, 150)));
}

}  // namespace
}  // namespace yipp
