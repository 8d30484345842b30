// SPDX-License-Identifier: MIT
// The window itself: its controls, menus and status bar, their look and layout, files dropped
// onto it, and its lifetime.

#include "tkMain.h"

#include "EditCommand.h"
#include "EditorFonts.h"
#include "FindDialog.h"
#include "XmlHighlighter.h"
#include "XmlTreeModel.h"
#include "XmlTreeView.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextDocument>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>

#include <limits>

namespace treskel::editor {
namespace {

// These measure the form's area alone, which the constructor turns into a window size by adding
// the bars' heights.
constexpr int kClientWidth = 688;
constexpr int kClientHeight = 453;
const QColor kAqua(0, 255, 255);

// The parent supplies the icon through its style and owns the button. The caller still has to
// place it, which LayOutControls does.
QPushButton* NewButton(const QString& name, const QString& caption, QStyle::StandardPixmap glyph,
                       QWidget* parent) {
    auto* button = new QPushButton(parent->style()->standardIcon(glyph), caption, parent);
    button->setObjectName(name);
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(129, 25);
    return button;
}

QLabel* NewLabel(const QString& name, const QString& caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setFont(LabelFont());
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLineEdit* NewField(const QString& name, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    // A line edit cuts its text at 32767 characters by default: a longer path or value would
    // be shown cut, and written back cut by Enter.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setFixedHeight(21);
    // A soft bevel and no border.
    field->setStyleSheet(QStringLiteral(
        "QLineEdit { border: 1px solid palette(midlight); border-radius: 2px; padding: 0 2px; }"));
    return field;
}

QAction* NewMenuItem(const QString& name, const QString& caption, const QKeySequence& shortcut,
                     QMenu* menu) {
    QAction* item = menu->addAction(caption);
    item->setObjectName(name);
    // The key shows in the menu; the tree has its own shortcuts for the same commands.
    item->setShortcut(shortcut);
    // A widget context keeps this key from acting across the whole window, as the keys of
    // NewAction do.
    item->setShortcutContext(Qt::WidgetShortcut);
    return item;
}

// The window action of a menu: shortcuts that work wherever the focus is in the window.
QAction* NewAction(const QString& name, const QString& caption, const QList<QKeySequence>& keys,
                   QMenu* menu) {
    // The menu owns the action. Its shortcuts keep Qt's default window context, and an empty key
    // list gives an item reached through the menu only, as for Copy Value.
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setShortcuts(keys);
    return action;
}

// What the status bar calls a node.
QString KindText(const XmlNode& node) {
    // The XML declaration has the kind of a processing instruction and is told apart by its name,
    // "xml". A kind without a case gives an empty string, which leaves the status bar's label
    // blank.
    switch (node.Kind()) {
    case kElementNode:
        return QStringLiteral("element");
    case kAttributeNode:
        return QStringLiteral("attribute");
    case kTextNode:
        return QStringLiteral("text");
    case kCDataNode:
        return QStringLiteral("CDATA section");
    case kProcessingInstructionNode:
        return node.Name() == "xml" ? QStringLiteral("XML declaration")
                                    : QStringLiteral("processing instruction");
    case kCommentNode:
        return QStringLiteral("comment");
    case kDocumentNode:
        return QStringLiteral("document");
    case kDocumentTypeNode:
        return QStringLiteral("document type");
    default:
        return {};
    }
}

} // namespace

// The steps build on each other. CreateControls comes first because CreateMainMenu adds an action
// to the source pane and LayOutControls places what exists by then. ConnectEvents needs the
// controls, the menus and the undo stack, and ShowStatus writes into labels that CreateStatusBar
// made.
TfrmTreskelEditor::TfrmTreskelEditor(gui::Dialogs& dialogs, QSettings* settings, QWidget* parent)
    : QMainWindow(parent), FDialogs(dialogs), FTreskel(std::make_unique<TTreskel>()),
      FRecentFiles(settings), FUndoStack(new QUndoStack(this)) {
    setObjectName(QStringLiteral("frmTreskelEditor"));
    // Qt puts its mark for unsaved changes where [*] stands while the window is modified, and
    // shows nothing there otherwise. ConnectEvents ties that state to the undo stack.
    setWindowTitle(QStringLiteral("Treskel Editor[*]"));
    setFont(FormFont());
    setAcceptDrops(true);

    CreateControls();
    CreateNodeMenu();
    CreateMainMenu();
    CreateStructureCommands();
    CreateStatusBar();
    LayOutControls();
    ConnectEvents();
    FillRecentFilesMenu();
    ShowStatus();
    // The form's area keeps its size; the menu bar and the status bar add to the window's.
    resize(kClientWidth,
           kClientHeight + menuBar()->sizeHint().height() + statusBar()->sizeHint().height());
    edXPath->setFocus();
}

TfrmTreskelEditor::~TfrmTreskelEditor() = default;

void TfrmTreskelEditor::CreateControls() {
    FormArea = new QWidget(this);
    FormArea->setObjectName(QStringLiteral("FormArea"));
    setCentralWidget(FormArea);

    btnLoad = NewButton(QStringLiteral("btnLoad"), QStringLiteral("Load XML"),
                        QStyle::SP_DialogOpenButton, FormArea);
    btnSave = NewButton(QStringLiteral("btnSave"), QStringLiteral("Save XML"),
                        QStyle::SP_DialogSaveButton, FormArea);

    Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("FileName"), FormArea);
    edFileName = NewField(QStringLiteral("edFileName"), FormArea);
    edFileName->setEnabled(false); // shows the file name only
    edFileName->setFocusPolicy(Qt::NoFocus);
    Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("XPath"), FormArea);
    edXPath = NewField(QStringLiteral("edXPath"), FormArea);
    Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("Text"), FormArea);
    edNodeText = NewField(QStringLiteral("edNodeText"), FormArea);

    Panel1 = new QWidget(FormArea);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Splitter2 = new QSplitter(Qt::Horizontal, Panel1);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(3);
    Splitter2->setOpaqueResize(true); // redraws the panes while dragged
    Splitter2->setChildrenCollapsible(false);

    tvXMLTree = new TXmlTreeView(Splitter2);
    tvXMLTree->setObjectName(QStringLiteral("tvXMLTree"));
    tvXMLTree->setFont(TreeFont());
    tvXMLTree->setHeaderHidden(true);
    FTreeModel = new TXmlTreeModel(*FTreskel, tvXMLTree);
    tvXMLTree->setModel(FTreeModel);
    tvXMLTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tvXMLTree->setSelectionMode(QAbstractItemView::SingleSelection);
    tvXMLTree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tvXMLTree->setAllColumnsShowFocus(true);
    tvXMLTree->setRootIsDecorated(false); // the top-level item has no expand button
    tvXMLTree->setIndentation(19);
    tvXMLTree->setUniformRowHeights(true);
    tvXMLTree->setStyleSheet(QStringLiteral("QTreeView { show-decoration-selected: 1; }"));
    // The selection stays visible while the tree does not have the focus.
    QPalette treePalette = tvXMLTree->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        treePalette.setColor(QPalette::Inactive, role, treePalette.color(QPalette::Active, role));
    tvXMLTree->setPalette(treePalette);

    edXMLSource = new QPlainTextEdit(Splitter2);
    edXMLSource->setObjectName(QStringLiteral("edXMLSource"));
    edXMLSource->setFont(TreeFont());
    edXMLSource->setLineWrapMode(QPlainTextEdit::NoWrap);
    edXMLSource->setTabChangesFocus(false); // accepts the Tab key
    edXMLSource->setTabStopDistance(QFontMetricsF(edXMLSource->font()).horizontalAdvance(' ') * 4);
    edXMLSource->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edXMLSource->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette sourcePalette = edXMLSource->palette();
    sourcePalette.setColor(QPalette::Base, kAqua);
    edXMLSource->setPalette(sourcePalette);
    FSourceHighlighter = new TXmlHighlighter(edXMLSource->document());

    // The tree fills what the source pane leaves; the source pane keeps its width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({341, 344});

    FFindDialog = new TFindDialog(
        FTreskel->Document(), [this] { return FindStart(); },
        [this](const XmlNode& node) { Handle([&] { ShowNode(node); }); }, this);
}

