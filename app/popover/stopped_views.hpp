#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace yipp {

class WrappingLabel;

// The line at the top of the list that says what the system stopped, until the user dismisses
// it with its button.
class StoppedNotice : public QWidget {
    Q_OBJECT

public:
    explicit StoppedNotice(QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const;
    QToolButton& dismissButton() const { return *dismiss_; }

signals:
    void dismissed();

private:
    WrappingLabel* label_ = nullptr;
    QToolButton* dismiss_ = nullptr;
};

// "Recently stopped": the day's kills under the list, newest first, each a name and its time
// (and size).
class StoppedSection : public QWidget {
public:
    using Row = std::pair<QString, QString>;  // name, detail

    explicit StoppedSection(QWidget* parent = nullptr);

    void present(const std::vector<Row>& rows);
    // "name  detail" per row, for tests and the accessibility tree.
    QStringList rowTexts() const;

private:
    QVBoxLayout* rowsLayout_ = nullptr;
    std::vector<Row> rows_;
};

}  // namespace yipp
