// SPDX-License-Identifier: MIT
// TreskelDemo: writes a small sample document to a file in two ways and reads it back in two
// ways, showing each value read.

#include "Dialogs.h"
#include "Unit1.h"

#include <QApplication>
#include <QDir>

namespace {

// The file that all four buttons use.
std::string SampleFileName() {
#ifdef Q_OS_WIN
    return "C:\\Test.xml";
#else
    return QDir::home().filePath(QStringLiteral("Test.xml")).toStdString();
#endif
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    treskel::gui::WidgetDialogs dialogs;
    treskel::demo::TForm1 Form1(SampleFileName(), dialogs);
    Form1.show();
    return application.exec();
}