// The items carry no node of their own. Their handlers work on the path in edXPath, so that field
// has to name the wanted node before an item is triggered.
void TfrmTreskelEditor::CreateNodeMenu() {
    ppmNodeMenu = new QMenu(this);
    ppmNodeMenu->setObjectName(QStringLiteral("ppmNodeMenu"));
    mniCopy = NewMenuItem(QStringLiteral("mniCopy"), QStringLiteral("Copy"), QKeySequence::Copy,
                          ppmNodeMenu);
    mniPaste = NewMenuItem(QStringLiteral("mniPaste"), QStringLiteral("Paste"), QKeySequence::Paste,
                           ppmNodeMenu);
    N1 = ppmNodeMenu->addSeparator();
    N1->setObjectName(QStringLiteral("N1"));
    mniNodeSetEmpty = NewMenuItem(QStringLiteral("mniNodeSetEmpty"),
                                  QStringLiteral("Node Set Empty"), QKeySequence(), ppmNodeMenu);
    mniEraseNode = NewMenuItem(QStringLiteral("mniEraseNode"), QStringLiteral("Erase Node"),
                               QKeySequence::Delete, ppmNodeMenu);
}

void TfrmTreskelEditor::CreateMainMenu() {
    mnuFile = menuBar()->addMenu(QStringLiteral("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    actLoad = NewAction(QStringLiteral("actLoad"), QStringLiteral("&Load XML…"),
                        {QKeySequence::Open}, mnuFile);
    actSave = NewAction(QStringLiteral("actSave"), QStringLiteral("&Save XML…"),
                        {QKeySequence::Save}, mnuFile);
    mnuRecentFiles = mnuFile->addMenu(QStringLiteral("&Recent Files"));
    mnuRecentFiles->setObjectName(QStringLiteral("mnuRecentFiles"));
    // Made once and shown as needed: an item may refill the menu while it is being triggered.
    for (qsizetype index = 0; index < TRecentFiles::kLimit; ++index)
        mnuRecentFiles->addAction(QString());
    mnuFile->addSeparator();
    actQuit = NewAction(QStringLiteral("actQuit"), QStringLiteral("&Quit"),
                        {QKeySequence(Qt::CTRL | Qt::Key_Q)}, mnuFile);

    mnuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    mnuEdit->setObjectName(QStringLiteral("mnuEdit"));
    // The stack keeps this action up to date: it is enabled only while there is a step to undo,
    // and its text is the prefix followed by the step's name from EditExpanded, such as "Undo
    // Erase /a/b".
    actUndo = FUndoStack->createUndoAction(this, tr("Undo"));
    actUndo->setObjectName(QStringLiteral("actUndo"));
    actUndo->setShortcut(QKeySequence::Undo);
    actRedo = FUndoStack->createRedoAction(this, tr("Redo"));
    actRedo->setObjectName(QStringLiteral("actRedo"));
    // FieldTakesKey has to recognise the same keys. One that it does not know would stay with a
    // text field that has nothing to redo.
    actRedo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    mnuEdit->addActions({actUndo, actRedo});
    mnuEdit->addSeparator();
    actCopyPath = NewAction(QStringLiteral("actCopyPath"), QStringLiteral("Copy &Path"),
                            {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)}, mnuEdit);
    actCopyValue =
        NewAction(QStringLiteral("actCopyValue"), QStringLiteral("Copy &Value"), {}, mnuEdit);
    mnuEdit->addSeparator();
    // Typing into the source pane changes nothing until this applies it. Its keys work in the
    // pane only, where Ctrl+Return is not a line break anyway.
    actApplySource = NewAction(
        QStringLiteral("actApplySource"), QStringLiteral("&Apply Source"),
        {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)}, mnuEdit);
    actApplySource->setShortcutContext(Qt::WidgetShortcut);
    // A shortcut with widget context acts only in a widget that holds the action. Being in the
    // Edit menu is not enough for the key to work while the user types in the pane.
    edXMLSource->addAction(actApplySource);
    mnuEdit->addSeparator();
    actFind = NewAction(QStringLiteral("actFind"), QStringLiteral("&Find…"), {QKeySequence::Find},
                        mnuEdit);
    // keyBindings gives every key the platform has for the command, where a key sequence made from
    // the standard key takes just the first.
    actFindNext = NewAction(QStringLiteral("actFindNext"), QStringLiteral("Find &Next"),
                            QKeySequence::keyBindings(QKeySequence::FindNext), mnuEdit);
    actFindPrevious = NewAction(QStringLiteral("actFindPrevious"), QStringLiteral("Find Pre&vious"),
                                QKeySequence::keyBindings(QKeySequence::FindPrevious), mnuEdit);

    mnuView = menuBar()->addMenu(QStringLiteral("&View"));
    mnuView->setObjectName(QStringLiteral("mnuView"));
    actRefresh = NewAction(QStringLiteral("actRefresh"), QStringLiteral("&Refresh"),
                           {QKeySequence(Qt::Key_F5)}, mnuView);
    mnuView->addSeparator();
    actExpandAll = NewAction(QStringLiteral("actExpandAll"), QStringLiteral("&Expand All"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)}, mnuView);
    actCollapseAll = NewAction(QStringLiteral("actCollapseAll"), QStringLiteral("&Collapse All"),
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K)}, mnuView);
}

