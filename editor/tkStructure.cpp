// SPDX-License-Identifier: MIT
// The commands that change the shape of the document where the user stands: insert an element
// before, after or inside the selected node, add an attribute, insert a comment, rename,
// duplicate, move up and down among siblings, delete, and moves and copies dropped in the tree.

#include "tkMain.h"

#include "XmlTreeModel.h"
#include "XmlTreeView.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>

#include <cstddef>

namespace treskel::editor {
namespace {

// The listed sibling before or after node, a listed node; none at either end. The parent's
// listed children give it by position, without a walk over the text and comments between.
XmlNode ListedSibling(const XmlNode& node, bool after) {
    const std::size_t index = node.ListedIndex();
    if (!after && index == 0)
        return {};
    return node.Parent().ListedChildAt(after ? index + 1 : index - 1);
}

} // namespace

void TfrmTreskelEditor::CreateStructureCommands() {
    // In the Edit menu, and after the node menu's own items; the keys work in the tree, where
    // the node the user stands on is, and leave the text fields their own keys.
    mnuEdit->addSeparator();
    ppmNodeMenu->addSeparator();
    auto command = [this](const char* name, const QString& caption, const QKeySequence& key,
                          void (TfrmTreskelEditor::*work)(), bool inNodeMenu = true) {
        auto* action = new QAction(caption, this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WidgetShortcut);
        tvXMLTree->addAction(action);
        mnuEdit->addAction(action);
        if (inNodeMenu)
            ppmNodeMenu->addAction(action);
        connect(action, &QAction::triggered, this, [this, work] {
            // The command acts on the selected node: the fields show it first, as a click does.
            Handle([this] { tvXMLTreeClick(); });
            (this->*work)();
        });
        return action;
    };
    actInsertBefore = command("actInsertBefore", QStringLiteral("Insert Element &Before…"),
                              QKeySequence(Qt::SHIFT | Qt::ALT | Qt::Key_Insert),
                              &TfrmTreskelEditor::actInsertBeforeClick);
    actInsertAfter =
        command("actInsertAfter", QStringLiteral("Insert Element &After…"),
                QKeySequence(Qt::ALT | Qt::Key_Insert), &TfrmTreskelEditor::actInsertAfterClick);
    actInsertChild = command("actInsertChild", QStringLiteral("Insert Element as &Child…"),
                             QKeySequence(Qt::Key_Insert), &TfrmTreskelEditor::actInsertChildClick);
    actAddAttribute = command("actAddAttribute", QStringLiteral("Add A&ttribute…"),
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A),
                              &TfrmTreskelEditor::actAddAttributeClick);
    actInsertComment = command("actInsertComment", QStringLiteral("Insert Co&mment…"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M),
                               &TfrmTreskelEditor::actInsertCommentClick);
    actRename = command("actRename", QStringLiteral("Re&name…"), QKeySequence(Qt::Key_F2),
                        &TfrmTreskelEditor::actRenameClick);
    actDuplicate =
        command("actDuplicate", QStringLiteral("D&uplicate"), QKeySequence(Qt::CTRL | Qt::Key_D),
                &TfrmTreskelEditor::actDuplicateClick);
    actMoveUp = command("actMoveUp", QStringLiteral("Move &Up"), QKeySequence(Qt::ALT | Qt::Key_Up),
                        &TfrmTreskelEditor::actMoveUpClick);
    actMoveDown =
        command("actMoveDown", QStringLiteral("Move &Down"), QKeySequence(Qt::ALT | Qt::Key_Down),
                &TfrmTreskelEditor::actMoveDownClick);
    // The node menu has Erase Node already, which this is.
    actDelete = command("actDelete", QStringLiteral("De&lete"), QKeySequence(QKeySequence::Delete),
                        &TfrmTreskelEditor::mniEraseNodeClick, false);

    connect(tvXMLTree, &TXmlTreeView::NodeDropped, this,
            [this](const QString& source, const QModelIndex& target, XmlPlace place, bool copy) {
                Handle([&] {
                    const XmlNode node = FTreeModel->Node(target);
                    if (!node)
                        return;
                    // The target is read while its item stands; the edit waits until the drag
                    // has ended, as it rebuilds the tree the drop is still reading.
                    const std::string to = FTreskel->ExpandPath(FTreskel->GetNodePath(node));
                    QTimer::singleShot(0, this,
                                       [this, from = source.toStdString(), to, place, copy] {
                                           DropNode(from, to, place, copy);
                                       });
                });
            });
}

void TfrmTreskelEditor::DropNode(const std::string& source, const std::string& target,
                                 XmlPlace place, bool copy) {
    ClearMessage();
    EditExpanded(copy ? QStringLiteral("Copy") : QStringLiteral("Move"), source,
                 FTreskel->CurrentPath(), [&](const std::string& path) {
                     const std::string made = copy ? FTreskel->CopyNode(path, target, place)
                                                   : FTreskel->MoveNode(path, target, place);
                     edXPath->setText(QString::fromStdString(made));
                 });
}

