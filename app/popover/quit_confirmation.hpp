#pragma once

#include <QWidget>
#include <cstddef>
#include <optional>

class QLabel;
class QPushButton;

namespace yipp {

// The question a row asks before one press quits (or kills) several processes of a program:
// "Quit all 3 Firefox processes?" with Cancel and "Quit 3". Hidden while nothing is asked.
class QuitConfirmation : public QWidget {
    Q_OBJECT

public:
    explicit QuitConfirmation(QWidget* parent = nullptr);

    // Asks, or words the question again, about `count` processes of `name`; `force` kills.
    void ask(const QString& name, std::size_t count, bool force);
    void dismiss();
    // Whether the question asks to kill; none while nothing is asked.
    std::optional<bool> force() const { return force_; }

    const QLabel& question() const { return *question_; }
    QPushButton& confirmButton() const { return *confirm_; }
    QPushButton& cancelButton() const { return *cancel_; }

signals:
    // The user answered; the question is gone.
    void confirmed(bool force);
    void cancelled();

private:
    std::optional<bool> force_;
    QLabel* question_;
    QPushButton* cancel_;
    QPushButton* confirm_;
};

}  // namespace yipp
