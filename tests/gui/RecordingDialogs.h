// SPDX-License-Identifier: MIT
#pragma once

// A Dialogs for tests: records the boxes the windows show and what they ask, and answers file
// dialogs and questions from queues (an empty queue answers "cancel").

#include "Dialogs.h"

#include <QList>
#include <QQueue>
#include <QStringList>

namespace treskel::test {

class RecordingDialogs : public gui::Dialogs {
public:
    struct FileRequest {
        QString title;
        QString filter;
        QString preset;
    };

    void ShowMessage(QWidget*, const QString& text) override { messages.append(text); }
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    QString OpenFileName(QWidget*, const QString& title, const QString& filter,
                         const QString& preset) override {
        openRequests.append({title, filter, preset});
        return openAnswers.isEmpty() ? QString() : openAnswers.dequeue();
    }
    QString SaveFileName(QWidget*, const QString& title, const QString& filter,
                         const QString& preset) override {
        saveRequests.append({title, filter, preset});
        return saveAnswers.isEmpty() ? QString() : saveAnswers.dequeue();
    }
    Choice AskToSaveChanges(QWidget*, const QString& text) override {
        questions.append(text);
        return choices.isEmpty() ? Choice::Cancel : choices.dequeue();
    }
    std::optional<QString> AskForText(QWidget*, const QString& title, const QString& label,
                                      const QString& preset) override {
        textRequests.append({title, label, preset});
        if (textAnswers.isEmpty())
            return std::nullopt;
        return textAnswers.dequeue();
    }

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QList<FileRequest> openRequests;
    QList<FileRequest> saveRequests;
    QQueue<QString> openAnswers;
    QQueue<QString> saveAnswers;
    QQueue<Choice> choices;
    struct TextRequest {
        QString title;
        QString label;
        QString preset;
    };
    QList<TextRequest> textRequests;
    QQueue<QString> textAnswers; // an empty queue cancels

    // Forgets the boxes shown so far.
    void Reset() {
        messages.clear();
        errors.clear();
        questions.clear();
    }
};

} // namespace treskel::test