// ShowStatus fills the permanent labels, which stand from left to right in the order they are made
// here. ShowError and ClearMessage own lblMessage.
void TfrmTreskelEditor::CreateStatusBar() {
    // Permanent items, on the right, so that a message on the left does not hide them.
    auto item = [this](const QString& name) {
        auto* label = new QLabel(statusBar());
        label->setObjectName(name);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    // A message on the left, beside them: a status bar's own messages go whenever a menu shows
    // a tip, and a refusal must stay until the user has read it.
    lblMessage = new QLabel(statusBar());
    lblMessage->setObjectName(QStringLiteral("lblMessage"));
    lblMessage->setMinimumWidth(1); // a long message is cut, not the window widened
    statusBar()->addWidget(lblMessage, 1);
    lblNodeKind = item(QStringLiteral("lblNodeKind"));
    lblPlace = item(QStringLiteral("lblPlace"));
    lblContext = item(QStringLiteral("lblContext"));
    lblEncoding = item(QStringLiteral("lblEncoding"));
    lblLineEnds = item(QStringLiteral("lblLineEnds"));
}

// The grid of buttons and fields sits above Panel1, which has the only stretch in the vertical
// layout and so takes all extra height. In the grid, column 1 takes the extra width. The inner
// layouts are made without a parent and get their owner when they are added to an outer one.
void TfrmTreskelEditor::LayOutControls() {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(3);
    buttons->addWidget(btnLoad);
    buttons->addWidget(btnSave);
    buttons->addStretch();

    // Labels right-justified beside fields that stretch with the window.
    auto* fields = new QGridLayout;
    fields->setContentsMargins(3, 4, 3, 3);
    fields->setHorizontalSpacing(4);
    fields->setVerticalSpacing(3);
    fields->addLayout(buttons, 0, 0, 1, 2);
    fields->setRowMinimumHeight(0, 31);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(edFileName, 1, 1);
    fields->addWidget(Label1, 2, 0);
    fields->addWidget(edXPath, 2, 1);
    fields->addWidget(Label3, 3, 0);
    fields->addWidget(edNodeText, 3, 1);
    fields->setColumnStretch(1, 1);

    auto* panel = new QHBoxLayout(Panel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addWidget(Splitter2);

    auto* window = new QVBoxLayout(FormArea);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addLayout(fields);
    window->addWidget(Panel1, 1);

    // Each call puts its second widget right after its first, so the calls must run in this order
    // to form one chain. The source pane takes Tab as text, so pressing it there types a tab and
    // does not move on to the tree.
    setTabOrder(edXPath, edNodeText);
    setTabOrder(edNodeText, btnLoad);
    setTabOrder(btnLoad, btnSave);
    setTabOrder(btnSave, edXMLSource);
    setTabOrder(edXMLSource, tvXMLTree);
}

// Some handlers, such as btnLoadClick and mniCopyClick, call Handle themselves. Others, such as
// tvXMLTreeClick and RefreshTree, are wrapped in it here, because an exception must not escape
// from a slot into Qt's event loop.
void TfrmTreskelEditor::ConnectEvents() {
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(edXPath, &QLineEdit::returnPressed, this, [this] { edXPathKeyDown(); });
    connect(edNodeText, &QLineEdit::returnPressed, this, [this] { edNodeTextKeyDown(); });
    // Files dropped onto the text fields open as anywhere else in the window.
    // The fields and the source pane also hand the undo keys to the window (eventFilter).
    for (QWidget* field : {static_cast<QWidget*>(edXPath), static_cast<QWidget*>(edNodeText),
                           static_cast<QWidget*>(edXMLSource), edXMLSource->viewport()})
        field->installEventFilter(this);
    // The modified mark comes from the undo stack alone. SaveDocument marks the present step as
    // clean and LoadFile clears the stack, so undoing back to the saved step also takes the mark
    // away, and undoing past it brings the mark back.
    connect(FUndoStack, &QUndoStack::cleanChanged, this,
            [this](bool clean) { setWindowModified(!clean); });

    connect(tvXMLTree, &TXmlTreeView::Clicked, this,
            [this] { Handle([this] { tvXMLTreeClick(); }); });
    connect(tvXMLTree, &QWidget::customContextMenuRequested, this,
            [this](QPoint mousePos) { Handle([&] { tvXMLTreeContextPopup(mousePos); }); });
    // Every refresh empties the selection before it selects again, so this also follows
    // changes of the document, its context and its file.
    connect(tvXMLTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { ShowStatus(); });

    connect(mniCopy, &QAction::triggered, this, [this] { mniCopyClick(); });
    connect(mniPaste, &QAction::triggered, this, [this] { mniPasteClick(); });
    connect(mniNodeSetEmpty, &QAction::triggered, this, [this] { mniNodeSetEmptyClick(); });
    connect(mniEraseNode, &QAction::triggered, this, [this] { mniEraseNodeClick(); });

    // Keys on the tree act on the selected item, as the node menu does.
    auto onTree = [this](const QKeySequence& key, void (TfrmTreskelEditor::*command)()) {
        // The shortcut acts only while the tree itself has the focus, so that copy and paste in
        // the text fields stay theirs. The two null arguments stand for slots, which the
        // connection below replaces.
        auto* shortcut = new QShortcut(key, tvXMLTree, nullptr, nullptr, Qt::WidgetShortcut);
        // The click handler goes first because the commands read the path field, not the
        // selection, and moving through the tree with the keys sends no Clicked signal.
        connect(shortcut, &QShortcut::activated, this, [this, command] {
            Handle([this] { tvXMLTreeClick(); });
            (this->*command)();
        });
    };
    onTree(QKeySequence::Copy, &TfrmTreskelEditor::mniCopyClick);
    onTree(QKeySequence::Paste, &TfrmTreskelEditor::mniPasteClick);

    connect(actLoad, &QAction::triggered, this, [this] { btnLoadClick(); });
    connect(actSave, &QAction::triggered, this, [this] { btnSaveClick(); });
    // Fills the menu again just before it opens. This cannot replace the calls after a load or a
    // save, because a menu that was disabled while empty does not open and so never sends the
    // signal.
    connect(mnuRecentFiles, &QMenu::aboutToShow, this, [this] { FillRecentFilesMenu(); });
    for (QAction* item : mnuRecentFiles->actions())
        connect(item, &QAction::triggered, this,
                [this, item] { OpenRecentFile(item->data().toString()); });
    // Goes through closeEvent, so quitting asks about unsaved changes just as closing the window
    // does.
    connect(actQuit, &QAction::triggered, this, &QWidget::close);
    connect(actCopyPath, &QAction::triggered, this, [this] { actCopyPathClick(); });
    connect(actCopyValue, &QAction::triggered, this, [this] { actCopyValueClick(); });
    connect(actApplySource, &QAction::triggered, this, [this] { actApplySourceClick(); });
    connect(actRefresh, &QAction::triggered, this, [this] { Handle([this] { RefreshTree(); }); });
    connect(actExpandAll, &QAction::triggered, this,
            [this] { Handle([this] { actExpandAllClick(); }); });
    connect(actCollapseAll, &QAction::triggered, this,
            [this] { Handle([this] { actCollapseAllClick(); }); });
    // The * key takes the same way as the menu item, including the Handle around it.
    connect(tvXMLTree, &TXmlTreeView::ExpandAllRequested, actExpandAll, &QAction::trigger);
    connect(actFind, &QAction::triggered, FFindDialog, &TFindDialog::Open);
    connect(actFindNext, &QAction::triggered, this, [this] { FFindDialog->FindNext(false); });
    connect(actFindPrevious, &QAction::triggered, this, [this] { FFindDialog->FindNext(true); });
    // The same actions in the find dialog: a key of its own there would make the window's
    // ambiguous, and neither would act.
    FFindDialog->addActions({actFindNext, actFindPrevious});
}

// Sees the events of the path field, the text field, the source pane and the pane's viewport
// before they do. Both parts of the pane are watched because keys go to the pane and drops to its
// viewport. Returning true ends the event here, and false from the base class lets the widget have
// it.
bool TfrmTreskelEditor::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // Qt sends this to the focused widget before it tries any shortcut. A widget that accepts it
    // gets the key as ordinary typing, and the shortcut does not fire.
    case QEvent::ShortcutOverride:
        // A field that has no typing of its own to take back leaves the undo and redo keys to
        // the window's actions, which undo the document.
        if (!FieldTakesKey(watched, *static_cast<QKeyEvent*>(event))) {
            // Both lines are needed: the ignored event tells Qt that the key is free for a
            // shortcut, and returning true keeps the field from seeing the event and claiming the
            // key after all.
            event->ignore();
            return true;
        }
        break;
    // A text field takes dropped text itself, and would take a dropped file's name as text.
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        // The enter and move events derive from QDropEvent, so one cast serves all three types.
        auto* drop = static_cast<QDropEvent*>(event);
        if (DraggedFile(drop->mimeData()).isEmpty())
            break;
        // Entering and moving are only accepted, so that the drop can follow. The drop itself goes
        // to the window's own handler. Data without a local file left the switch above and reaches
        // the field, so dragged text can still be dropped into it.
        if (event->type() == QEvent::Drop)
            dropEvent(drop);
        else
            drop->acceptProposedAction();
        return true;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Answers the first local file and ignores the rest: for a web address, a.xml and b.xml it gives
// the path of a.xml. An empty string means that there is no file to open, and the callers then
// leave the event alone.
QString TfrmTreskelEditor::DraggedFile(const QMimeData* data) {
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            return url.toLocalFile();
    }
    return {};
}

void TfrmTreskelEditor::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
}

