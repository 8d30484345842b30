// SPDX-License-Identifier: MIT
#pragma once

// The editor's main window: one XML document shown as a tree of path items beside its XML
// source, with fields for the file name, the path of the node in hand and that node's value; a
// menu bar above them and a status bar below.
//
// Names. The window was first laid out in a form designer; the code keeps the names it had
// there, in that designer's conventions:
// - T... is a class: TfrmTreskelEditor is this window ("frm" for form), TXmlTreeView its tree.
// - F... is a field that is not a control: FTreskel, the document; FDialogs, the message boxes.
// - Controls are named by kind, then purpose: ed... an edit field or text pane (edXPath),
//   btn... a button, tv... a tree view, ppm... a popup menu and mni... one of its items,
//   mnu... a menu of the menu bar and act... one of its actions, lbl... a label of the status
//   bar.
// - Label1 to Label3, Panel1, Splitter2 and N1 (a separator of the node menu) are numbered
//   names the designer gave and nobody renamed.
// - A handler is named after its control and event: btnLoadClick runs when btnLoad is clicked,
//   edXPathKeyDown when Enter is pressed in edXPath.

#include "ErrorHandler.h"
#include "RecentFiles.h"
#include <treskel/Treskel.h>

#include <QMainWindow>

#include <functional>
#include <memory>
#include <utility>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QMimeData;
class QPlainTextEdit;
class QPushButton;
class QModelIndex;
class QSettings;
class QSplitter;
class QUndoStack;

namespace treskel::editor {

struct XmlRefusal;
class TFindDialog;
class TXmlHighlighter;
class TXmlTreeModel;
class TXmlTreeView;

class TfrmTreskelEditor : public QMainWindow {
    Q_OBJECT

public:
    // The dialogs are not owned and must outlive the window. The settings keep the recent
    // files between runs; they are not owned either, and without them the recent files last
    // as long as the window.
    explicit TfrmTreskelEditor(gui::Dialogs& dialogs, QSettings* settings = nullptr,
                               QWidget* parent = nullptr);
    ~TfrmTreskelEditor() override;

    // Loads a file as Load XML does once its dialog has given the name: on success the tree
    // shows the new document; on failure an error box names the file and the reason, and the
    // document, the tree and the fields stay as they were. Answers whether the file loaded.
    // A file larger than the large-file size loads on a thread of its own, with a progress
    // dialog whose Cancel keeps the document that was open.
    bool LoadFile(const QString& fileName);
    static constexpr qint64 kLargeFileSize = 20'000'000;
    void SetLargeFileSize(qint64 bytes) { FLargeFileSize = bytes; }
    // Opens a file the user chose otherwise than through the open dialog (a recent file, a
    // file dropped onto the window): first asks what to do with unsaved changes.
    void OpenFile(const QString& fileName);

    // Rebuilds the tree from the document, selects the item whose path the path field holds
    // (or else the top-level item) and shows it. Items are made as the tree shows them.
    void RefreshTree();

    // Expand All shows at most this many rows below the selected item; its progress dialog
    // shows once it has taken the delay.
    static constexpr int kExpandAllRows = 200'000;
    static constexpr int kExpandAllProgressDelay = 400; // ms
    void SetExpandAllLimits(int rows, int progressDelay) {
        FExpandAllRows = rows;
        FExpandAllProgressDelay = progressDelay;
    }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void CreateNodeMenu();
    void CreateMainMenu();
    void CreateStatusBar();
    void LayOutControls();
    void ConnectEvents();

