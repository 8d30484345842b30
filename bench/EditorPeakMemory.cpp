// SPDX-License-Identifier: MIT
// Memory of the editor window with a large file, one figure per process:
//   treskel_editor_peak_memory library FILE   the library's own load (TTreskel)
//   treskel_editor_peak_memory editor FILE    the window opening the file with its tree shown
//   treskel_editor_peak_memory expand FILE    the window expanding the document element
//   treskel_editor_peak_memory end FILE       ...and going to its last row (End)
// library and editor print the growth of the peak resident set during the load, in MB and as a
// multiple of the file size; expand and end print what the expansion added: heap in
// use, resident set and peak resident set, in MB.

#include "Dialogs.h"
#include "tkMain.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTreeView>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <malloc.h>
#include <string>
#include <sys/resource.h>

namespace {

double Megabytes(double bytes) {
    return bytes / 1e6;
}

double PeakBytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) * 1024.0;
}

double ResidentBytes() {
    std::ifstream status("/proc/self/statm");
    double size = 0;
    double resident = 0;
    status >> size >> resident;
    return resident * static_cast<double>(sysconf(_SC_PAGESIZE));
}

double HeapBytes() {
    return static_cast<double>(mallinfo2().uordblks);
}

class QuietDialogs : public treskel::gui::Dialogs {
public:
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override {
        std::cerr << text.toStdString() << "\n";
        std::exit(1);
    }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    Choice AskToSaveChanges(QWidget*, const QString&) override { return Choice::Discard; }
    std::optional<QString> AskForText(QWidget*, const QString&, const QString&,
                                      const QString&) override {
        return std::nullopt;
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 3 ? argv[1] : "";
    if (mode != "library" && mode != "editor" && mode != "expand" && mode != "end") {
        std::cerr << "usage: treskel_editor_peak_memory library|editor|expand|end FILE\n";
        return 2;
    }
    const std::string file = argv[2];
    const auto fileSize = static_cast<double>(std::filesystem::file_size(file));
    auto report = [&](double grown) {
        std::cout << mode << ": " << Megabytes(grown) << " MB, " << grown / fileSize
                  << " x the file\n";
    };
    if (mode == "library") {
        const double before = PeakBytes();
        treskel::TTreskel treskel;
        treskel.LoadFromFileAtomically(file);
        report(PeakBytes() - before);
        return 0;
    }

    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QuietDialogs dialogs;
    treskel::editor::TfrmTreskelEditor window(dialogs);
    window.show();
    QApplication::processEvents();
    if (mode == "editor") {
        const double before = PeakBytes();
        window.LoadFile(QString::fromStdString(file));
        QApplication::processEvents();
        report(PeakBytes() - before);
        return 0;
    }

    // The declaration's item is selected, which leaves the document element collapsed.
    window.findChild<QLineEdit*>(QStringLiteral("edXPath"))->setText(QStringLiteral("/xml"));
    window.LoadFile(QString::fromStdString(file));
    QApplication::processEvents();
    auto* tree = window.findChild<QTreeView*>(QStringLiteral("tvXMLTree"));
    QAbstractItemModel* model = tree->model();
    const QModelIndex element = model->index(1, 0, model->index(0, 0));
    const double heap = HeapBytes();
    const double resident = ResidentBytes();
    const double peak = PeakBytes();
    tree->expand(element);
    if (mode == "end") {
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
        QApplication::sendEvent(tree, &end);
    }
    QApplication::processEvents();
    std::cout << mode << " (" << model->rowCount(element) << " items): heap "
              << Megabytes(HeapBytes() - heap) << " MB, resident "
              << Megabytes(ResidentBytes() - resident) << " MB, peak "
              << Megabytes(PeakBytes() - peak) << " MB\n";
    return 0;
}
