// SPDX-License-Identifier: MIT
// Loading and saving files, and unsaved changes.

#include "EditorTestSupport.h"

#include <iconv.h>

#include <QCloseEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QUrl>

using treskel::test::EditorHarness;
using Choice = treskel::gui::Dialogs::Choice;

// Drives a whole editor window through the harness and checks what loading, saving, closing and
// dropping files do to the document and its view. Answers for the file dialogs and the save
// question are queued on editor->dialogs before the step that needs them; that object also records
// the requests, questions, messages and errors the tests then read. A click on Load or Save with
// no answer queued counts as a cancelled dialog. Change, Sample and the recent file helpers set up
// or read state that several tests share. Files that a test writes go into editor->dir, so the
// sample family file is only ever read or copied.
class FilesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<EditorHarness> editor;

    // Makes a change that must be saved: a new element Son under Uncle.
    void Change() const {
        // The text is set before the path is entered, because entering the path of a missing
        // element is what creates it, with the text then in the node field. The result is Son =
        // 'Leo'.
        editor->NodeText()->setText(QStringLiteral("Leo"));
        editor->Enter(editor->XPath(), QStringLiteral("/Family/Uncle/Son"));
        // A failing QVERIFY leaves only this helper, not the test that called it; the test goes on
        // but is still reported as failed.
        QVERIFY(editor->window->isWindowModified());
    }

    // text converted with the C library's iconv; empty when it cannot be.
    static QByteArray Converted(const char* to, const char* from, const QByteArray& text) {
        // iconv_open takes the target encoding first and the source second, the order this helper
        // keeps. It returns -1 cast to iconv_t when the library does not know the pair.
        iconv_t conversion = iconv_open(to, from);
        if (conversion == reinterpret_cast<iconv_t>(-1))
            return {};
        // iconv wants a pointer to writable input and moves it forward as it reads, so it works on
        // a copy and text stays as it was.
        QByteArray in = text;
        // Four bytes of room for each input byte, and 16 more, leave space for growth: a Big5
        // character of two bytes can become three in UTF-8. Were the buffer too small, iconv would
        // fail and the result would be empty.
        QByteArray out(text.size() * 4 + 16, '\0');
        char* inPointer = in.data();
        char* outPointer = out.data();
        std::size_t inLeft = static_cast<std::size_t>(in.size());
        std::size_t outLeft = static_cast<std::size_t>(out.size());
        // A result of -1 covers bytes that are invalid or cut short as well as a full buffer. It
        // is kept in a variable so that the descriptor is closed on success and failure alike.
        const bool converted = iconv(conversion, &inPointer, &inLeft, &outPointer, &outLeft) !=
                               static_cast<size_t>(-1);
        iconv_close(conversion);
        if (!converted)
            return {};
        // iconv has moved outPointer just past the last byte written, so the distance from the
        // start is the true length. A single Chinese character of three UTF-8 bytes gets a buffer
        // of 28 bytes and is cut to the 2 bytes of its Big5 form.
        out.truncate(static_cast<qsizetype>(outPointer - out.data()));
        return out;
    }

    // A copy of the sample file under a name of its own in the test's folder.
    QString Sample(const QString& name) const {
        // QFile::copy does not overwrite, so a name used twice in one test would keep the file
        // already there.
        const QString fileName = editor->dir.filePath(name);
        QFile::copy(treskel::test::FamilyFile(), fileName);
        return fileName;
    }
    // The Recent Files menu as it is shown.
    QStringList RecentFiles() const {
        QStringList files;
        // The menu may hold hidden actions, which a user does not see, so they are left out. The
        // path is read from the action's data, not from its caption.
        for (QAction* item : editor->window->findChild<QMenu*>("mnuRecentFiles")->actions()) {
            if (item->isVisible())
                files.append(item->data().toString());
        }
        return files;
    }
    void ChooseRecentFile(qsizetype index) const {
        // The index counts hidden actions too, so it agrees with a position in RecentFiles only
        // while no hidden action stands before it. 0 is the file used last.
        editor->window->findChild<QMenu*>("mnuRecentFiles")->actions().at(index)->trigger();
    }
    // Drops data onto a widget of the window, as a drag from a file manager ends.
    static void Drop(QWidget* target, const QList<QUrl>& urls) {
        // The events only point to this object, which is gone when Drop returns. A handler that
        // opens the file later must therefore have taken the URLs out by then.
        QMimeData data;
        data.setUrls(urls);
        const QPoint centre = target->rect().center();
        // The enter event has to come before the drop, as in a real drag, since it is there that a
        // widget says whether it takes the data.
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }

private slots:
    // Qt Test calls this before each test function and each row of a data-driven one, so queued
    // answers and recorded requests do not carry over.
    void init() { editor = std::make_unique<EditorHarness>(); }
    // Runs after a failed test as well. Without it the assignment in init would build the new
    // harness while the old window still existed.
    void cleanup() { editor.reset(); }

    void startsEmpty() {
        QCOMPARE(editor->Tree()->model()->rowCount(), 0);
        QCOMPARE(editor->FileName()->text(), QString());
        QCOMPARE(editor->XPath()->text(), QString());
        QCOMPARE(editor->Source()->toPlainText(), QString());
        // The title carries the modified mark only while the document has unsaved changes.
        QCOMPARE(editor->window->windowTitle(), QStringLiteral("Treskel Editor[*]"));
        // windowTitle returns the [*] placeholder as it was set, modified or not, so the title
        // alone cannot show this.
        QVERIFY(!editor->window->isWindowModified());
    }

    void loadAsksForAFileAndShowsIt() {
        // The path is only typed here, not entered, so the selection checked below must come from
        // the load itself.
        editor->XPath()->setText(QStringLiteral("/Family/Father"));
        editor->Load(treskel::test::FamilyFile());

        QCOMPARE(editor->dialogs.openRequests.size(), 1);
        QCOMPARE(editor->dialogs.openRequests[0].title, QStringLiteral("Load XML File"));
        // "*", not "*.*": files without an extension must show too.
        QCOMPARE(editor->dialogs.openRequests[0].filter,
                 QStringLiteral("XML File (*.xml);;Any File (*)"));
        // Nothing has been loaded yet, so there is no earlier name to offer.
        QCOMPARE(editor->dialogs.openRequests[0].preset, QString());
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());
        // The selection follows the path field.
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Father = 'Orvald'"}));
        QCOMPARE(editor->dialogs.errors, QStringList{});

        // The dialog offers the name chosen last; cancelling it changes nothing.
        QTest::mouseClick(editor->Button("btnLoad"), Qt::LeftButton);
        // No answer was queued for this second click, so the dialog ends as cancelled after
        // recording what it was offered.
        QCOMPARE(editor->dialogs.openRequests[1].preset, treskel::test::FamilyFile());
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Father = 'Orvald'"}));
    }

    void loadClearsTheContext() {
        editor->Load(treskel::test::FamilyFile());
        // Once this path is entered, a click on My writes the relative path My. Checking that
        // first gives the last check its meaning: only a load that drops the context brings back
        // the full path /Family/My for the same click.
        editor->Enter(editor->XPath(), QStringLiteral("/Family//Father"));
        editor->Click({"Family", "My"});
        QCOMPARE(editor->XPath()->text(), QStringLiteral("My"));
        editor->Load(treskel::test::FamilyFile());
        editor->Click({"Family", "My"});
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/My"));
    }

    void failedLoadKeepsEverything_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // none: the file is not made
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("large"); // loaded as a large file, on a thread
        // Four kinds of bad file times two ways of loading give eight rows; the suffix keeps their
        // names apart, as in "not XML" and "not XML, large".
        for (bool large : {false, true}) {
            const char* how = large ? ", large" : "";
            // An empty reason is contained in any text, so for a missing file only the file's name
            // is required in the message.
            QTest::addRow("missing file%s", how) << "missing.xml" << QByteArray() << "" << large;
            // The folder the test works in, typed or dropped as if it were a file.
            QTest::addRow("a directory%s", how) << "." << QByteArray() << "directory" << large;
            QTest::addRow("not XML%s", how)
                << "notes.xml" << QByteArray("just some notes") << "line 1" << large;
            QTest::addRow("broken XML%s", how)
                << "broken.xml" << QByteArray("<a>\n  <b>\n</a>\n") << "line 3, column" << large;
        }
    }
    // Loads a good file, notes the selection and source, then tries the bad one. Everything
    // visible must be as before, and a save must still write the good document.
    void failedLoadKeepsEverything() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        QFETCH(bool, large);
        // A copy is loaded because the save at the end writes over this file.
        const QString good = editor->dir.filePath(QStringLiteral("good.xml"));
        QFile::copy(treskel::test::FamilyFile(), good);
        editor->Load(good);
        editor->Click({"Family", "My"});
        const QString source = editor->Source()->toPlainText();

        const QString bad = editor->dir.filePath(name);
        // A null array means that no file is written, while the directory row's name "." resolves
        // to the test's folder itself.
        if (!content.isNull())
            treskel::test::WriteFile(bad, content);
        // Lowered only after the good file is in, so it is the failing load alone that goes
        // through the thread.
        if (large)
            editor->window->SetLargeFileSize(0);
        editor->Load(bad);

        QCOMPARE(editor->dialogs.errors.size(), 1);
        const QString error = editor->dialogs.errors.first();
        QVERIFY2(error.contains(bad), qPrintable(error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(editor->FileName()->text(), good);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "My"}));
        QCOMPARE(editor->Source()->toPlainText(), source);

        // A save afterwards writes the document that was kept, not an empty one.
        editor->dialogs.saveAnswers.enqueue(good);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        // Nothing was edited, so the saved file must equal the sample byte for byte.
        QCOMPARE(treskel::test::ReadFile(good),
                 treskel::test::ReadFile(treskel::test::FamilyFile()));
    }

    // A large file loads on a thread while a progress dialog shows; the file size that counts
    // as large is lowered so that a small file takes that way.
    void largeFileLoadsWithProgress() {
        editor->window->SetLargeFileSize(0);
        // Three outcomes can be told apart: still empty when no progress dialog was found,
        // "hidden" when it was not both visible and modal, or else its label.
        QString shown;
        // Load does not return until the file is in, so the look at the dialog is scheduled
        // beforehand. The timer fires when events are processed during the load.
        QTimer::singleShot(0, editor->window.get(), [&] {
            if (auto* progress = editor->window->findChild<QProgressDialog*>())
                shown = progress->isVisible() && progress->isModal() ? progress->labelText()
                                                                     : QStringLiteral("hidden");
        });
        editor->Load(treskel::test::FamilyFile());

        QCOMPARE(shown, QStringLiteral("Loading family.xml…"));
        // The dialog must be gone from the window's children, not merely hidden, or a later search
        // for it would find the old one.
        QVERIFY(!editor->window->findChild<QProgressDialog*>());
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());
        QCOMPARE(editor->Expand({"Family"}),
                 (QStringList{"Father = 'Orvald'", "Mother = 'Sunnet'", "My", "Uncle"}));
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void cancellingALoadKeepsTheDocument() {
        editor->LoadText("<Kept><Item/></Kept>");
        const QString kept = editor->FileName()->text();
        editor->Click({"Kept", "Item"});
        editor->window->SetLargeFileSize(0);
        // As in the test above, the timer acts while Load is still waiting. The only push button
        // of the progress dialog is its Cancel button.
        QTimer::singleShot(0, editor->window.get(), [&] {
            auto* progress = editor->window->findChild<QProgressDialog*>();
            // On failure this leaves the lambda only; the load then runs to its end and the checks
            // below fail as well.
            QVERIFY(progress);
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        });
        editor->Load(treskel::test::FamilyFile());

        // The name, the selection and the path must all survive, and a cancel is not an error, so
        // no message may appear.
        QCOMPARE(editor->FileName()->text(), kept);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Kept", "Item"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Kept/Item"));
        QCOMPARE(editor->dialogs.errors, QStringList{});
        QVERIFY(!editor->window->findChild<QProgressDialog*>());

        // The next load goes through.
        editor->Load(treskel::test::FamilyFile());
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());
    }

    void saveWritesTheDocumentAndKeepsTheView() {
        editor->Load(treskel::test::FamilyFile());
        Change();
        // The target has no extension and already holds text, so one save shows both that the name
        // is used as chosen and that old content is replaced.
        const QString target = editor->dir.filePath(QStringLiteral("out"));
        treskel::test::WriteFile(target, "old content");
        editor->dialogs.saveAnswers.enqueue(target);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);

        QCOMPARE(editor->dialogs.saveRequests.size(), 1);
        QCOMPARE(editor->dialogs.saveRequests[0].title, QStringLiteral("Save XML File"));
        QCOMPARE(editor->dialogs.saveRequests[0].filter,
                 QStringLiteral("XML File (*.xml);;Any File (*)"));
        QCOMPARE(editor->dialogs.saveRequests[0].preset, treskel::test::FamilyFile());
        QCOMPARE(editor->FileName()->text(), target); // no extension added
        QVERIFY(!editor->window->isWindowModified());
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Uncle", "Son = 'Leo'"}));
        QCOMPARE(editor->XPath()->text(), QStringLiteral("/Family/Uncle/Son"));

        // The file is read back with the library and not through the window, which proves what is
        // on disk. The second value shows that parts not edited were written too.
        treskel::TTreskel saved;
        saved.LoadFromFileAtomically(target.toStdString());
        QCOMPARE(saved.GetValueStr("/Family/Uncle/Son"), std::string("Leo"));
        QCOMPARE(saved.GetValueStr("/Family/My/Child[2]"), std::string("Donald Duck"));

        // Cancelling the dialog saves nothing.
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        // This click had no answer queued. The preset is now the file saved before, no longer the
        // one loaded.
        QCOMPARE(editor->dialogs.saveRequests[1].preset, target);
        QCOMPARE(editor->FileName()->text(), target);
    }

    void big5FileIsEditedAndSavedBackAsBig5() {
        // The literal is UTF-8 and becomes Big5 bytes here, so the declaration and the bytes agree
        // when the editor reads them.
        const QByteArray big5 = Converted("BIG5", "UTF-8",
                                          "<?xml version=\"1.0\" encoding=\"Big5\"?>\n"
                                          "<家族>\n\t<父親 名字=\"王大明\">中文</父親>\n</家族>\n");
        // Converted returns an empty array when the system's iconv lacks Big5; stopping here keeps
        // that apart from a fault in the editor.
        QVERIFY(!big5.isEmpty());
        editor->LoadText(big5);
        QVERIFY(editor->dialogs.errors.isEmpty());
        QCOMPARE(editor->Expand({"家族"}), (QStringList{"父親 = '中文'"}));

        // The path selects the element first; text entered in the node field then replaces the
        // value of that selected element.
        editor->Enter(editor->XPath(), QStringLiteral("/家族/父親"));
        editor->Enter(editor->NodeText(), QStringLiteral("繁體字"));
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"家族", "父親 = '繁體字'"}));

        const QString target = editor->dir.filePath(QStringLiteral("saved.xml"));
        editor->dialogs.saveAnswers.enqueue(target);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        QVERIFY(editor->dialogs.errors.isEmpty());
        // Still Big5: read back through a plain conversion, it is the edited document.
        QCOMPARE(Converted("UTF-8", "BIG5", treskel::test::ReadFile(target)),
                 QByteArray("<?xml version=\"1.0\" encoding=\"Big5\"?>\n"
                            "<家族>\n\t<父親 名字=\"王大明\">繁體字</父親>\n</家族>\n"));
    }

    void keyboardShortcutsLoadSaveAndRefresh() {
        // Queued before the key press, since the dialog asks for its answer while the key is being
        // handled.
        editor->dialogs.openAnswers.enqueue(treskel::test::FamilyFile());
        QTest::keyClick(editor->window.get(), Qt::Key_O, Qt::ControlModifier);
        QCOMPARE(editor->FileName()->text(), treskel::test::FamilyFile());

        // No save answer is queued, so the shortcut is proved by the request alone and nothing is
        // written.
        QTest::keyClick(editor->window.get(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(editor->dialogs.saveRequests.size(), 1);

        editor->XPath()->setText(QStringLiteral("/Family/Mother"));
        QTest::keyClick(editor->window.get(), Qt::Key_F5);
        QCOMPARE(editor->SelectedCaptions(), (QStringList{"Family", "Mother = 'Sunnet'"}));
    }

    void recentFilesAreTheLastEightOpenedOrSaved() {
        QStringList opened;
        // Prepending keeps the newest first: after the loop opened runs from sample9 down to
        // sample0, and the first eight end with sample2.
        for (int index = 0; index < 10; ++index) {
            opened.prepend(Sample(QStringLiteral("sample%1.xml").arg(index)));
            editor->Load(opened.first());
        }
        QCOMPARE(RecentFiles(), opened.mid(0, 8));

        // Opened again, a file moves to the top and is not listed twice; saved files count.
        editor->Load(opened[5]);
        // opened[5] is sample4. It was within the eight already, so moving it to the top changes
        // the order but drops no file.
        opened.move(5, 0);
        QCOMPARE(RecentFiles(), opened.mid(0, 8));
        const QString saved = editor->dir.filePath(QStringLiteral("saved.xml"));
        editor->dialogs.saveAnswers.enqueue(saved);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        // One new entry pushes the last one out: saved.xml comes in at the top and sample2 leaves
        // the list.
        opened.prepend(saved);
        QCOMPARE(RecentFiles(), opened.mid(0, 8));

        // A file that failed to load is not listed.
        editor->Load(editor->dir.filePath(QStringLiteral("missing.xml")));
        QCOMPARE(RecentFiles(), opened.mid(0, 8));

        // The next window offers the same files.
        editor->Open();
        QCOMPARE(RecentFiles(), opened.mid(0, 8));
        // The list is also checked in the settings, which is where it outlives a window.
        QCOMPARE(editor->settings.value("RecentFiles").toStringList(), opened.mid(0, 8));
    }

    void choosingARecentFileOpensIt() {
        const QString first = Sample(QStringLiteral("first.xml"));
        const QString second = Sample(QStringLiteral("second.xml"));
        editor->Load(first);
        editor->Load(second);
        Change();

        // Unsaved changes are asked about first.
        editor->dialogs.choices.enqueue(Choice::Cancel);
        // The list is second, first at this point, so index 1 is the file not open now.
        ChooseRecentFile(1);
        QCOMPARE(editor->dialogs.questions.size(), 1);
        QCOMPARE(editor->FileName()->text(), second);
        editor->dialogs.choices.enqueue(Choice::Discard);
        ChooseRecentFile(1);
        QCOMPARE(editor->FileName()->text(), first);
        QCOMPARE(RecentFiles(), (QStringList{first, second}));

        // A file that is gone is taken off the list, with a message, and nothing else changes.
        QFile::remove(second);
        // Opening first has turned the list round, so the same index now means second, the file
        // just removed.
        ChooseRecentFile(1);
        QCOMPARE(editor->dialogs.messages.size(), 1);
        QVERIFY2(editor->dialogs.messages.first().contains(second),
                 qPrintable(editor->dialogs.messages.first()));
        QCOMPARE(RecentFiles(), QStringList{first});
        QCOMPARE(editor->FileName()->text(), first);
        // The missing file is reported as a message and not as a load error, so the two records
        // are checked separately.
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void droppedFileOpensAfterTheQuestion() {
        const QString dropped = Sample(QStringLiteral("dropped.xml"));
        editor->Load(treskel::test::FamilyFile());
        Change();
        editor->dialogs.choices.enqueue(Choice::Discard);
        Drop(editor->Tree()->viewport(), {QUrl::fromLocalFile(dropped)});
        // The file may open only after Drop has returned, so the check repeats while events are
        // processed.
        QTRY_COMPARE(editor->FileName()->text(), dropped);
        QCOMPARE(editor->dialogs.questions.size(), 1);
        QVERIFY(!editor->window->isWindowModified());

        // Onto the source pane too, where the file's name is not typed in as text.
        const QString other = Sample(QStringLiteral("other.xml"));
        // The document has no changes after the first drop, so no answer to a question is queued
        // for this one.
        Drop(editor->Source()->viewport(), {QUrl::fromLocalFile(other)});
        QTRY_COMPARE(editor->FileName()->text(), other);
        QCOMPARE(editor->Source()->toPlainText(), editor->DocumentXml());

        // What is not a local file is not opened.
        Drop(editor->Tree()->viewport(), {QUrl(QStringLiteral("https://example.org/a.xml"))});
        // There is no event to wait for when nothing should happen. The short wait gives a delayed
        // open the time to show itself.
        QTest::qWait(20);
        QCOMPARE(editor->FileName()->text(), other);
        QCOMPARE(editor->dialogs.errors, QStringList{});
    }

    void fileDialogsStartInTheCurrentFilesFolder() {
        const QString loaded = Sample(QStringLiteral("loaded.xml"));
        editor->Load(loaded);
        // A second folder is needed: with both files in one folder a stale preset could still lead
        // to the right place.
        QVERIFY(QDir(editor->dir.path()).mkdir(QStringLiteral("elsewhere")));
        const QString saved = editor->dir.filePath(QStringLiteral("elsewhere/saved.xml"));
        editor->dialogs.saveAnswers.enqueue(saved);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        // The request was made before the save took effect, so it still names the loaded file.
        QCOMPARE(editor->dialogs.saveRequests.last().preset, loaded);

        // The dialogs are given the current file, which puts them in its folder.
        QTest::mouseClick(editor->Button("btnLoad"), Qt::LeftButton);
        QCOMPARE(editor->dialogs.openRequests.last().preset, saved);
        QTest::mouseClick(editor->Button("btnSave"), Qt::LeftButton);
        QCOMPARE(editor->dialogs.saveRequests.last().preset, saved);
    }

    void unsavedChangesAskBeforeClosing_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("choice");
        QTest::addColumn<bool>("saveDialogAnswers");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // No question is expected in this row, so its choice has no meaning and only fills the
        // column.
        QTest::newRow("unchanged") << false << 0 << false << true << false;
        QTest::newRow("discard") << true << int(Choice::Discard) << false << true << false;
        QTest::newRow("cancel") << true << int(Choice::Cancel) << false << false << false;
        QTest::newRow("save") << true << int(Choice::Save) << true << true << true;
        // Choosing Save and then cancelling the file dialog must keep the window open, or the
        // changes would be lost.
        QTest::newRow("save, dialog cancelled")
            << true << int(Choice::Save) << false << false << false;
    }
    void unsavedChangesAskBeforeClosing() {
        QFETCH(bool, change);
        QFETCH(int, choice);
        QFETCH(bool, saveDialogAnswers);
        editor->Load(treskel::test::FamilyFile());
        if (change)
            Change();
        QCOMPARE(editor->window->isWindowModified(), change);
        // Queued for the unchanged row as well; the count of questions below shows that it was not
        // asked for.
        editor->dialogs.choices.enqueue(Choice(choice));
        const QString target = editor->dir.filePath(QStringLiteral("saved.xml"));
        if (saveDialogAnswers)
            editor->dialogs.saveAnswers.enqueue(target);

        // close returns whether the window accepted the close event. QTEST compares it with the
        // named column of the current row.
        QTEST(editor->window->close(), "closed");
        QCOMPARE(editor->dialogs.questions.size(), change ? 1 : 0);
        QTEST(QFile::exists(target), "saved");
    }

    void unsavedChangesAskBeforeLoading() {
        editor->Load(treskel::test::FamilyFile());
        Change();
        editor->dialogs.choices.enqueue(Choice::Cancel);
        editor->Load(treskel::test::FamilyFile());
        QCOMPARE(editor->dialogs.questions.size(), 1);
        // The one request is that of the first load: the question comes before the file dialog, so
        // a cancel never reaches it.
        QCOMPARE(editor->dialogs.openRequests.size(), 1); // the load stopped at the question
        QVERIFY(editor->Reveal({"Family", "Uncle", "Son = 'Leo'"}));

        editor->dialogs.choices.enqueue(Choice::Discard);
        editor->Load(treskel::test::FamilyFile());
        QVERIFY(!editor->window->isWindowModified());
        // The same file is loaded again, so the missing Son shows that the document was really
        // replaced.
        QVERIFY(!editor->Reveal({"Family", "Uncle", "Son = 'Leo'"}));
    }
};

QTEST_MAIN(FilesTest)
#include "FilesTest.moc"