    // Commands.
    void btnLoadClick();
    void btnSaveClick();
    void edXPathKeyDown();    // Enter in the path field
    void edNodeTextKeyDown(); // Enter in the value field
    void mniCopyClick();
    void mniPasteClick();
    void mniNodeSetEmptyClick();
    void mniEraseNodeClick();
    // Structural edits where the user stands (tkStructure.cpp).
    void CreateStructureCommands();
    void actInsertBeforeClick();
    void actInsertAfterClick();
    void actInsertChildClick();
    void actAddAttributeClick();
    void actInsertCommentClick();
    void actRenameClick();
    void actDuplicateClick();
    void actMoveUpClick();
    void actMoveDownClick();
    // Asks the new element's name, and inserts it at place next to the node in the path field.
    void InsertElement(XmlPlace place, const QString& command);
    // Moves the node in the path field past its next or previous element or instruction.
    void MoveAmongSiblings(bool down);
    // Moves (or copies) the node of the absolute path source to place next to that of target,
    // as a drop in the tree asks.
    void DropNode(const std::string& source, const std::string& target, XmlPlace place, bool copy);
    void actCopyPathClick();
    void actCopyValueClick();
    void actApplySourceClick();
    void OpenRecentFile(const QString& fileName);

    // The tree.
    void tvXMLTreeClick();
    void tvXMLTreeContextPopup(QPoint mousePos);
    // Selects and shows the item of a node, as a click on it does (a match of Find), clear
    // of the find dialog.
    void ShowNode(const XmlNode& node);
    // Shows a node in the path and value fields and the source pane.
    void ShowFields(const XmlNode& node);
    // Tells in the status bar that the node the fields show lies deeper than the tree shows,
    // and the item of its ancestor is selected.
    void TellShownAncestor();
    // The node Find starts from: the selected item's, or the node the fields show when the
    // selected item stands for it.
    XmlNode FindStart();
    // Whether the value field still holds only the beginning of a long value, which must not
    // be written as the value; when it does, it says so in the status bar.
    bool RefuseCutValue();
    // Expands or collapses the selected item with everything below it.
    void actExpandAllClick();
    void actCollapseAllClick();
    // The node of the selected item, or none.
    XmlNode SelectedNode() const;

    // Saves through the save dialog; answers whether the document was saved.
    bool SaveDocument();
    // Asks what to do with unsaved changes; answers whether the caller may drop them.
    bool MayDiscardChanges();
    // Empties the node in the path field and fills it from XML text, as Paste does; text that
    // does not parse is refused first, with the refusal and the parser's reason.
    void ApplyXml(const QString& command, const std::string& text, const XmlRefusal& refusal);

    // The status bar: the selected node's kind and its line and column in the file, the
    // current context, and the file's encoding and line ends.
    void ShowStatus();
    void FillRecentFilesMenu();
    // The local file a drag carries, or an empty text.
    static QString DraggedFile(const QMimeData* data);

    // Runs a handler's work under the default error handler; an error is also told in the
    // status bar. Answers whether the work ran through.
    template <class Work> bool Handle(Work&& work) {
        const auto error = gui::RunHandler(FDialogs, this, std::forward<Work>(work));
        if (error)
            ShowError(*error);
        return !error;
    }
    // Tells a refusal or a notice in the status bar, on one line. It stays there, also while
    // menus show their tips over it, until the next command starts (ClearMessage).
    void ShowError(const QString& error);
    void ClearMessage();
    // Runs an edit of the document with the library's errors raised, so that a refused edit
    // shows its reason, then rebuilds the tree even when the edit failed half-way: tree items
    // refer to nodes without holding them, so none may outlive a change. Every change of the
    // document goes through here. The path field's text is expanded once, before the work, and
    // work gets that absolute path: a "//" in the text moves the context once, and the path names
    // the same node for the edit, the undo step ("Set /Family/Father") and the context. An edit
    // that changed something becomes that undo step; one refused before it changed anything
    // leaves the context where it was. The window counts as modified while the undo stack is
    // away from where the document was loaded or saved.
    void Edit(const QString& command, const std::function<void(const std::string& path)>& work);
    // Edit, for a path already expanded from the path field's text while the context was
    // contextBefore.
    void EditExpanded(const QString& command, const std::string& path,
                      const std::string& contextBefore,
                      const std::function<void(const std::string& path)>& work);
    void PushEditStep(const QString& name, const QString& pathBefore,
                      const std::string& contextBefore, std::unique_ptr<XmlEditStep> step);
    // Undoes or redoes a step of the undo stack, then puts the context back as it was on that
    // side of the step and shows the item of path.
    void ReplayEditStep(XmlEditStep& step, bool redo, const QString& path,
                        const std::string& context);
    // Moves the context to context ("" for none).
    void RestoreContext(const std::string& context);
    // Whether a text field would take an undo or redo key for its own typing: only while it
    // has typing to take back, so that after a command ran the keys undo the document.
    static bool FieldTakesKey(QObject* field, const QKeyEvent& key);

