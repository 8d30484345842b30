// SPDX-License-Identifier: MIT
#include "FindDialog.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <limits>

namespace treskel::editor {
namespace {

// A slice of the search takes about this long, then the window handles its events.
constexpr qint64 kSliceMilliseconds = 10;
// Items looked at between two looks at the clock.
constexpr std::size_t kBatch = 256;

// A button in a QDialog is auto-default unless told otherwise, and one with the focus would then
// take Enter away from Find Next.
QPushButton* NewButton(const QString& name, const QString& caption, QWidget* parent) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

// Builds the controls and wires them to the search. FindNext creates a TXmlSearch and runs the
// first slice; RunSlice rearms the FSlices timer until the search ends, and Finish puts the
// controls back. FSelected is asked for the starting node at each new search, and FShow receives
// the match.
TFindDialog::TFindDialog(XmlDocument& document, std::function<XmlNode()> selected,
                         std::function<void(const XmlNode&)> show, QWidget* parent)
    : QDialog(parent, Qt::Tool), FDocument(document), FSelected(std::move(selected)),
      FShow(std::move(show)) {
    setObjectName(QStringLiteral("dlgFind"));
    setWindowTitle(QStringLiteral("Find"));

    auto* label = new QLabel(QStringLiteral("Find what:"), this);
    edFindText = new QLineEdit(this);
    edFindText->setObjectName(QStringLiteral("edFindText"));
    label->setBuddy(edFindText);
    cbMatchCase = new QCheckBox(QStringLiteral("Match &case"), this);
    cbMatchCase->setObjectName(QStringLiteral("cbMatchCase"));
    btnFindNext = NewButton(QStringLiteral("btnFindNext"), QStringLiteral("Find &Next"), this);
    btnFindNext->setDefault(true); // Enter in the text field
    btnFindPrevious =
        NewButton(QStringLiteral("btnFindPrevious"), QStringLiteral("Find &Previous"), this);
    btnCancel = NewButton(QStringLiteral("btnCancelFind"), QStringLiteral("Cancel"), this);
    btnCancel->setEnabled(false);
    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbFindProgress"));
    pbProgress->setRange(0, 1000);
    pbProgress->setTextVisible(false);
    pbProgress->hide();
    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblFindStatus"));
    // Wide enough for the messages about wrapping; longer ones wrap.
    lblStatus->setFixedWidth(lblStatus->fontMetrics().horizontalAdvance(
        QStringLiteral("Passed the start of the document: continued from the end.")));
    lblStatus->setWordWrap(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(edFindText, 0, 1);
    grid->addWidget(btnFindNext, 0, 2);
    grid->addWidget(cbMatchCase, 1, 1);
    grid->addWidget(btnFindPrevious, 1, 2);
    grid->addWidget(pbProgress, 2, 0, 1, 2);
    grid->addWidget(btnCancel, 2, 2);
    grid->addWidget(lblStatus, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    // The dialog follows its layout's size, so it grows and shrinks as the progress bar or a
    // longer status comes and goes, and the user cannot resize it.
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnFindNext, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(btnFindPrevious, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { Cancel(); });

    // Single shot with no delay: the timer fires once the event loop has handled what is waiting,
    // and RunSlice starts it again while there is more to do.
    FSlices.setSingleShot(true);
    FSlices.setInterval(0);
    connect(&FSlices, &QTimer::timeout, this, [this] { RunSlice(); });
}

TFindDialog::~TFindDialog() = default;

void TFindDialog::Open() {
    // A dialog that is already open stays where the user has put it.
    if (!isVisible() && parentWidget()) {
        // Beside the window where the screen has room, else over the lower right of the
        // window, where it hides neither the fields nor the top of the panes.
        const QRect window = parentWidget()->frameGeometry();
        // The size must be settled before the width and height are used below.
        adjustSize();
        const QRect screen = parentWidget()->screen()->availableGeometry();
        // With the window's right edge at 999, a dialog 300 wide and the screen's right edge at
        // 1279, 999 + 8 + 300 = 1307 does not fit, so the left edge goes to 999 - 300 - 24 = 675.
        if (window.right() + 8 + frameGeometry().width() <= screen.right())
            move(window.right() + 8, window.top());
        else
            move(window.right() - frameGeometry().width() - 24,
                 window.bottom() - frameGeometry().height() - 24);
    }
    show();
    raise();
    activateWindow();
    edFindText->setFocus();
    edFindText->selectAll();
}

void TFindDialog::MoveClearOf(const QRect& area) {
    const QRect frame = frameGeometry();
    if (!isVisible() || !frame.intersects(area))
        return;
    const QRect screen = this->screen()->availableGeometry();
    constexpr int kGap = 8;
    // Tries below the area first. With the area from 300 to 500, a frame 200 high and the screen's
    // bottom at 700, 508 + 200 = 708 is too low, so the top becomes 300 - 8 - 200 = 92.
    QPoint place(frame.left(), area.bottom() + kGap);
    if (place.y() + frame.height() > screen.bottom())
        place.setY(area.top() - kGap - frame.height());
    // Keeps the title bar on the screen when there is no room above either, even if the dialog
    // then still covers part of the area.
    place.setY(std::max(place.y(), screen.top()));
    move(place);
}

void TFindDialog::FindNext(bool backward) {
    const QString text = edFindText->text();
    if (text.isEmpty()) {
        Open();
        return;
    }
    if (!isVisible())
        Open(); // the status says whether the search wrapped or found nothing
    // A search still running is dropped, so pressing the button again starts over with the present
    // text and selection.
    FSearch.reset();
    FText = text;
    FChangeCount = FDocument.ChangeCount();
    // A count cut short by a cancel or a change begins again at the document node, since FCounting
    // may point into an older version. FItemCountOf starts at the largest 64-bit value, which
    // makes the first search count.
    if (FItemCountOf != FChangeCount) {
        FCounting = FDocument.DocumentNode();
        FCounted = 0;
    }
    FSearch = std::make_unique<TXmlSearch>(FDocument, FSelected(), text, cbMatchCase->isChecked(),
                                           backward);
    SetStatus(QStringLiteral("Searching for \"%1\"…").arg(text));
    pbProgress->setValue(0);
    pbProgress->show();
    btnCancel->setEnabled(true);
    // The first slice runs at once, so a short search shows its result before this call returns.
    RunSlice();
}

void TFindDialog::RunSlice() {
    if (!FSearch)
        return;
    // Events handled between slices can edit the document. This check comes before the search or
    // the count goes on from a place in the old tree.
    if (FDocument.ChangeCount() != FChangeCount) {
        Finish(QStringLiteral("The document changed: the search stopped."));
        return;
    }
    QElapsedTimer clock;
    clock.start();
    std::size_t left = FSliceItems ? FSliceItems : std::numeric_limits<std::size_t>::max();
    // The clock is read between batches, so a slice can overrun its time by one batch of up to 256
    // items.
    while (left > 0 && FSearch->Current() == TXmlSearch::State::Searching &&
           clock.elapsed() < kSliceMilliseconds) {
        const std::size_t batch = std::min(left, kBatch);
        left -= batch;
        // Searching waits until this version has been counted. When the count ends early in a
        // slice, the next batch of that slice already searches.
        if (FItemCountOf == FChangeCount) {
            FSearch->Step(batch);
            continue;
        }
        for (std::size_t n = 0; n < batch && FCounting; ++n) {
            ++FCounted;
            FCounting = NextItem(FCounting);
        }
        if (!FCounting) {
            FItemCount = FCounted;
            FItemCountOf = FChangeCount;
        }
    }

    switch (FSearch->Current()) {
    case TXmlSearch::State::Found: {
        // The results are copied out first because Finish destroys the search that holds them.
        const XmlNode match = FSearch->Match();
        const bool wrapped = FSearch->Wrapped();
        const bool backward = FSearch->Backward();
        Finish(!wrapped   ? QString()
               : backward ? QStringLiteral("Passed the start of the document: continued from "
                                           "the end.")
                          : QStringLiteral("Passed the end of the document: continued from the "
                                           "start."));
        // Comes last, when the search has ended and IsSearching answers false, so that code
        // reached from the callback finds the dialog idle.
        FShow(match);
        return;
    }
    case TXmlSearch::State::NotFound:
        // FText is the text the search was started with; the field may have been edited since.
        Finish(QStringLiteral("No match for \"%1\"").arg(FText));
        return;
    case TXmlSearch::State::Searching:
        break;
    }
    if (FItemCountOf == FChangeCount) {
        // Counting leaves the range at 0 to 0, so it has to be restored before a value can show.
        pbProgress->setRange(0, 1000);
        // Progress in thousandths: 512 items visited of 2048 give 250. The lower bound of 1 avoids
        // a division by zero, and the cap keeps the bar within its range.
        pbProgress->setValue(static_cast<int>(std::min<std::size_t>(
            1000, FSearch->Visited() * 1000 / std::max<std::size_t>(FItemCount, 1))));
    } else {
        pbProgress->setRange(0, 0); // counting: busy
    }
    FSlices.start();
}

void TFindDialog::Cancel() {
    if (FSearch)
        Finish(QStringLiteral("Search cancelled."));
}

// QDialog also calls this when the window is closed, so closing during a search cancels it and
// leaves the dialog open.
void TFindDialog::reject() {
    // Escape stops a search first, and closes the dialog when none runs.
    if (FSearch)
        Cancel();
    else
        QDialog::reject();
}

// Found, not found, cancelled and changed searches all end here. The finished item count is kept,
// so the next search of the same version skips counting.
void TFindDialog::Finish(const QString& status) {
    FSearch.reset();
    FSlices.stop();
    pbProgress->hide();
    btnCancel->setEnabled(false);
    SetStatus(status);
}

void TFindDialog::SetStatus(const QString& status) {
    lblStatus->setText(status);
}

} // namespace treskel::editor
