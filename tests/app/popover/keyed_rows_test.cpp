/*
 * Redraws a keyed list of labels several times and checks which widgets survive. Each draw places
 * a row for every key by position and then drops the keys that were not placed, so the two steps
 * must come in that order.
 */
#include "app/popover/keyed_rows.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <string>
#include <vector>

namespace yipp {
namespace {

struct KeyedRowsRig {
    QWidget box;
    QVBoxLayout* layout = new QVBoxLayout(&box);
    KeyedRows<std::string, QLabel> rows{*layout};
    int made = 0;

    // One redraw: a row per key, in this order.
    void draw(const std::vector<std::string>& keys) {
        for (std::size_t index = 0; index < keys.size(); ++index) {
            // The maker runs only for a key without a row, so counting its calls tells reuse from
            // replacement.
            QLabel* row = rows.place(keys[index], index, [this] {
                ++made;
                return new QLabel(&box);
            });
            row->setText(QString::fromStdString(keys[index]));
        }
        rows.dropUnplaced();
    }

    // Reads the layout itself, so it also shows rows left behind by a draw.
    std::vector<std::string> order() const {
        std::vector<std::string> texts;
        for (int index = 0; index < layout->count(); ++index)
            texts.push_back(
                static_cast<QLabel*>(layout->itemAt(index)->widget())->text().toStdString());
        return texts;
    }
};

TEST(KeyedRows, KeepsEachKeysRowFollowsTheOrderAndLetsGoneRowsGoLater) {
    KeyedRowsRig rig;
    rig.draw({"a", "b", "c"});
    EXPECT_EQ(rig.made, 3);
    QLabel* a = rig.rows.find("a");
    const QPointer<QLabel> b = rig.rows.find("b");

    rig.draw({"c", "a", "d"});
    EXPECT_EQ(rig.made, 4) << "only the new key gets a new row";
    EXPECT_EQ(rig.rows.find("a"), a);
    EXPECT_EQ(rig.order(), (std::vector<std::string>{"c", "a", "d"}));
    EXPECT_EQ(rig.rows.find("b"), nullptr);
    ASSERT_FALSE(b.isNull()) << "a menu of the gone row may still be open";
    EXPECT_TRUE(b->isHidden());
    // Deferred deletions wait for the event loop, which this test does not run, so they are
    // delivered by hand.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());

    rig.draw({});
    EXPECT_TRUE(rig.rows.empty());
    EXPECT_EQ(rig.layout->count(), 0);
}

}  // namespace
}  // namespace yipp
