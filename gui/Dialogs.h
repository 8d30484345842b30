// SPDX-License-Identifier: MIT
#pragma once

// The modal boxes and file dialogs the windows show, behind an interface so that tests can
// answer them instead of a user.

#include <QString>

#include <optional>

class QWidget;

namespace treskel::gui {

class Dialogs {
public:
    enum class Choice { Save, Discard, Cancel };

    virtual ~Dialogs() = default;

    // A modal box with the text and an OK button.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;
    // A modal box reporting an error.
    virtual void ShowError(QWidget* parent, const QString& text) = 0;
    // The chosen file name, or an empty text when the user cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& preset) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& preset) = 0;
    // Whether to save changes that would otherwise be lost.
    virtual Choice AskToSaveChanges(QWidget* parent, const QString& text) = 0;
    // A line of text the user types, offered preset; nullopt when the user cancelled.
    virtual std::optional<QString> AskForText(QWidget* parent, const QString& title,
                                              const QString& label, const QString& preset) = 0;
};

// The real thing: QMessageBox and QFileDialog.
class WidgetDialogs : public Dialogs {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    void ShowError(QWidget* parent, const QString& text) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& preset) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& preset) override;
    Choice AskToSaveChanges(QWidget* parent, const QString& text) override;
    std::optional<QString> AskForText(QWidget* parent, const QString& title, const QString& label,
                                      const QString& preset) override;
};

} // namespace treskel::gui
