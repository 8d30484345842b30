// The commands: load and save, go to or create a path, set a value, and the node menu.

#include "tkMain.h"

#include "LoadWithProgress.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>

namespace treskel::editor {
namespace {

// "*" and not "*.*", which would hide files without an extension.
const QString kFileFilter = QStringLiteral("XML File (*.xml);;Any File (*)");

bool IsEnter(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Refuses text that is not an XML document with a root element, naming what is wrong.
void RequireXml(const std::string& text) {
    const std::string refusal = "The clipboard holds no XML: nothing was pasted.";
    XmlDocument document;
    try {
        document.LoadFromXML(text);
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
        SetModified(false);
        RefreshTree();
    });
    return loaded;
}

void TfrmTreskelEditor::btnLoadClick() {
    Handle([this] {
        if (!MayDiscardChanges())
            return;
        const QString fileName = FDialogs.OpenFileName(this, QStringLiteral("Load XML File"),
                                                       kFileFilter, FLastLoadName);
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
    SetModified(false);
    return true;
}

void TfrmTreskelEditor::btnSaveClick() {
    Handle([this] { SaveDocument(); });
}

void TfrmTreskelEditor::edXPathKeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    if (!IsEnter(key))
        return;
    Handle([this] {
        const std::string path = FTreskel->ExpandPath(PathText());
        if (FTreskel->NodeExists(path))
            RefreshTree();
        else
            Edit([&] { FTreskel->SetValue(path, Variant(edNodeText->text().toStdString())); });
    });
}

void TfrmTreskelEditor::edNodeTextKeyDown(int key, Qt::KeyboardModifiers /*shift*/) {
    if (!IsEnter(key))
        return;
    Edit([this] { FTreskel->SetValue(PathText(), Variant(edNodeText->text().toStdString())); });
}

void TfrmTreskelEditor::mniCopyClick() {
    Handle([this] {
        QGuiApplication::clipboard()->setText(
            QString::fromStdString(FTreskel->GetNodeXML(PathText())));
    });
}

void TfrmTreskelEditor::mniPasteClick() {
    Handle([this] {
        const std::string text = QGuiApplication::clipboard()->text().toStdString();
        RequireXml(text);
        Edit([&] { FTreskel->PasteXML(PathText(), text); });
    });
}

void TfrmTreskelEditor::mniNodeSetEmptyClick() {
    Edit([this] { FTreskel->SetNodeEmpty(PathText()); });
}

void TfrmTreskelEditor::mniEraseNodeClick() {
    Edit([this] {
        const std::string parentPath = TTreskel::ParentPath(PathText());
        FTreskel->EraseNode(PathText());
        edXPath->setText(QString::fromStdString(parentPath));
    });
}

} // namespace treskel::editor
