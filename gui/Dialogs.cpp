#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace treskel::gui {

void WidgetDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void WidgetDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

QString WidgetDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& preset) {
    return QFileDialog::getOpenFileName(parent, title, preset, filter);
}

QString WidgetDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& preset) {
    // The dialog does not ask before replacing a file: replacing is what Save means here.
    return QFileDialog::getSaveFileName(parent, title, preset, filter, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

Dialogs::Choice WidgetDialogs::AskToSaveChanges(QWidget* parent, const QString& text) {
    auto answer = QMessageBox::question(
        parent, QApplication::applicationDisplayName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return Choice::Save;
    return answer == QMessageBox::Discard ? Choice::Discard : Choice::Cancel;
}

} // namespace treskel::gui