void TfrmTreskelEditor::dropEvent(QDropEvent* event) {
    // The name is taken out now and copied into the timer's function, because the dragged data
    // does not outlast the event.
    const QString fileName = DraggedFile(event->mimeData());
    if (fileName.isEmpty())
        return;
    event->acceptProposedAction();
    // The question about unsaved changes waits until the drag has ended: the program the file
    // came from waits for the drop to finish.
    QTimer::singleShot(0, this, [this, fileName] { OpenFile(fileName); });
}

// An ignored close event keeps the window open.
void TfrmTreskelEditor::closeEvent(QCloseEvent* event) {
    if (MayDiscardChanges())
        event->accept();
    else
        event->ignore();
}

// Answers whether the caller may replace or close the document: at once when nothing changed,
// otherwise after asking. Only applied edits count, since the modified state follows the undo
// stack; text merely typed into the source pane does not raise the question.
bool TfrmTreskelEditor::MayDiscardChanges() {
    if (!isWindowModified())
        return true;
    switch (FDialogs.AskToSaveChanges(
        this, QStringLiteral("The document has changed since it was loaded or saved. "
                             "Save the changes?"))) {
    case gui::Dialogs::Choice::Save: {
        // Stays false when the user cancels the file dialog and when saving throws inside Handle.
        // In both cases the changes are not on disk, so the caller must not go on.
        bool saved = false;
        Handle([&] { saved = SaveDocument(); });
        return saved;
    }
    case gui::Dialogs::Choice::Discard:
        return true;
    case gui::Dialogs::Choice::Cancel:
        break;
    }
    return false;
}

