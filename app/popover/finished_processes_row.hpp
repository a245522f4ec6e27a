#pragma once

#include <QWidget>
#include <string>

#include "core/sampling/entity.hpp"

class QLabel;

namespace yipp {

class TabularNumberLabel;

// The last line of an opened row: the CPU that went to processes which ended (or started and
// ended) since the last look, so that the process lines add up to the row's figure.
class FinishedProcessesRow : public QWidget {
public:
    static constexpr const char* title = "Finished processes";

    explicit FinishedProcessesRow(QWidget* parent = nullptr);

    // Whether an entity has such CPU worth a line: at least what shows as 1 %.
    static bool shows(const Entity& entity);
    // "12%".
    static std::string valueText(const Entity& entity);

    void present(const Entity& entity);
    QString name() const;
    QString valueText() const;

private:
    QLabel* name_;
    TabularNumberLabel* value_;
    QString valueText_;
};

}  // namespace yipp