void TfrmTreskelEditor::InsertElement(XmlPlace place, const QString& command) {
    const std::optional<QString> name = FDialogs.AskForText(
        this, QStringLiteral("Insert Element"), QStringLiteral("Name of the new element:"), {});
    if (!name)
        return;
    Edit(command, [&](const std::string& path) {
        edXPath->setText(
            QString::fromStdString(FTreskel->InsertElement(path, place, name->toStdString())));
    });
}

void TfrmTreskelEditor::actInsertBeforeClick() {
    InsertElement(XmlPlace::Before, QStringLiteral("Insert Element Before"));
}

void TfrmTreskelEditor::actInsertAfterClick() {
    InsertElement(XmlPlace::After, QStringLiteral("Insert Element After"));
}

void TfrmTreskelEditor::actInsertChildClick() {
    InsertElement(XmlPlace::Inside, QStringLiteral("Insert Element Into"));
}

void TfrmTreskelEditor::actAddAttributeClick() {
    const std::optional<QString> name = FDialogs.AskForText(
        this, QStringLiteral("Add Attribute"), QStringLiteral("Name of the new attribute:"), {});
    if (!name)
        return;
    Edit(QStringLiteral("Add Attribute to"), [&](const std::string& path) {
        // To the element selected, or to the element of the attribute selected.
        const std::string element =
            KindAt(path) == kAttributeNode ? TTreskel::ParentPath(path) : path;
        const std::string attribute = name->toStdString();
        // The name goes into a path: only a name, never path syntax, may come through.
        if (!IsValidXmlName(attribute))
            throw Exception("\"" + attribute + "\" is not an XML name.");
        const std::string made = element + "/@" + attribute;
        if (KindAt(element) != kElementNode)
            throw Exception("Only an element takes attributes: \"" + element + "\" is none.");
        if (FTreskel->NodeExists(made))
            throw Exception("\"" + element + "\" has an attribute \"" + attribute + "\" already.");
        FTreskel->SetValueStr(made, {});
        edXPath->setText(QString::fromStdString(made));
    });
}

void TfrmTreskelEditor::actInsertCommentClick() {
    const std::optional<QString> text = FDialogs.AskForText(
        this, QStringLiteral("Insert Comment"), QStringLiteral("Text of the comment:"), {});
    if (!text)
        return;
    Edit(QStringLiteral("Insert Comment at"), [&](const std::string& path) {
        // Before the node; into the document when it is the document, where nothing can stand
        // beside it. The node stays selected: comments are no items of the tree.
        const XmlPlace place = KindAt(path) == kDocumentNode ? XmlPlace::Inside : XmlPlace::Before;
        FTreskel->InsertComment(path, place, text->toStdString());
    });
}

void TfrmTreskelEditor::actRenameClick() {
    const XmlNode node = SelectedNode();
    if (!node)
        return;
    const std::optional<QString> name =
        FDialogs.AskForText(this, QStringLiteral("Rename"), QStringLiteral("New name:"),
                            QString::fromStdString(node.Name()));
    if (!name)
        return;
    Edit(QStringLiteral("Rename"), [&](const std::string& path) {
        edXPath->setText(QString::fromStdString(FTreskel->RenameNode(path, name->toStdString())));
    });
}

void TfrmTreskelEditor::actDuplicateClick() {
    Edit(QStringLiteral("Duplicate"), [&](const std::string& path) {
        edXPath->setText(QString::fromStdString(FTreskel->CopyNode(path, path, XmlPlace::After)));
    });
}

void TfrmTreskelEditor::MoveAmongSiblings(bool down) {
    QString told;
    Edit(down ? QStringLiteral("Move Down") : QStringLiteral("Move Up"),
         [&](const std::string& path) {
             const XmlNode node = FTreskel->NodeExists(path) ? FTreskel->FindNode(path) : XmlNode();
             if (!node.IsListed()) {
                 told = QStringLiteral("Move Up and Move Down move elements and instructions "
                                       "among their siblings: \"%1\" stays where it is.")
                            .arg(QString::fromStdString(path));
                 return;
             }
             const XmlNode sibling = ListedSibling(node, down);
             if (!sibling) {
                 told = QStringLiteral("\"%1\" is the %2 of its siblings already.")
                            .arg(QString::fromStdString(path),
                                 down ? QStringLiteral("last") : QStringLiteral("first"));
                 return;
             }
             const std::string target = FTreskel->ExpandPath(FTreskel->GetNodePath(sibling));
             edXPath->setText(QString::fromStdString(
                 FTreskel->MoveNode(path, target, down ? XmlPlace::After : XmlPlace::Before)));
         });
    if (!told.isEmpty())
        ShowError(told);
}

void TfrmTreskelEditor::actMoveUpClick() {
    MoveAmongSiblings(false);
}

void TfrmTreskelEditor::actMoveDownClick() {
    MoveAmongSiblings(true);
}

} // namespace treskel::editor