void TfrmTreskelEditor::Edit(const QString& command,
                             const std::function<void(const std::string& path)>& work) {
    // Read before ExpandPath, which can move the context: a path such as /a/b//c makes /a/b the
    // new one. Read afterwards, the old context would be lost to both a refusal and an undo.
    const std::string contextBefore = FTreskel->CurrentPath();
    EditExpanded(command, FTreskel->ExpandPath(PathText()), contextBefore, work);
}

// Runs one command as one undo step: it opens the step, does the work under Handle, closes the
// step, pushes it and refreshes the tree. path must be expanded already, and contextBefore must be
// the context from before that expansion. The step's name joins command and path, as in "Set
// /a/b".
void TfrmTreskelEditor::EditExpanded(const QString& command, const std::string& path,
                                     const std::string& contextBefore,
                                     const std::function<void(const std::string& path)>& work) {
    ClearMessage();
    // Kept before the work runs, because a command may write a new path into the field, as erasing
    // does with the parent's path.
    const QString pathBefore = edXPath->text();
    FTreskel->BeginEditStep();
    const bool done = Handle([&] {
        // Errors are raised only while the work runs. The guard turns this off again even when the
        // work throws, so code outside an edit does not inherit the setting.
        FTreskel->SetRaiseErrors(true);
        const auto quiet = qScopeGuard([this] { FTreskel->SetRaiseErrors(false); });
        work(path);
    });
    // Stands outside Handle so that the step is closed after a failure too. The result is null
    // when the work changed nothing.
    std::unique_ptr<XmlEditStep> step = FTreskel->EndEditStep();
    if (!done && !step)
        RestoreContext(contextBefore); // refused before it changed anything
    // A step that failed half-way is kept too, so that what it did can be taken back.
    PushEditStep(command + QLatin1Char(' ') + QString::fromStdString(path), pathBefore,
                 contextBefore, std::move(step));
    // Has a Handle of its own, so the tree is refreshed whether or not the work succeeded.
    Handle([this] { RefreshTree(); });
}

