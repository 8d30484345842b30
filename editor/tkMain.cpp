// The window itself: its controls, their look and layout, and its lifetime.

#include "tkMain.h"

#include "EditorFonts.h"
#include "FindDialog.h"
#include "XmlTreeModel.h"
#include "XmlTreeView.h"

#include <QAction>
#include <QCloseEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QVBoxLayout>

namespace treskel::editor {
namespace {

constexpr int kClientWidth = 688;
constexpr int kClientHeight = 453;
const QColor kAqua(0, 255, 255);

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
    item->setShortcutContext(Qt::WidgetShortcut);
    return item;
}

} // namespace

TfrmTreskelEditor::TfrmTreskelEditor(gui::Dialogs& dialogs, QWidget* parent)
    : QWidget(parent), FDialogs(dialogs), FTreskel(std::make_unique<TTreskel>()) {
    setObjectName(QStringLiteral("frmTreskelEditor"));
    setWindowTitle(QStringLiteral("Treskel Editor[*]"));
    setFont(FormFont());
    resize(kClientWidth, kClientHeight);

    CreateControls();
    CreateNodeMenu();
    LayOutControls();
    ConnectEvents();
    edXPath->setFocus();
}

TfrmTreskelEditor::~TfrmTreskelEditor() = default;

void TfrmTreskelEditor::CreateControls() {
    btnLoad = NewButton(QStringLiteral("btnLoad"), QStringLiteral("Load XML"),
                        QStyle::SP_DialogOpenButton, this);
    btnSave = NewButton(QStringLiteral("btnSave"), QStringLiteral("Save XML"),
                        QStyle::SP_DialogSaveButton, this);

    Label2 = NewLabel(QStringLiteral("Label2"), QStringLiteral("FileName"), this);
    edFileName = NewField(QStringLiteral("edFileName"), this);
    edFileName->setEnabled(false); // shows the file name only
    edFileName->setFocusPolicy(Qt::NoFocus);
    Label1 = NewLabel(QStringLiteral("Label1"), QStringLiteral("XPath"), this);
    edXPath = NewField(QStringLiteral("edXPath"), this);
    Label3 = NewLabel(QStringLiteral("Label3"), QStringLiteral("Text"), this);
    edNodeText = NewField(QStringLiteral("edNodeText"), this);

    Panel1 = new QWidget(this);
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

    // The tree fills what the source pane leaves; the source pane keeps its width.
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 0);
    Splitter2->setSizes({341, 344});

    FFindDialog = new TFindDialog(
        FTreskel->Document(), [this] { return FTreeModel->Node(tvXMLTree->SelectedIndex()); },
        [this](const XmlNode& node) { Handle([&] { ShowNode(node); }); }, this);
    auto newAction = [this](const QString& name, const QString& caption,
                            QKeySequence::StandardKey keys) {
        auto* action = new QAction(caption, this);
        action->setObjectName(name);
        action->setShortcuts(keys);
        addAction(action); // the keys work anywhere in the window
        return action;
    };
    mniFind = newAction(QStringLiteral("mniFind"), QStringLiteral("Find…"), QKeySequence::Find);
    mniFindNext = newAction(QStringLiteral("mniFindNext"), QStringLiteral("Find Next"),
                            QKeySequence::FindNext);
    mniFindPrevious = newAction(QStringLiteral("mniFindPrevious"), QStringLiteral("Find Previous"),
                                QKeySequence::FindPrevious);
}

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

    auto* window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addLayout(fields);
    window->addWidget(Panel1, 1);

    setTabOrder(edXPath, edNodeText);
    setTabOrder(edNodeText, btnLoad);
    setTabOrder(btnLoad, btnSave);
    setTabOrder(btnSave, edXMLSource);
    setTabOrder(edXMLSource, tvXMLTree);
}

void TfrmTreskelEditor::ConnectEvents() {
    connect(btnLoad, &QPushButton::clicked, this, [this] { btnLoadClick(); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    edXPath->installEventFilter(this);
    edNodeText->installEventFilter(this);

    connect(tvXMLTree, &TXmlTreeView::Clicked, this,
            [this] { Handle([this] { tvXMLTreeClick(); }); });
    connect(tvXMLTree, &TXmlTreeView::ContextPopup, this, [this](QPoint mousePos, bool& handled) {
        Handle([&] { tvXMLTreeContextPopup(mousePos, handled); });
    });
    connect(tvXMLTree, &QTreeView::expanded, this,
            [this](const QModelIndex& index) { Handle([&] { tvXMLTreeExpanded(index); }); });

    connect(mniCopy, &QAction::triggered, this, [this] { mniCopyClick(); });
    connect(mniPaste, &QAction::triggered, this, [this] { mniPasteClick(); });
    connect(mniNodeSetEmpty, &QAction::triggered, this, [this] { mniNodeSetEmptyClick(); });
    connect(mniEraseNode, &QAction::triggered, this, [this] { mniEraseNodeClick(); });

    // Keys on the tree act on the selected item, as the node menu does.
    auto onTree = [this](const QKeySequence& key, void (TfrmTreskelEditor::*command)()) {
        auto* shortcut = new QShortcut(key, tvXMLTree, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, command] {
            Handle([this] { tvXMLTreeClick(); });
            (this->*command)();
        });
    };
    onTree(QKeySequence::Copy, &TfrmTreskelEditor::mniCopyClick);
    onTree(QKeySequence::Paste, &TfrmTreskelEditor::mniPasteClick);
    onTree(QKeySequence::Delete, &TfrmTreskelEditor::mniEraseNodeClick);

    auto onWindow = [this](const QKeySequence& key, auto command) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, command);
    };
    onWindow(QKeySequence::Open, [this] { btnLoadClick(); });
    onWindow(QKeySequence::Save, [this] { btnSaveClick(); });
    onWindow(QKeySequence(Qt::Key_F5), [this] { Handle([this] { RefreshTree(); }); });

    connect(mniFind, &QAction::triggered, FFindDialog, &TFindDialog::Open);
    connect(mniFindNext, &QAction::triggered, this, [this] { FFindDialog->FindNext(false); });
    connect(mniFindPrevious, &QAction::triggered, this, [this] { FFindDialog->FindNext(true); });
}

bool TfrmTreskelEditor::eventFilter(QObject* watched, QEvent* event) {
    // The fields' key-down events; the field still handles the key itself.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (watched == edXPath)
            edXPathKeyDown(key->key(), key->modifiers());
        else if (watched == edNodeText)
            edNodeTextKeyDown(key->key(), key->modifiers());
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmTreskelEditor::closeEvent(QCloseEvent* event) {
    if (MayDiscardChanges())
        event->accept();
    else
        event->ignore();
}

bool TfrmTreskelEditor::MayDiscardChanges() {
    if (!isWindowModified())
        return true;
    switch (FDialogs.AskToSaveChanges(
        this, QStringLiteral("The document has changed since it was loaded or saved. "
                             "Save the changes?"))) {
    case gui::Dialogs::Choice::Save: {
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

void TfrmTreskelEditor::SetModified(bool modified) {
    setWindowModified(modified);
}

std::string TfrmTreskelEditor::PathText() const {
    return edXPath->text().toStdString();
}

} // namespace treskel::editor
