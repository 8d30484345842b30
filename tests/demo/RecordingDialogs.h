#pragma once

// A Dialogs that answers no one and records the texts of the boxes it was asked to show.

#include "Dialogs.h"

#include <QStringList>

class RecordingDialogs : public treskel::gui::Dialogs {
public:
    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    Choice AskToSaveChanges(QWidget*, const QString&) override { return Choice::Cancel; }

    void Reset() {
        messages.clear();
        errors.clear();
    }

    QStringList messages;
    QStringList errors;
};