// Pairs the step with the path and context before it and with those that hold now, so it must run
// before anything else changes them. After erasing /a/b, the place before has /a/b in the path
// field and the place after has /a.
void TfrmTreskelEditor::PushEditStep(const QString& name, const QString& pathBefore,
                                     const std::string& contextBefore,
                                     std::unique_ptr<XmlEditStep> step) {
    if (!step)
        return; // nothing changed
    // The stack takes ownership of the command and drops any undone steps that could still have
    // been redone.
    FUndoStack->push(
        new TEditCommand(name, std::move(step), {pathBefore, contextBefore},
                         {edXPath->text(), FTreskel->CurrentPath()},
                         [this](XmlEditStep& edit, bool redo, const TEditCommand::Place& place) {
                             ReplayEditStep(edit, redo, place.path, place.context);
                         }));
}

// Called for both directions, with the place that belongs to the state being restored. The context
// is set before the refresh because the path is kept as it was typed, and a relative one means
// another node under another context.
void TfrmTreskelEditor::ReplayEditStep(XmlEditStep& step, bool redo, const QString& path,
                                       const std::string& context) {
    Handle([&] {
        if (redo)
            FTreskel->Redo(step);
        else
            FTreskel->Undo(step);
    });
    RestoreContext(context);
    edXPath->setText(path);
    Handle([this] { RefreshTree(); });
}

