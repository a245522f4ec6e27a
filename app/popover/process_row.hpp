#pragma once

#include <QWidget>

#include "app/popover/popover_environment.hpp"
#include "app/popover/quit_button.hpp"
#include "app/popover/row_model.hpp"
#include "app/popover/status_text.hpp"
#include "app/widgets/elided_label.hpp"
#include "app/widgets/tabular_number_label.hpp"
#include "core/actions/process_actions.hpp"

namespace yipp {

// One member process of an opened app row: its name, its use and its own quit button.
class ProcessRow : public QWidget {
public:
    // `commands` outlive the row (the view keeps them).
    ProcessRow(const RowCommands& commands, const PopoverEnvironment& environment,
               QWidget* parent = nullptr);

    // `status`: what became of the user's last action on this process.
    void present(const EntityKey& owner, const ProcessSample& sample, bool altDown,
                 const std::optional<RowStatus>& status);

    const ProcessSample& sample() const { return sample_; }
    QString name() const { return name_->text(); }
    QString valueText() const { return value_->text(); }
    QuitButton& quitButton() const { return *quit_; }
    // Null while there is nothing to report.
    const StatusText* status() const { return status_->isHidden() ? nullptr : status_; }

    // "87% · 412 MB".
    static std::string valueText(const ProcessSample& sample);

private:
    void quit();

    const RowCommands& commands_;
    const PopoverEnvironment& environment_;
    EntityKey owner_;
    ProcessSample sample_;
    bool altDown_ = false;

    ElidedLabel* name_;
    TabularNumberLabel* value_;
    QuitButton* quit_;
    StatusText* status_;
};

}  // namespace yipp
