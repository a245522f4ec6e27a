/*
 * Shows a question without blocking and reports the answer later through a callback, with true
 * only for the destructive button.
 */
#include "app/settings/confirmation_box.hpp"

#include <QMessageBox>
#include <QPushButton>

#include "app/settings/settings_style.hpp"

namespace yipp {

void showConfirmationBox(QWidget* parent, const Confirmation& question,
                         const std::function<void(bool)>& answer) {
    auto* box = new QMessageBox(parent);
    // open() returns at once, so the box must outlive this function and delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(question.title);
    box->setText(question.title);
    box->setInformativeText(question.message);
    QPushButton* action = box->addButton(question.destructiveAction, QMessageBox::DestructiveRole);
    action->setObjectName("destructiveAction");
    SettingsStyle::makeDestructive(action);
    box->setDefaultButton(box->addButton(QMessageBox::Cancel));
    // finished also fires when the box is closed with Escape, which counts as a no.
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, action, answer] { answer(box->clickedButton() == action); });
    box->open();
}

}  // namespace yipp
