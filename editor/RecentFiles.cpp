// SPDX-License-Identifier: MIT
#include "RecentFiles.h"

#include <QFileInfo>
#include <QSettings>

namespace treskel::editor {
namespace {

// Keeps a list of absolute file names, under this key in the settings or in FFiles when there are
// none. Add and Remove read the list through Files, change their copy and write it back whole
// through Store.
const QString kKey = QStringLiteral("RecentFiles");

} // namespace

TRecentFiles::TRecentFiles(QSettings* settings) : FSettings(settings) {}

QStringList TRecentFiles::Files() const {
    // Read afresh each time: another window of the editor may have changed the list.
    return FSettings ? FSettings->value(kKey).toStringList() : FFiles;
}

void TRecentFiles::Add(const QString& fileName) {
    const QString absolute = QFileInfo(fileName).absoluteFilePath();
    QStringList files = Files();
    // Taking the name out first avoids duplicates: adding B to A, B gives B, A.
    files.removeAll(absolute);
    files.prepend(absolute);
    Store(files.mid(0, kLimit));
}

void TRecentFiles::Remove(const QString& fileName) {
    QStringList files = Files();
    files.removeAll(QFileInfo(fileName).absoluteFilePath());
    Store(files);
}

void TRecentFiles::Store(const QStringList& files) {
    if (FSettings)
        FSettings->setValue(kKey, files);
    else
        FFiles = files;
}

} // namespace treskel::editor
