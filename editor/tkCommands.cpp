// SPDX-License-Identifier: MIT
// The commands: load and save, recent files, go to or create a path, set a value, the node
// menu, copying the selected item's path or value, and applying the source pane.

#include "tkMain.h"

#include "LoadWithProgress.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QUndoStack>

namespace treskel::editor {

// What refuses text for a paste or an apply: notDone starts the message of text that does not
// parse, which goes on with the parser's reason and where it is (line and column in the text);
// noXml is the whole message for text that parses but holds no element.
struct XmlRefusal {
    const char* notDone;
    const char* noXml;
};

namespace {

// "*" and not "*.*", which would hide files without an extension.
const QString kFileFilter = QStringLiteral("XML File (*.xml);;Any File (*)");

// Refuses text that is not an XML document with a root element; the prefixes declared at scope
// count as declared around the root.
void RequireXml(const std::string& text, const XmlRefusal& refusal, const XmlNode& scope) {
    XmlDocument document;
    try {
        document.LoadFromXML(text, scope);
    } catch (const Exception& error) {
        throw Exception(std::string(refusal.notDone) + " " + error.what());
    }
    if (!document.DocumentElement())
        throw Exception(refusal.noXml);
}

} // namespace

bool TfrmTreskelEditor::LoadFile(const QString& fileName) {
    ClearMessage();
    bool loaded = false;
    Handle([&] {
        // Replaces the document only when the file parsed; otherwise the error is shown and
        // everything stays as it was.
        if (QFileInfo(fileName).size() > FLargeFileSize) {
            XmlDocument document;
            if (!LoadWithProgress(this, fileName, document))
                return; // cancelled
            FTreskel->TakeLoadedDocument(document);
        } else {
            FTreskel->LoadFromFileAtomically(fileName.toStdString());
        }
        loaded = true;
        edFileName->setText(fileName);
        // Steps of the document that was open do not apply to this one.
        FUndoStack->clear();
        FRecentFiles.Add(fileName);
        FillRecentFilesMenu();
        RefreshTree();
    });
    return loaded;
}

void TfrmTreskelEditor::OpenFile(const QString& fileName) {
    Handle([&] {
        if (MayDiscardChanges())
            LoadFile(fileName);
    });
}

void TfrmTreskelEditor::OpenRecentFile(const QString& fileName) {
    if (!QFileInfo::exists(fileName)) {
        FRecentFiles.Remove(fileName);
        FillRecentFilesMenu();
        FDialogs.ShowMessage(this, QStringLiteral("The file \"%1\" is not there any more; it was "
                                                  "taken off the recent files.")
                                       .arg(fileName));
        return;
    }
    OpenFile(fileName);
}

void TfrmTreskelEditor::btnLoadClick() {
    Handle([this] {
        if (!MayDiscardChanges())
            return;
        // The dialog starts in the current file's folder, offering its name.
        const QString current = edFileName->text();
        const QString fileName =
            FDialogs.OpenFileName(this, QStringLiteral("Load XML File"), kFileFilter,
                                  current.isEmpty() ? FLastLoadName : current);
        if (fileName.isEmpty())
            return;
        FLastLoadName = fileName;
        LoadFile(fileName);
    });
}

bool TfrmTreskelEditor::SaveDocument() {
    const QString fileName = FDialogs.SaveFileName(this, QStringLiteral("Save XML File"),
                                                   kFileFilter, edFileName->text());
    if (fileName.isEmpty())
        return false;
    FTreskel->SaveToFile(fileName.toStdString());
    edFileName->setText(fileName);
    FUndoStack->setClean();
    FRecentFiles.Add(fileName);
    FillRecentFilesMenu();
    return true;
}

void TfrmTreskelEditor::btnSaveClick() {
    Handle([this] { SaveDocument(); });
}

void TfrmTreskelEditor::edXPathKeyDown() {
    ClearMessage();
    Handle([this] {
        // Expanded once: a "//" in the text moves the context here, and nowhere again.
        const std::string contextBefore = FTreskel->CurrentPath();
        const std::string path = FTreskel->ExpandPath(PathText());
        if (FTreskel->NodeExists(path))
            RefreshTree();
        else if (!RefuseCutValue())
            EditExpanded(QStringLiteral("Set"), path, contextBefore, [this](const std::string& p) {
                FTreskel->SetValue(p, Variant(edNodeText->text().toStdString()));
            });
    });
}

bool TfrmTreskelEditor::RefuseCutValue() {
    if (FCutValue.isEmpty() || edNodeText->text() != FCutValue)
        return false;
    ShowError(QStringLiteral("The value field shows only the beginning of a long value, so it "
                             "cannot be written: nothing was changed."));
    return true;
}

void TfrmTreskelEditor::edNodeTextKeyDown() {
    if (RefuseCutValue())
        return;
    Edit(QStringLiteral("Set"), [this](const std::string& path) {
        const std::string value = edNodeText->text().toStdString();
        if (!value.empty() && KindAt(path) == kDocumentNode)
            throw Exception("\"" + path +
                            "\" is the document itself, which holds no value: the value was not "
                            "set. Give the path of an element or an attribute.");
        FTreskel->SetValue(path, Variant(value));
    });
}

int TfrmTreskelEditor::KindAt(const std::string& path) {
    return FTreskel->NodeExists(path) ? FTreskel->FindNode(path).Kind() : -1;
}

void TfrmTreskelEditor::mniCopyClick() {
    Handle([this] {
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(FTreskel->GetNodeXML(PathText())));
    });
}

