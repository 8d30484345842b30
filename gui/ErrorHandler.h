// SPDX-License-Identifier: MIT
#pragma once

// The windows' default error handler: an error raised inside an event handler ends that handler
// and is shown in a message box with its message; the program goes on. Every slot runs its work
// through RunHandler, so no exception ever reaches Qt's event loop.

#include "Dialogs.h"

#include <exception>
#include <optional>
#include <utility>

namespace treskel::gui {

// Answers the message shown, or nothing when the handler ran through.
template <class Handler>
std::optional<QString> RunHandler(Dialogs& dialogs, QWidget* parent, Handler&& handler) noexcept {
    QString text;
    try {
        std::forward<Handler>(handler)();
        return std::nullopt;
    } catch (const std::exception& error) {
        // The library ends a line of a wrapped message with a lone carriage return; the box
        // shows it as a line break.
        text = QString::fromStdString(error.what());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    } catch (...) {
        text = QStringLiteral("An unknown error occurred.");
    }
    dialogs.ShowError(parent, text);
    return text;
}

} // namespace treskel::gui
