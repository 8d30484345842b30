// SPDX-License-Identifier: MIT
#pragma once

// The files last opened or saved, most recent first, kept in the settings so that the next
// run of the editor offers them again.

#include <QStringList>

class QSettings;

namespace treskel::editor {

class TRecentFiles {
public:
    static constexpr qsizetype kLimit = 8;

    // settings is not owned; without settings the list lives as long as this object.
    explicit TRecentFiles(QSettings* settings);

    QStringList Files() const;
    // Puts a file first (by its absolute name), dropping an earlier mention and whatever
    // goes beyond the limit.
    void Add(const QString& fileName);
    void Remove(const QString& fileName);

private:
    void Store(const QStringList& files);

    QSettings* FSettings;
    QStringList FFiles; // used without settings
};

} // namespace treskel::editor
