#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

#include "app/listing/row_status.hpp"
#include "app/widgets/elided_label.hpp"

namespace yipp {

// One line under a row telling what became of the user's last quit.
class StatusText : public ElidedLabel {
public:
    explicit StatusText(QWidget* parent = nullptr);

    void setStatus(const RowStatus& status);

    static QString textFor(const RowStatus& status);
    static QColor colorFor(const RowStatus& status, const QPalette& palette);
};

}  // namespace yipp
