// SPDX-License-Identifier: MIT
#include "LoadWithProgress.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <exception>
#include <memory>

namespace treskel::editor {
namespace {

constexpr int kSteps = 1000;

// A progress dialog that stays open until the load has ended: Cancel, Escape and the close
// button only ask the load to stop.
class TLoadProgressDialog : public QProgressDialog {
public:
    using QProgressDialog::QProgressDialog;

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        emit canceled();
    }
};

} // namespace

bool LoadWithProgress(QWidget* parent, const QString& fileName, XmlDocument& document) {
    std::atomic<int> done{0};
    std::atomic<bool> cancelled{false};
    std::exception_ptr failure;
    const std::string name = fileName.toStdString();
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            document.LoadFromFile(name, [&](double part) {
                done.store(static_cast<int>(part * kSteps), std::memory_order_relaxed);
                return !cancelled.load(std::memory_order_relaxed);
            });
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    const QString shownName = QFileInfo(fileName).fileName();
    TLoadProgressDialog dialog(QStringLiteral("Loading %1…").arg(shownName),
                               QStringLiteral("Cancel"), 0, kSteps, parent);
    dialog.setObjectName(QStringLiteral("dlgLoadProgress"));
    dialog.setWindowTitle(QStringLiteral("Load XML"));
    dialog.setWindowModality(Qt::WindowModal);
    dialog.setMinimumDuration(0);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    // Cancelling asks the load to stop; the dialog closes once the thread has ended.
    QObject::disconnect(&dialog, SIGNAL(canceled()), &dialog, SLOT(cancel()));
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, [&] {
        cancelled = true;
        dialog.setLabelText(QStringLiteral("Cancelling…"));
    });

    QEventLoop loop;
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer progress;
    QObject::connect(&progress, &QTimer::timeout, &dialog, [&] {
        const int value = done.load(std::memory_order_relaxed);
        if (value < kSteps || cancelled) {
            dialog.setValue(value);
        } else if (dialog.maximum() != 0) {
            // Read and checked: finishing the tree reports no fractions, so the bar turns busy
            // and the label tells the phase instead of resting at the end.
            dialog.setRange(0, 0);
            dialog.setLabelText(QStringLiteral("Building the tree of %1…").arg(shownName));
        }
    });
    progress.start(50);
    thread->start();
    {
        // Whatever happens here, the thread ends before what it works on goes.
        bool ended = false;
        const auto join = qScopeGuard([&] {
            cancelled = cancelled || !ended;
            thread->wait();
        });
        dialog.show();
        loop.exec(); // until the thread has finished
        ended = true;
    }

    if (cancelled)
        return false;
    if (failure)
        std::rethrow_exception(failure);
    return true;
}

} // namespace treskel::editor
