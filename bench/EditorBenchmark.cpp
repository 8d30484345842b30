// Opening a large file in the editor window and showing it, as a user sees it: the file is
// loaded, the tree filled and the source pane set, and the window painted.

#include "Dialogs.h"
#include "LargeDocument.h"
#include "tkMain.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

// Answers nothing; an error ends the benchmark with its message.
class FailingDialogs : public treskel::gui::Dialogs {
public:
    void ShowMessage(QWidget*, const QString&) override {}
    void ShowError(QWidget*, const QString& text) override { errors.append(text); }
    QString OpenFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    Choice AskToSaveChanges(QWidget*, const QString&) override { return Choice::Discard; }
    QStringList errors;
};

struct Fixture {
    explicit Fixture(const std::function<void(const std::string&)>& write)
        : file(directory.filePath(QStringLiteral("large.xml"))), window(dialogs) {
        write(file.toStdString());
        window.show();
        QApplication::processEvents();
    }
    bool Failed(benchmark::State& state) {
        if (dialogs.errors.isEmpty())
            return false;
        state.SkipWithError(dialogs.errors.first().toStdString().c_str());
        return true;
    }
    QTreeWidgetItem* DocumentElement() {
        // The top-level item holds the declaration, then the document element.
        return window.findChild<QTreeWidget*>(QStringLiteral("tvXMLTree"))
            ->topLevelItem(0)
            ->child(1);
    }

    QTemporaryDir directory;
    QString file;
    FailingDialogs dialogs;
    treskel::editor::TfrmTreskelEditor window;
};

void OpenAndShow(benchmark::State& state, const std::function<void(const std::string&)>& write) {
    Fixture fixture(write);
    for (auto _ : state) {
        fixture.window.LoadFile(fixture.file);
        QApplication::processEvents(); // paints the window
        if (fixture.Failed(state))
            return;
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(fixture.file).size());
}

void ExpandDocumentElement(benchmark::State& state,
                           const std::function<void(const std::string&)>& write) {
    Fixture fixture(write);
    fixture.window.LoadFile(fixture.file);
    // Refreshes select the declaration's item, which leaves the document element collapsed
    // and keeps the source pane small.
    fixture.window.findChild<QLineEdit*>(QStringLiteral("edXPath"))
        ->setText(QStringLiteral("/xml"));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.window.RefreshTree();
        QApplication::processEvents();
        state.ResumeTiming();
        fixture.DocumentElement()->setExpanded(true);
        QApplication::processEvents();
        if (fixture.Failed(state))
            return;
    }
    state.counters["items"] = fixture.DocumentElement()->childCount();
}

void BM_OpenAndShowCatalogue(benchmark::State& state) {
    OpenAndShow(state, [](const std::string& file) { treskel::bench::WriteCatalogue(file); });
}
void BM_OpenAndShowFlatCatalogue(benchmark::State& state) {
    OpenAndShow(state, treskel::bench::WriteFlatCatalogue);
}
void BM_ExpandCatalogueRoot(benchmark::State& state) {
    ExpandDocumentElement(state,
                          [](const std::string& file) { treskel::bench::WriteCatalogue(file); });
}
void BM_ExpandFlatCatalogueRoot(benchmark::State& state) {
    ExpandDocumentElement(state, treskel::bench::WriteFlatCatalogue);
}

} // namespace

BENCHMARK(BM_OpenAndShowCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_OpenAndShowFlatCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_ExpandCatalogueRoot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandFlatCatalogueRoot)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
