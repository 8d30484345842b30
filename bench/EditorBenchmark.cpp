// SPDX-License-Identifier: MIT
// The editor window with large files, as a user sees it: opening a file with its tree shown
// (the file loaded, the tree's first items made, the source pane set and the window painted),
// beside the library's own load of the same file; expanding a wide node and going to its last
// row; Expand All on a shelf of the 100 MB catalogue and on its whole library.

#include "Dialogs.h"
#include "LargeDocument.h"
#include "tkMain.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTreeView>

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
    std::optional<QString> AskForText(QWidget*, const QString&, const QString&,
                                      const QString&) override {
        return std::nullopt;
    }
    QStringList errors;
};

// The 100 MB catalogue, written once per run.
const QString& LargeCatalogue() {
    static QTemporaryDir directory;
    static const QString file = [] {
        const QString name = directory.filePath(QStringLiteral("catalogue.xml"));
        treskel::bench::WriteCatalogue(name.toStdString(), 2950);
        return name;
    }();
    return file;
}

struct Fixture {
    explicit Fixture(const std::function<void(const std::string&)>& write)
        : file(directory.filePath(QStringLiteral("large.xml"))), window(dialogs) {
        write(file.toStdString());
        window.show();
        QApplication::processEvents();
    }
    explicit Fixture(QString existing) : file(std::move(existing)), window(dialogs) {
        window.show();
        QApplication::processEvents();
    }
    bool Failed(benchmark::State& state) {
        if (dialogs.errors.isEmpty())
            return false;
        state.SkipWithError(dialogs.errors.first().toStdString().c_str());
        return true;
    }
    QTreeView* Tree() { return window.findChild<QTreeView*>(QStringLiteral("tvXMLTree")); }
    QModelIndex DocumentElement() {
        // The top-level item holds the declaration, then the document element.
        return Tree()->model()->index(1, 0, Tree()->model()->index(0, 0));
    }

    QTemporaryDir directory;
    QString file;
    FailingDialogs dialogs;
    treskel::editor::TfrmTreskelEditor window;
};

void OpenAndShow(benchmark::State& state, Fixture& fixture) {
    for (auto _ : state) {
        fixture.window.LoadFile(fixture.file);
        QApplication::processEvents(); // paints the window
        if (fixture.Failed(state))
            return;
    }
    state.counters["bytes"] = static_cast<double>(QFileInfo(fixture.file).size());
}

// Expands the document element of a freshly refreshed tree; with goToEnd, then presses End in
// the tree, which selects the element's last row and scrolls to it.
void ExpandDocumentElement(benchmark::State& state,
                           const std::function<void(const std::string&)>& write,
                           bool goToEnd = false) {
    Fixture fixture(write);
    fixture.window.LoadFile(fixture.file);
    // Refreshes select the declaration's item, which leaves the document element collapsed
    // and keeps the source pane small.
    fixture.window.findChild<QLineEdit*>(QStringLiteral("edXPath"))
        ->setText(QStringLiteral("/xml"));
    QTreeView* tree = fixture.Tree();
    for (auto _ : state) {
        state.PauseTiming();
        fixture.window.RefreshTree();
        QApplication::processEvents();
        state.ResumeTiming();
        const QModelIndex element = fixture.DocumentElement();
        tree->expand(element);
        if (goToEnd) {
            QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
            QApplication::sendEvent(tree, &end);
        }
        QApplication::processEvents();
        if (fixture.Failed(state))
            return;
    }
    state.counters["items"] = tree->model()->rowCount(fixture.DocumentElement());
    state.counters["last"] = tree->currentIndex().row();
}

// Expand All (the View menu's) on the item of path in a freshly refreshed tree.
void ExpandAll(benchmark::State& state, const QString& path) {
    Fixture fixture(LargeCatalogue());
    fixture.window.LoadFile(fixture.file);
    fixture.window.findChild<QLineEdit*>(QStringLiteral("edXPath"))->setText(path);
    QAction* expandAll = fixture.window.findChild<QAction*>(QStringLiteral("actExpandAll"));
    for (auto _ : state) {
        state.PauseTiming();
        fixture.window.RefreshTree();
        QApplication::processEvents();
        state.ResumeTiming();
        expandAll->trigger();
        QApplication::processEvents();
        if (fixture.Failed(state))
            return;
    }
    int expanded = 0;
    std::function<void(const QModelIndex&)> count = [&](const QModelIndex& item) {
        if (!fixture.Tree()->isExpanded(item))
            return;
        ++expanded;
        for (int row = 0; row < fixture.Tree()->model()->rowCount(item); ++row)
            count(fixture.Tree()->model()->index(row, 0, item));
    };
    count(fixture.Tree()->model()->index(0, 0));
    state.counters["expanded"] = expanded;
}

void BM_OpenAndShowCatalogue(benchmark::State& state) {
    Fixture fixture([](const std::string& file) { treskel::bench::WriteCatalogue(file); });
    OpenAndShow(state, fixture);
}
void BM_OpenAndShowFlatCatalogue(benchmark::State& state) {
    Fixture fixture(treskel::bench::WriteFlatCatalogue);
    OpenAndShow(state, fixture);
}
void BM_OpenAndShowLargeCatalogue(benchmark::State& state) {
    Fixture fixture(LargeCatalogue());
    OpenAndShow(state, fixture);
}
// The library's load of the same file, for the editor's figure to be measured against.
void BM_LibraryLoadLargeCatalogue(benchmark::State& state) {
    treskel::TTreskel treskel;
    const std::string file = LargeCatalogue().toStdString();
    for (auto _ : state)
        treskel.LoadFromFileAtomically(file);
    state.counters["bytes"] = static_cast<double>(QFileInfo(LargeCatalogue()).size());
}
void BM_ExpandCatalogueRoot(benchmark::State& state) {
    ExpandDocumentElement(state,
                          [](const std::string& file) { treskel::bench::WriteCatalogue(file); });
}
void BM_ExpandFlatCatalogueRoot(benchmark::State& state) {
    ExpandDocumentElement(state, treskel::bench::WriteFlatCatalogue);
}
void WriteWideNode(const std::string& file) {
    treskel::bench::WriteWideNode(file, 400'000);
}
void BM_ExpandWideNode(benchmark::State& state) {
    ExpandDocumentElement(state, WriteWideNode);
}
void BM_ExpandWideNodeAndGoToEnd(benchmark::State& state) {
    ExpandDocumentElement(state, WriteWideNode, true);
}
void BM_ExpandAllOfAShelf(benchmark::State& state) {
    ExpandAll(state, QStringLiteral("/Library/Shelf"));
}
// The whole library stops at the rows Expand All shows at most.
void BM_ExpandAllOfTheLibrary(benchmark::State& state) {
    ExpandAll(state, QStringLiteral("/Library"));
}

} // namespace

BENCHMARK(BM_OpenAndShowCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_OpenAndShowFlatCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_OpenAndShowLargeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_LibraryLoadLargeCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5);
BENCHMARK(BM_ExpandCatalogueRoot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandFlatCatalogueRoot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandWideNode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandWideNodeAndGoToEnd)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandAllOfAShelf)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpandAllOfTheLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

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
