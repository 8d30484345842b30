// The tree: filled from the document's node lists, one level at a time as items are expanded;
// the item whose path the path field holds is selected; a click shows the selected item.

#include "tkMain.h"

#include "XmlTreeView.h"

#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

namespace treskel::editor {

void TfrmTreskelEditor::RefreshTree() {
    tvXMLTree->clear();
    auto* top = new TXmlTreeItem(QStringLiteral("/"), FTreskel->GetNode("/"), "/");
    tvXMLTree->addTopLevelItem(top);
    AddTreeItems(top);
    top->setExpanded(true);

    // An empty path field names the top-level item; otherwise the field must hold the
    // absolute path of an item, exactly as the item lists write it.
    const std::string path = PathText();
    if (TXmlTreeItem* match = path.empty() ? top : FindItemOfPath(top, path)) {
        for (QTreeWidgetItem* item = match; item; item = item->parent()) {
            if (item == match && !match->MayHaveItems())
                continue;
            item->setExpanded(true);
        }
        tvXMLTree->setCurrentItem(match);
        tvXMLTree->scrollToItem(match);
    }
    if (!tvXMLTree->SelectedItem())
        tvXMLTree->setCurrentItem(top);
    tvXMLTreeClick();
}

void TfrmTreskelEditor::AddTreeItems(TXmlTreeItem* parent) {
    parent->SetFilled();
    std::string path = parent->Path();
    if (!path.empty() && path.back() != '/')
        path += '/';

    // The items are added together, which is much faster for wide nodes; an error keeps
    // those made so far.
    QList<QTreeWidgetItem*> items;
    try {
        TTreskelNodeList* list = FTreskel->GetNodeList(path);
        for (bool more = list->First(); more; more = list->Next()) {
            std::string caption = list->ItemName();
            if (list->ItemIsValue())
                caption += " = '" + list->ItemText() + "'";
            auto* item = new TXmlTreeItem(QString::fromStdString(caption), list->ItemNode(),
                                          list->ItemPath());
            items.append(item);
            item->SetMayHaveItems(list->ItemHasSubNodes() || list->ItemHasAttributes());
        }
    } catch (...) {
        parent->addChildren(items);
        throw;
    }
    parent->addChildren(items);
}

TXmlTreeItem* TfrmTreskelEditor::FindItemOfPath(TXmlTreeItem* top, const std::string& path) {
    // Item paths extend their parent's path by one segment, so the way down follows the
    // segments of the path, filling only the items on it.
    for (TXmlTreeItem* item = top; item;) {
        TXmlTreeItem* next = nullptr;
        for (int index = 0; index < item->childCount() && !next; ++index) {
            auto* child = static_cast<TXmlTreeItem*>(item->child(index));
            const std::string& childPath = child->Path();
            if (childPath == path)
                return child;
            if (child->MayHaveItems() && path.size() > childPath.size() &&
                path.starts_with(childPath) && path[childPath.size()] == '/')
                next = child;
        }
        if (next && !next->IsFilled())
            AddTreeItems(next);
        item = next;
    }
    return nullptr;
}

void TfrmTreskelEditor::tvXMLTreeExpanded(QTreeWidgetItem* expanded) {
    auto* item = static_cast<TXmlTreeItem*>(expanded);
    if (item->MayHaveItems() && !item->IsFilled())
        AddTreeItems(item);
}

void TfrmTreskelEditor::tvXMLTreeClick() {
    TXmlTreeItem* item = tvXMLTree->SelectedItem();
    if (!item)
        return;
    edXPath->setText(QString::fromStdString(FTreskel->GetNodePath(item->Node())));
    const std::string path = PathText();
    edNodeText->setText(QString::fromStdString(FTreskel->GetValue(path).ToString()));
    edXMLSource->setPlainText(QString::fromStdString(FTreskel->GetNodeXML(path)));
}

void TfrmTreskelEditor::tvXMLTreeContextPopup(QPoint mousePos, bool& handled) {
    handled = true; // no other context menu, whatever happens here
    TXmlTreeItem* item = tvXMLTree->SelectedItem();
    if (!item)
        return;
    const QRect caption = tvXMLTree->CaptionRect(item);
    const bool inside =
        caption.left() < mousePos.x() && mousePos.x() < caption.left() + caption.width() &&
        caption.top() < mousePos.y() && mousePos.y() < caption.top() + caption.height();
    if (!inside)
        return;
    // The menu's commands act on the path in the path field: show the item the menu was
    // opened on there, in case the keyboard moved the selection since the last click.
    tvXMLTreeClick();
    ppmNodeMenu->popup(tvXMLTree->viewport()->mapToGlobal(mousePos));
}

} // namespace treskel::editor