// Calls ExpandPath only for its effect on the context and drops the result. For /a/b it passes
// "/a/b//", and for an empty context just "//".
void TfrmTreskelEditor::RestoreContext(const std::string& context) {
    // The context is what stands before a "//": an absolute path, or nothing.
    FTreskel->ExpandPath(context + "//");
}

// Tells whether the field should keep the key. Keys other than undo and redo always stay with it.
// Undo and redo stay only while the field has typing of its own to take back or repeat; after
// that, the next Ctrl+Z undoes a step of the document.
bool TfrmTreskelEditor::FieldTakesKey(QObject* field, const QKeyEvent& key) {
    const bool undo = key.matches(QKeySequence::Undo);
    // Ctrl+Y is tested separately because the standard redo keys do not include it on every
    // platform, while the window's redo action has it everywhere.
    const bool redo = key.matches(QKeySequence::Redo) ||
                      key.keyCombination() == QKeyCombination(Qt::CTRL | Qt::Key_Y);
    if (!undo && !redo)
        return true;
    if (auto* line = qobject_cast<QLineEdit*>(field))
        return undo ? line->isUndoAvailable() : line->isRedoAvailable();
    if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        return undo ? text->document()->isUndoAvailable() : text->document()->isRedoAvailable();
    // Reached for a watched object that is neither kind of field, such as the source pane's
    // viewport, whose keys are left as they are.
    return true;
}

