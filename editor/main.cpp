// SPDX-License-Identifier: MIT
// TreskelEditor: opens the editor window, on the file named on the command line if any.

#include "tkMain.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QScreen>
#include <QSettings>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    // The settings (the recent files) are kept under these names.
    QApplication::setOrganizationName(QStringLiteral("Treskel"));
    QApplication::setApplicationName(QStringLiteral("Treskel Editor"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Edit an XML document by path."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The XML file to open."),
                                 QStringLiteral("[file]"));
    parser.process(application);

    treskel::gui::WidgetDialogs dialogs;
    QSettings settings;
    treskel::editor::TfrmTreskelEditor frmTreskelEditor(dialogs, &settings);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        frmTreskelEditor.move(screen->availableGeometry().center() -
                              frmTreskelEditor.rect().center());
    frmTreskelEditor.show();
    if (const QStringList files = parser.positionalArguments(); !files.isEmpty())
        frmTreskelEditor.LoadFile(files.first());
    return QApplication::exec();
}