    std::string PathText() const;
    // The kind of the node an expanded path finds (XmlNode::Kind), or -1 when it finds none.
    int KindAt(const std::string& path);

    // What the source pane was last given: its text as the pane holds it, the path field it was
    // shown for, and whether it is only the beginning of the node's XML.
    struct SourcePane {
        QString text;
        QString path;
        bool cut = false;
    };
    SourcePane FSourcePane;
    XmlNode FFieldsNode; // the node the fields show, as of the last refresh or click
    // The value field's text when it shows only the beginning of a long value, else empty.
    QString FCutValue;

    gui::Dialogs& FDialogs;
    std::unique_ptr<TTreskel> FTreskel;
    TRecentFiles FRecentFiles;
    QString FLastLoadName; // offered by the next Load XML when there is no current file
    qint64 FLargeFileSize = kLargeFileSize;
    QUndoStack* FUndoStack = nullptr;

    // The form's area: everything between the menu bar and the status bar.
    QWidget* FormArea = nullptr;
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
    TXmlHighlighter* FSourceHighlighter = nullptr;
    QMenu* ppmNodeMenu = nullptr;
    QAction* mniCopy = nullptr;
    QAction* mniPaste = nullptr;
    QAction* N1 = nullptr;
    QAction* mniNodeSetEmpty = nullptr;
    QAction* mniEraseNode = nullptr;

    QMenu* mnuFile = nullptr;
    QMenu* mnuRecentFiles = nullptr;
    QMenu* mnuEdit = nullptr;
    QMenu* mnuView = nullptr;
    QAction* actLoad = nullptr;
    QAction* actSave = nullptr;
    QAction* actQuit = nullptr;
    QAction* actUndo = nullptr;
    QAction* actRedo = nullptr;
    QAction* actCopyPath = nullptr;
    QAction* actCopyValue = nullptr;
    QAction* actApplySource = nullptr; // Ctrl+Return in the source pane
    // Find (Ctrl+F), Find Next (F3) and Find Previous (Shift+F3), through the find dialog.
    TFindDialog* FFindDialog = nullptr;
    QAction* actFind = nullptr;
    QAction* actFindNext = nullptr;
    QAction* actFindPrevious = nullptr;
    QAction* actRefresh = nullptr;
    QAction* actInsertBefore = nullptr;
    QAction* actInsertAfter = nullptr;
    QAction* actInsertChild = nullptr;
    QAction* actAddAttribute = nullptr;
    QAction* actInsertComment = nullptr;
    QAction* actRename = nullptr;
    QAction* actDuplicate = nullptr;
    QAction* actMoveUp = nullptr;
    QAction* actMoveDown = nullptr;
    QAction* actDelete = nullptr; // Erase Node, with the Delete key
    QAction* actExpandAll = nullptr;
    QAction* actCollapseAll = nullptr;
    int FExpandAllRows = kExpandAllRows;
    int FExpandAllProgressDelay = kExpandAllProgressDelay;

    QLabel* lblMessage = nullptr;
    QLabel* lblNodeKind = nullptr;
    QLabel* lblPlace = nullptr;
    QLabel* lblContext = nullptr;
    QLabel* lblEncoding = nullptr;
    QLabel* lblLineEnds = nullptr;
};

} // namespace treskel::editor