XmlNode TfrmTreskelEditor::SelectedNode() const {
    return FTreeModel->Node(tvXMLTree->SelectedIndex());
}

// Reads everything afresh from the selection and the document, so it can be called at any time
// once the labels exist.
void TfrmTreskelEditor::ShowStatus() {
    const XmlNode selected = SelectedNode();
    lblNodeKind->setText(KindText(selected));
    // Where the node stands in the file; nodes an edit added stand nowhere there yet.
    const auto place = FTreskel->Document().PlaceInSource(selected);
    // Hidden rather than emptied, so that no blank frame is left in the status bar.
    lblPlace->setVisible(place.has_value());
    if (place)
        lblPlace->setText(QStringLiteral("line %1, column %2").arg(place->line).arg(place->column));
    const std::string& context = FTreskel->CurrentPath();
    lblContext->setText(context.empty()
                            ? QStringLiteral("no context")
                            : QStringLiteral("context: ") + QString::fromStdString(context));
    const XmlDocument& document = FTreskel->Document();
    QString encoding = QString::fromStdString(document.FileEncodingName());
    if (document.FileHasByteOrderMark())
        encoding += QStringLiteral(" with BOM");
    lblEncoding->setText(encoding);
    // The document answers "none" when it has no line ends, which is put into words here; other
    // answers are shown as they come.
    const std::string lineEnds = document.LineEnds();
    lblLineEnds->setText(lineEnds == "none" ? QStringLiteral("no line ends")
                                            : QString::fromStdString(lineEnds));
}

// The label has one line, so line breaks and runs of spaces become single spaces there. The
// tooltip keeps the message as it was written, which also helps when the label cuts it.
void TfrmTreskelEditor::ShowError(const QString& error) {
    lblMessage->setText(error.simplified());
    lblMessage->setToolTip(error);
}

// Loading, going to a path and editing call this first, so that a message from an earlier command
// is not taken for the result of the new one.
void TfrmTreskelEditor::ClearMessage() {
    lblMessage->clear();
    lblMessage->setToolTip({});
}

// Reuses the fixed set of actions made in CreateMainMenu: with two files, the first two are shown
// and the others are hidden and emptied. Since no action is added or deleted, the connections made
// once in ConnectEvents stay valid.
void TfrmTreskelEditor::FillRecentFilesMenu() {
    const QStringList files = FRecentFiles.Files();
    const QList<QAction*> items = mnuRecentFiles->actions();
    for (qsizetype index = 0; index < items.size(); ++index) {
        const bool used = index < files.size();
        items[index]->setVisible(used);
        // Holds the path as it was stored, which is what gets opened. The text below is for
        // reading only, with a number as its access key and the platform's separators.
        items[index]->setData(used ? files[index] : QString());
        items[index]->setText(used ? QStringLiteral("&%1 %2").arg(index + 1).arg(
                                         QDir::toNativeSeparators(files[index]))
                                   : QString());
    }
    mnuRecentFiles->setEnabled(!files.isEmpty());
}

// The text just as typed, which may be relative to the context or hold a "//". Edit and
// edXPathKeyDown expand it before they use it.
std::string TfrmTreskelEditor::PathText() const {
    return edXPath->text().toStdString();
}

} // namespace treskel::editor
