#pragma once

// The windows' default error handler: an error raised inside an event handler ends that handler
// and is shown in a message box with its message; the program goes on. Every slot runs its work
// through RunHandler, so no exception ever reaches Qt's event loop.

#include "Dialogs.h"

#include <exception>
#include <utility>

namespace treskel::gui {

template <class Handler>
void RunHandler(Dialogs& dialogs, QWidget* parent, Handler&& handler) noexcept {
    try {
        std::forward<Handler>(handler)();
    } catch (const std::exception& error) {
        // The library ends a line of a wrapped message with a lone carriage return; the box
        // shows it as a line break.
        QString text = QString::fromStdString(error.what());
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
        dialogs.ShowError(parent, text);
    } catch (...) {
        dialogs.ShowError(parent, QStringLiteral("An unknown error occurred."));
    }
}

} // namespace treskel::gui