void TfrmTreskelEditor::ApplyXml(const QString& command, const std::string& text,
                                 const XmlRefusal& refusal) {
    Edit(command, [&](const std::string& path) {
        RequireXml(text, refusal, FTreskel->FindNode(path));
        FTreskel->PasteXML(path, text);
    });
}

void TfrmTreskelEditor::mniPasteClick() {
    ApplyXml(QStringLiteral("Paste into"), QGuiApplication::clipboard()->text().toStdString(),
             {"The clipboard was not pasted.", "The clipboard holds no XML: nothing was pasted."});
}

void TfrmTreskelEditor::actApplySourceClick() {
    // The pane as it was shown applies to the node it was shown for without a change: no step.
    if (edXPath->text() == FSourcePane.path && edXMLSource->toPlainText() == FSourcePane.text) {
        ShowError(QStringLiteral("The source pane is unchanged: there is nothing to apply."));
        return;
    }
    if (FSourcePane.cut && edXPath->text() == FSourcePane.path) {
        ShowError(QStringLiteral("The source pane shows only the beginning of this node's XML, "
                                 "so it cannot be applied: nothing was changed."));
        return;
    }
    ApplyXml(
        QStringLiteral("Apply Source to"), edXMLSource->toPlainText().toStdString(),
        {"The source pane was not applied.", "The source pane holds no XML: nothing was applied."});
}

void TfrmTreskelEditor::mniNodeSetEmptyClick() {
    Edit(QStringLiteral("Empty"),
         [this](const std::string& path) { FTreskel->SetNodeEmpty(path); });
}

void TfrmTreskelEditor::mniEraseNodeClick() {
    QString kept;
    Edit(QStringLiteral("Erase"), [&](const std::string& path) {
        const int kind = KindAt(path);
        if (kind == kDocumentNode)
            kept = QStringLiteral("The document node cannot be erased. Node Set Empty removes "
                                  "everything in it.");
        if (kind == kAttributeNode)
            kept = QStringLiteral("Erase Node removes elements and the other nodes of the tree, "
                                  "not attributes: \"%1\" was kept. Node Set Empty empties its "
                                  "value.")
                       .arg(QString::fromStdString(path));
        const std::string parentPath = TTreskel::ParentPath(path);
        FTreskel->EraseNode(path);
        edXPath->setText(QString::fromStdString(parentPath));
    });
    if (!kept.isEmpty())
        ShowError(kept);
}

void TfrmTreskelEditor::actCopyPathClick() {
    Handle([this] {
        if (const XmlNode node = SelectedNode())
            // Absolute, whatever the context: the path as the command line prints it.
            QGuiApplication::clipboard()->setText(
                QString::fromStdString(FTreskel->ExpandPath(FTreskel->GetNodePath(node))));
    });
}

void TfrmTreskelEditor::actCopyValueClick() {
    Handle([this] {
        if (const XmlNode node = SelectedNode())
            QGuiApplication::clipboard()->setText(
                QString::fromStdString(FTreskel->GetValue(FTreskel->GetNodePath(node)).ToString()));
    });
}

} // namespace treskel::editor
