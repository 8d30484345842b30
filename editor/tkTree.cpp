// SPDX-License-Identifier: MIT
// The tree: a model of the document whose items are made as the view needs them; the item
// whose path the path field holds is selected; a click shows the selected item; Expand All and
// Collapse All.

#include "tkMain.h"

#include "FindDialog.h"
#include "XmlTreeModel.h"
#include "XmlTreeView.h"

#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressDialog>

#include <algorithm>

namespace treskel::editor {
namespace {

// The source pane shows this much of a node's XML at most: larger texts freeze the pane. The
// value field shows as much of a value: a line edit lays its whole text out, at some forty
// bytes a character.
constexpr std::size_t kSourcePaneLimit = 1'000'000;
constexpr std::size_t kValueFieldLimit = 1'000'000;

// The first bytes of text, at most limit of them and never ending inside a character.
std::size_t CharacterBoundaryBefore(const std::string& text, std::size_t limit) {
    while (limit > 0 && (static_cast<unsigned char>(text[limit]) & 0xC0) == 0x80)
        --limit;
    return limit;
}

// The beginning of text up to cut, and what says how much is left out after separator.
QString Beginning(const std::string& text, std::size_t cut, const QString& separator) {
    const QString more = QLocale().formattedDataSize(static_cast<qint64>(text.size() - cut), 1,
                                                     QLocale::DataSizeSIFormat);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(cut)) + separator +
           QStringLiteral("… %1 more not shown").arg(more);
}

// The beginning of xml that fits into the pane, cut at a line end where one is near the
// limit and never inside a character, and a last line that says how much is left out.
QString SourcePaneText(const std::string& xml) {
    if (xml.size() <= kSourcePaneLimit)
        return QString::fromStdString(xml);
    std::size_t cut = xml.rfind('\n', kSourcePaneLimit);
    if (cut == std::string::npos || cut < kSourcePaneLimit / 2)
        cut = CharacterBoundaryBefore(xml, kSourcePaneLimit);
    return Beginning(xml, cut, QStringLiteral("\n"));
}

} // namespace

void TfrmTreskelEditor::RefreshTree() {
    FTreeModel->Reset();
    const QModelIndex top = FTreeModel->index(0, 0);
    tvXMLTree->expand(top);

    // An empty path field names the top-level item; otherwise the field must hold the
    // absolute path of an item, exactly as the item lists write it.
    const std::string path = PathText();
    const QModelIndex match = path.empty() ? top : FTreeModel->IndexOfPath(path);
    if (match.isValid()) {
        if (FTreeModel->hasChildren(match))
            tvXMLTree->expand(match);
        tvXMLTree->SelectAndReveal(match);
    }
    if (!tvXMLTree->SelectedIndex().isValid())
        tvXMLTree->setCurrentIndex(top);
    // A node deeper than the tree shows stays in the fields, its ancestor selected; a refusal
    // the edit met stays in the status bar before the notice of that.
    const XmlNode node = match.isValid() && match != top ? FTreskel->FindNode(path) : XmlNode();
    if (node && FTreeModel->Node(match) != node) {
        if (lblMessage->text().isEmpty())
            TellShownAncestor();
        ShowFields(node);
    } else {
        tvXMLTreeClick();
    }
}

void TfrmTreskelEditor::ShowNode(const XmlNode& node) {
    const QModelIndex index = FTreeModel->IndexOfNode(node);
    if (!index.isValid())
        return;
    tvXMLTree->SelectAndReveal(index);
    if (FTreeModel->Node(index) != node)
        TellShownAncestor();
    // The find dialog may stand over the tree: the match is scrolled out from under it, or
    // else the dialog moves off the match.
    if (!tvXMLTree->ScrollClearOf(index, *FFindDialog))
        FFindDialog->MoveClearOf(tvXMLTree->GlobalRowRect(index));
    ShowFields(node);
}

XmlNode TfrmTreskelEditor::FindStart() {
    // The node the fields show, when the selected item stands for it as its ancestor.
    const QModelIndex selected = tvXMLTree->SelectedIndex();
    if (FFieldsNode && FTreeModel->Node(selected) != FFieldsNode &&
        FTreeModel->IndexOfNode(FFieldsNode) == selected)
        return FFieldsNode;
    return FTreeModel->Node(selected);
}

void TfrmTreskelEditor::TellShownAncestor() {
    ShowError(QStringLiteral("The node lies deeper than the %1 levels the tree shows: its "
                             "ancestor at the deepest level is selected.")
                  .arg(QLocale().toString(static_cast<qulonglong>(TXmlTreeModel::kDeepestLevel))));
}

void TfrmTreskelEditor::actExpandAllClick() {
    ClearMessage();
    const QModelIndex item = tvXMLTree->SelectedIndex();
    if (!item.isValid())
        return;
    QProgressDialog progress(QStringLiteral("Expanding %1…").arg(item.data().toString()),
                             QStringLiteral("Cancel"), 0, FExpandAllRows, this);
    progress.setObjectName(QStringLiteral("dlgExpandProgress"));
    progress.setWindowTitle(QStringLiteral("Expand All"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(FExpandAllProgressDelay);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    const auto outcome = tvXMLTree->ExpandAll(item, FExpandAllRows, [&](int rows) {
        progress.setValue(std::min(rows, FExpandAllRows - 1));
        return !progress.wasCanceled();
    });
    progress.hide();
    const QLocale locale;
    switch (outcome) {
    case TXmlTreeView::TExpandOutcome::Whole:
        break;
    case TXmlTreeView::TExpandOutcome::Limited:
        ShowError(QStringLiteral("Expand All stopped before %1 rows; the rest stays collapsed.")
                      .arg(locale.toString(FExpandAllRows)));
        break;
    case TXmlTreeView::TExpandOutcome::Cancelled:
        ShowError(QStringLiteral("Expand All cancelled: the tree is as it was."));
        break;
    }
}

void TfrmTreskelEditor::actCollapseAllClick() {
    const QModelIndex item = tvXMLTree->SelectedIndex();
    if (item.isValid())
        tvXMLTree->CollapseAll(item);
}

void TfrmTreskelEditor::tvXMLTreeClick() {
    const QModelIndex item = tvXMLTree->SelectedIndex();
    if (item.isValid())
        ShowFields(FTreeModel->Node(item));
}

void TfrmTreskelEditor::ShowFields(const XmlNode& node) {
    FFieldsNode = node;
    edXPath->setText(QString::fromStdString(FTreskel->GetNodePath(node)));
    const std::string path = PathText();
    const std::string value = FTreskel->GetValue(path).ToString();
    const bool cut = value.size() > kValueFieldLimit;
    edNodeText->setText(cut ? Beginning(value, CharacterBoundaryBefore(value, kValueFieldLimit),
                                        QStringLiteral(" "))
                            : QString::fromStdString(value));
    FCutValue = cut ? edNodeText->text() : QString();
    std::string xml = FTreskel->GetNodeXML(path);
    // A node of several lines has its first line indented as in the file, in line with the
    // lines after it, which keep the file's indentation.
    if (xml.find('\n') != std::string::npos)
        if (const auto place = FTreskel->Document().PlaceInSource(node))
            xml.insert(0, place->indentation);
    edXMLSource->setPlainText(SourcePaneText(xml));
    FSourcePane = {edXMLSource->toPlainText(), edXPath->text(), xml.size() > kSourcePaneLimit};
}

void TfrmTreskelEditor::tvXMLTreeContextPopup(QPoint mousePos) {
    const QModelIndex item = tvXMLTree->SelectedIndex();
    if (!item.isValid())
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
