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
class QSplitter;
class QTreeWidgetItem;

namespace treskel::editor {

class TXmlTreeItem;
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
    bool LoadFile(const QString& fileName);

    // Rebuilds the tree from the document, selects the item whose path the path field holds
    // (or else the top-level item) and shows it. Items below collapsed ones are filled when
    // they are first expanded.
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
    void AddTreeItems(TXmlTreeItem* parent);
    TXmlTreeItem* FindItemOfPath(TXmlTreeItem* top, const std::string& path);
    void tvXMLTreeClick();
    void tvXMLTreeContextPopup(QPoint mousePos, bool& handled);
    void tvXMLTreeExpanded(QTreeWidgetItem* item);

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
    QSplitter* Splitter2 = nullptr;
    QPlainTextEdit* edXMLSource = nullptr;
    QMenu* ppmNodeMenu = nullptr;
    QAction* mniCopy = nullptr;
    QAction* mniPaste = nullptr;
    QAction* N1 = nullptr;
    QAction* mniNodeSetEmpty = nullptr;
    QAction* mniEraseNode = nullptr;
};

} // namespace treskel::editor
