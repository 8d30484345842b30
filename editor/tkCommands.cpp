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
namespace {

// "*" and not "*.*", which would hide files without an extension.
const QString kFileFilter = QStringLiteral("XML File (*.xml);;Any File (*)");

// Refuses text that is not an XML document with a root element, naming what is wrong; the
// prefixes declared at scope count as declared around the root.
void RequireXml(const std::string& text, const std::string& refusal, const XmlNode& scope) {
    XmlDocument document;
    try {
        document.LoadFromXML(text, scope);
    } catch (const Exception& error) {
        throw Exception(refusal + "\n" + error.what());
    }
    if (!document.DocumentElement())
        throw Exception(refusal);
}

} // namespace

bool TfrmTreskelEditor::LoadFile(const QString& fileName) {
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
    Handle([this] {
        const std::string path = FTreskel->ExpandPath(PathText());
        if (FTreskel->NodeExists(path))
            RefreshTree();
        else
            Edit(EditName(QStringLiteral("Set")),
                 [&] { FTreskel->SetValue(path, Variant(edNodeText->text().toStdString())); });
    });
}

void TfrmTreskelEditor::edNodeTextKeyDown() {
    Edit(EditName(QStringLiteral("Set")),
         [this] { FTreskel->SetValue(PathText(), Variant(edNodeText->text().toStdString())); });
}

void TfrmTreskelEditor::mniCopyClick() {
    Handle([this] {
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(FTreskel->GetNodeXML(PathText())));
    });
}

void TfrmTreskelEditor::ApplyXml(const QString& name, const std::string& text,
                                 const std::string& refusal) {
    Handle([&] {
        const std::string path = FTreskel->ExpandPath(PathText());
        RequireXml(text, refusal, FTreskel->FindNode(path));
        Edit(name, [&] { FTreskel->PasteXML(path, text); });
    });
}

void TfrmTreskelEditor::mniPasteClick() {
    ApplyXml(EditName(QStringLiteral("Paste into")),
             QGuiApplication::clipboard()->text().toStdString(),
             "The clipboard holds no XML: nothing was pasted.");
}

void TfrmTreskelEditor::actApplySourceClick() {
    ApplyXml(EditName(QStringLiteral("Apply Source to")), edXMLSource->toPlainText().toStdString(),
             "The source pane holds no XML: nothing was applied.");
}

void TfrmTreskelEditor::mniNodeSetEmptyClick() {
    Edit(EditName(QStringLiteral("Empty")), [this] { FTreskel->SetNodeEmpty(PathText()); });
}

void TfrmTreskelEditor::mniEraseNodeClick() {
    Edit(EditName(QStringLiteral("Erase")), [this] {
        const std::string parentPath = TTreskel::ParentPath(PathText());
        FTreskel->EraseNode(PathText());
        edXPath->setText(QString::fromStdString(parentPath));
    });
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
