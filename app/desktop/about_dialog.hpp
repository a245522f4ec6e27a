#pragma once

#include <QDialog>

namespace yipp {

// The About window: the dog, the version, what the app does and who made it.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget* parent = nullptr);

    static QString versionText();      // "Version 0.1.0"
    static QString descriptionText();  // one line
    static QString creditsHtml();      // with links
};

}  // namespace yipp
