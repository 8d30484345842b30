// SPDX-License-Identifier: MIT
#include "Dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>

namespace treskel::gui {

void WidgetDialogs::ShowMessage(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, QApplication::applicationDisplayName(), text);
}

void WidgetDialogs::ShowError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

namespace {

// Runs a file dialog wide enough for the columns of its detail view (name, size, type, date),
// which the toolkit's own size cuts off. preset names a folder, or a file to offer in its folder.
QString RunFileDialog(QWidget* parent, const QString& title, const QString& filter,
                      const QString& preset, QFileDialog::AcceptMode mode) {
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    // The dialog does not ask before replacing a file: replacing is what Save means here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    const QFileInfo offered(preset);
    if (!preset.isEmpty()) {
        if (offered.isDir()) {
            dialog.setDirectory(preset);
        } else {
            dialog.setDirectory(offered.absolutePath());
            dialog.selectFile(offered.fileName());
        }
    }
    dialog.resize(dialog.sizeHint().expandedTo(QSize(820, 480)));
    // The name takes what the size, type and date leave.
    for (auto* view : dialog.findChildren<QTreeView*>()) {
        view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
        view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    }
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

} // namespace

QString WidgetDialogs::OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& preset) {
    return RunFileDialog(parent, title, filter, preset, QFileDialog::AcceptOpen);
}

QString WidgetDialogs::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                    const QString& preset) {
    return RunFileDialog(parent, title, filter, preset, QFileDialog::AcceptSave);
}

Dialogs::Choice WidgetDialogs::AskToSaveChanges(QWidget* parent, const QString& text) {
    auto answer = QMessageBox::question(
        parent, QApplication::applicationDisplayName(), text,
        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
    if (answer == QMessageBox::Save)
        return Choice::Save;
    return answer == QMessageBox::Discard ? Choice::Discard : Choice::Cancel;
}

std::optional<QString> WidgetDialogs::AskForText(QWidget* parent, const QString& title,
                                                 const QString& label, const QString& preset) {
    bool accepted = false;
    QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, preset, &accepted);
    if (!accepted)
        return std::nullopt;
    return text;
}

} // namespace treskel::gui
