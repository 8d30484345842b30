// SPDX-License-Identifier: MIT
#pragma once

// The find dialog: text to look for in names, attribute values and text, with "Match case",
// Find Next and Find Previous (the window's F3 and Shift+F3 work here too). A search starts at the
// item selected in the tree, runs in slices of a few milliseconds between the window's events so
// that a large document never freezes the window, shows its progress and can be cancelled (Cancel,
// or Escape while it runs).

#include "XmlSearch.h"

#include <QDialog>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace treskel::editor {

class TFindDialog : public QDialog {
    Q_OBJECT

public:
    // selected gives the node of the item selected in the tree, show selects a match there;
    // the document must outlive the dialog.
    TFindDialog(XmlDocument& document, std::function<XmlNode()> selected,
                std::function<void(const XmlNode&)> show, QWidget* parent);
    ~TFindDialog() override;

    // Shows the dialog with the text to find selected.
    void Open();
    // Looks for the next match after the selected item (the previous one, backward); opens the
    // dialog when there is no text to look for yet.
    void FindNext(bool backward);
    // Stops a search that is running.
    void Cancel();
    // Moves the open dialog off area (global coordinates): below it, or above it, where the
    // screen has room.
    void MoveClearOf(const QRect& area);
    bool IsSearching() const { return FSearch != nullptr; }

    // The most items one slice looks at (the slice also ends after a few milliseconds); for
    // tests, which need a search of a small document to take several slices.
    void SetSliceItems(std::size_t items) { FSliceItems = items; }

public slots:
    void reject() override;

private:
    void RunSlice();
    void Finish(const QString& status);
    void SetStatus(const QString& status);

    XmlDocument& FDocument;
    std::function<XmlNode()> FSelected;
    std::function<void(const XmlNode&)> FShow;

    QLineEdit* edFindText = nullptr;
    QCheckBox* cbMatchCase = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnFindPrevious = nullptr;
    QPushButton* btnCancel = nullptr;
    QProgressBar* pbProgress = nullptr;
    QLabel* lblStatus = nullptr;

    std::unique_ptr<TXmlSearch> FSearch; // the search running, if any
    std::uint64_t FChangeCount = 0;      // of the document when the search started
    QString FText;
    QTimer FSlices;
    std::size_t FSliceItems = 0; // 0: as many as fit into a slice's time
    // The number of items in the document, for the progress, counted once per version of
    // the document before the first search of that version.
    std::size_t FItemCount = 0;
    std::uint64_t FItemCountOf = ~std::uint64_t{0};
    XmlNode FCounting;
    std::size_t FCounted = 0;
};

} // namespace treskel::editor
