#pragma once

// The editor's main window: one XML document shown as a tree of path items beside its XML
// source, with fields for the file name, the path of the node in hand and that node's value.

#include "ErrorHandler.h"
#include "Treskel.h"

#include <QScopeGuard>
#include <QWidget>

#include <memory>
#include <utility>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QModelIndex;
class QSplitter;

namespace treskel::editor {

class TFindDialog;
class TXmlTreeModel;
class TXmlTreeView;

class TfrmTreskelEditor : public QWidget {
    Q_OBJECT

public:
    // The dialogs are not owned and must outlive the window.
    explicit TfrmTreskelEditor(gui::Dialogs& dialogs, QWidget* parent = nullptr);
    ~TfrmTreskelEditor() override;

    // Loads a file as Load XML does once its dialog has given the name: on success the tree
    // shows the new document; on failure an error box names the file and the reason, and the
    // document, the tree and the fields stay as they were. Answers whether the file loaded.
    // A file larger than the large-file size loads on a thread of its own, with a progress
    // dialog whose Cancel keeps the document that was open.
    bool LoadFile(const QString& fileName);
    static constexpr qint64 kLargeFileSize = 20'000'000;
    void SetLargeFileSize(qint64 bytes) { FLargeFileSize = bytes; }

    // Rebuilds the tree from the document, selects the item whose path the path field holds
    // (or else the top-level item) and shows it. Items are made as the tree shows them.
    void RefreshTree();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateNodeMenu();
    void LayOutControls();
    void ConnectEvents();

    // Commands.
    void btnLoadClick();
    void btnSaveClick();
    void edXPathKeyDown(int key, Qt::KeyboardModifiers shift);
    void edNodeTextKeyDown(int key, Qt::KeyboardModifiers shift);
    void mniCopyClick();
    void mniPasteClick();
    void mniNodeSetEmptyClick();
    void mniEraseNodeClick();

    // The tree.
    void tvXMLTreeClick();
    void tvXMLTreeContextPopup(QPoint mousePos, bool& handled);
    void tvXMLTreeExpanded(const QModelIndex& index);
    // Selects and shows the item of a node, as a click on it does (a match of Find).
    void ShowNode(const XmlNode& node);

    // Saves through the save dialog; answers whether the document was saved.
    bool SaveDocument();
    // Asks what to do with unsaved changes; answers whether the caller may drop them.
    bool MayDiscardChanges();
    void SetModified(bool modified);

    // Runs a handler's work under the default error handler.
    template <class Work> void Handle(Work&& work) {
        gui::RunHandler(FDialogs, this, std::forward<Work>(work));
    }
    // Runs an edit of the document with the library's errors raised, so that a refused edit
    // shows its reason, then rebuilds the tree even when the edit failed half-way: tree items
    // refer to nodes without holding them, so none may outlive a change. The window counts as
    // modified only when the document really changed.
    template <class Work> void Edit(Work&& work) {
        const auto changes = FTreskel->Document().ChangeCount();
        Handle([&] {
            FTreskel->SetRaiseErrors(true);
            const auto quiet = qScopeGuard([this] { FTreskel->SetRaiseErrors(false); });
            std::forward<Work>(work)();
        });
        if (FTreskel->Document().ChangeCount() != changes)
            SetModified(true);
        Handle([this] { RefreshTree(); });
    }

    std::string PathText() const;

    gui::Dialogs& FDialogs;
    std::unique_ptr<TTreskel> FTreskel;
    QString FLastLoadName; // offered again by the next Load XML
    qint64 FLargeFileSize = kLargeFileSize;

    QPushButton* btnLoad = nullptr;
    QPushButton* btnSave = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* edFileName = nullptr;
    QLineEdit* edXPath = nullptr;
    QLineEdit* edNodeText = nullptr;
    QWidget* Panel1 = nullptr;
    TXmlTreeView* tvXMLTree = nullptr;
    TXmlTreeModel* FTreeModel = nullptr;
    QSplitter* Splitter2 = nullptr;
    QPlainTextEdit* edXMLSource = nullptr;
    QMenu* ppmNodeMenu = nullptr;
    QAction* mniCopy = nullptr;
    QAction* mniPaste = nullptr;
    QAction* N1 = nullptr;
    QAction* mniNodeSetEmpty = nullptr;
    QAction* mniEraseNode = nullptr;
    // Find, F3 and Shift+F3, for the whole window.
    TFindDialog* FFindDialog = nullptr;
    QAction* mniFind = nullptr;
    QAction* mniFindNext = nullptr;
    QAction* mniFindPrevious = nullptr;
};

} // namespace treskel::editor
