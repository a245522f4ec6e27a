#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLineEdit;
class QLabel;
class QLocale;

namespace yipp {

// A number as the field shows it, and where a committed number goes.
struct LimitBinding {
    std::function<double()> read;
    std::function<void(double)> write;
};

// One editable limit: a right-aligned number field in the widget's locale with at most one
// fraction digit, then its unit. The row's title is for the form that holds the field.
class LimitField : public QWidget {
    Q_OBJECT

public:
    LimitField(QString title, QString spoken, QString unit, LimitBinding value,
               QWidget* parent = nullptr);

    const QString& title() const { return title_; }
    QLineEdit* editor() const { return editor_; }
    // Shows the bound value again, dropping any uncommitted typing.
    void refresh();

    // `value` with 0 or 1 fraction digits in `locale`.
    static QString shown(double value, const QLocale& locale);

protected:
    void changeEvent(QEvent* event) override;

private:
    void commit();

    QString title_;
    LimitBinding value_;
    QLineEdit* editor_;
    QLabel* unit_;
};

}  // namespace yipp
