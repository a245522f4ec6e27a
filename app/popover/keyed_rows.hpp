#pragma once

#include <QBoxLayout>
#include <QWidget>
#include <cstddef>
#include <unordered_map>

namespace yipp {

// Rows of a layout kept by key from one redraw to the next, so that a row whose key stays keeps
// its widget (and with it an open question or a hovered button). Each redraw places the rows it
// wants in order, then lets the rest go.
template <typename Key, typename Row>
class KeyedRows {
public:
    explicit KeyedRows(QBoxLayout& layout) : layout_(layout) {}

    // The row for `key`, made by `make` when there is none yet, at `index` in the layout.
    template <typename Make>
    Row* place(const Key& key, std::size_t index, Make make) {
        Row* row = nullptr;
        if (const auto found = rows_.find(key); found != rows_.end()) {
            row = found->second;
            rows_.erase(found);
        } else {
            row = make();
        }
        if (layout_.indexOf(row) != static_cast<int>(index)) {
            layout_.removeWidget(row);
            layout_.insertWidget(static_cast<int>(index), row);
        }
        placed_.emplace(key, row);
        return row;
    }

    // Ends a redraw: rows not placed in it leave quietly. Later, because a menu of that very row
    // may still be open.
    void dropUnplaced() {
        for (const auto& [key, row] : rows_) {
            layout_.removeWidget(row);
            row->hide();
            row->deleteLater();
        }
        rows_ = std::move(placed_);
        placed_.clear();
    }

    Row* find(const Key& key) const {
        const auto found = rows_.find(key);
        return found == rows_.end() ? nullptr : found->second;
    }
    bool empty() const { return rows_.empty(); }

private:
    QBoxLayout& layout_;
    std::unordered_map<Key, Row*> rows_;
    std::unordered_map<Key, Row*> placed_;  // during a redraw
};

}  // namespace yipp
