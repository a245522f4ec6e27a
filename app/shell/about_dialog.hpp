#pragma once

#include <QDialog>
#include <QUrl>

class QLabel;

namespace yipp {

// The About window: the dog, the version, what the app does and who made it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    // The one About window, made on the first call and raised on every later one.
    static AboutDialog& present();

    static QString versionText();      // "Version 0.1.0"
    static QString descriptionText();  // one line
    // With links, each after a small link mark in `ink`; the bark's line links to the bark
    // itself when it is installed.
    static QString creditsHtml(const QColor& ink, const QUrl& bark = {});

protected:
    bool event(QEvent* event) override;

private:
    void showIcon();

    QLabel* icon_;
};

}  // namespace yipp
