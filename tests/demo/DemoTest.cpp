// SPDX-License-Identifier: MIT
// The demonstration window, clicked through its real buttons; the message boxes are recorded.

#include "RecordingDialogs.h"
#include "Unit1.h"
#include <treskel/Treskel.h>

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// What the two readers show on the sample document.
const QStringList kDirectTexts{"Orvald",      "Sunnet",   "Mouse", "25",           "Cat",
                               "23",          "Mouse II", "1",     "Mickey Mouse", "15",
                               "Donald Duck", "14",       "35",    "Male",         "Brisa"};
// The same fifteen values as kDirectTexts in the same order, so an index means the same value in
// both lists. Those under My carry a path relative to /Family, and the Age of a Wife or Child is
// shown under its element's path, as in "My/Wife=23". The first Child has no index and the later
// ones count from 1.
const QStringList kPathTexts{"Orvald",
                             "Sunnet",
                             "My/@Name=Mouse",
                             "My/@Age=25",
                             "My/Wife=Cat",
                             "My/Wife=23",
                             "My/Child=Mouse II",
                             "My/Child=1",
                             "My/Child[1]=Mickey Mouse",
                             "My/Child[1]=15",
                             "My/Child[2]=Donald Duck",
                             "My/Child[2]=14",
                             "35",
                             "Male",
                             "Brisa"};

QString SampleFile() {
    return QStringLiteral(TRESKEL_EXAMPLES "/family.xml");
}

// A file that cannot be opened reads as empty, so a caller that must tell a missing file from an
// empty one checks QFile::exists itself.
QByteArray ReadBytes(const QString& fileName) {
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks return from this helper alone: a failure is recorded, but the calling test goes on.
// The file is closed on return, so a click that follows reads the full content.
void WriteBytes(const QString& fileName, const QByteArray& content) {
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// The document in a file, parsed and written again: the same for two files exactly when they
// hold the same declaration, elements, attributes (in order) and texts, however they are laid
// out.
QString Structure(const QString& fileName) {
    treskel::XmlDocument document;
    document.LoadFromFile(fileName.toStdString());
    return QString::fromStdString(document.SaveToXML());
}

// The list is taken by value, so the shared constants keep their texts. The index must lie within
// the list: With(kDirectTexts, 2, "") replaces "Mouse".
QStringList With(QStringList texts, int index, const QString& text) {
    texts[index] = text;
    return texts;
}

} // namespace

// Qt Test finds the slots by name: init and cleanup run around each data row, and a slot ending in
// _data fills the table of the test it is named after.
class DemoTest : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
        // Only the name is set here. The file does not exist until a writer or WriteBytes makes
        // it, which readersWithoutAFile relies on.
        file_ = dir_->filePath(QStringLiteral("Test.xml"));
        OpenForm(file_);
    }

    void cleanup() {
        // The window goes before the directory holding its file. The recorder lives as long as the
        // test object, so without the reset the texts of one row would be counted in the next.
        form_.reset();
        dir_.reset();
        dialogs_.Reset();
    }

    void windowHasFourButtonsCaptionedButton1() {
        QCOMPARE(form_->windowTitle(), QStringLiteral("Form1"));
        // The array is in the expected tab order, which the loop follows from each button to the
        // next; the last one has no successor here to compare with.
        const QPushButton* buttons[] = {form_->Button1, form_->Button2, form_->Button3,
                                        form_->Button4};
        const QRect places[] = {
            {100, 76, 75, 25}, {104, 116, 75, 25}, {112, 156, 75, 25}, {124, 200, 75, 25}};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(buttons[i]->text(), QStringLiteral("Button1"));
            QCOMPARE(buttons[i]->geometry(), places[i]);
            if (i < 3)
                QCOMPARE(buttons[i]->nextInFocusChain(), buttons[i + 1]);
        }
    }

    // Each writer is paired with each reader, and the expected texts depend on the reader alone.
    void eitherWriterThenEitherReaderShowsTheSampleValues_data() {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("reader");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("Button1, Button3") << 1 << 3 << kDirectTexts;
        QTest::newRow("Button1, Button4") << 1 << 4 << kPathTexts;
        QTest::newRow("Button2, Button3") << 2 << 3 << kDirectTexts;
        QTest::newRow("Button2, Button4") << 2 << 4 << kPathTexts;
    }

    void eitherWriterThenEitherReaderShowsTheSampleValues() {
        QFETCH(int, writer);
        QFETCH(int, reader);
        QFETCH(QStringList, expected);
        Click(writer);
        QCOMPARE(dialogs_.messages, QStringList());
        QCOMPARE(dialogs_.errors, QStringList());
        // Taken between the two clicks, so that the last comparison shows the reader left the file
        // as the writer made it.
        const QByteArray written = ReadBytes(file_);

        Click(reader);
        QCOMPARE(dialogs_.messages, expected);
        QCOMPARE(dialogs_.errors, QStringList());
        QCOMPARE(ReadBytes(file_), written);
    }

    void writerWritesTheSampleDocumentAgainAndAgain_data() {
        QTest::addColumn<int>("writer");
        QTest::newRow("Button1") << 1;
        QTest::newRow("Button2") << 2;
    }

    // Both writers match the sample file, and so each other.
    void writerWritesTheSampleDocumentAgainAndAgain() {
        QFETCH(int, writer);
        Click(writer);
        QCOMPARE(Structure(file_), Structure(SampleFile()));
        const QByteArray first = ReadBytes(file_);
        QVERIFY(first.startsWith(R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"));
        QVERIFY(first.contains("\n\t\t<Child Age=\"15\">Mickey Mouse</Child>\n"));

        // The second click finds the file already there and must replace it with identical bytes,
        // neither appending to it nor leaving another file beside it.
        Click(writer);
        QCOMPARE(ReadBytes(file_), first);
        QCOMPARE(QDir(dir_->path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList{"Test.xml"});
        QCOMPARE(dialogs_.errors, QStringList());
    }

    void writerReportsAFileItCannotWrite_data() {
        // The columns and rows go into the table of the test now being prepared, so both tests
        // share one list of writers.
        writerWritesTheSampleDocumentAgainAndAgain_data();
    }

    void writerReportsAFileItCannotWrite() {
        QFETCH(int, writer);
        // The directory "missing" is never created, so the file cannot be opened for writing. This
        // window replaces the one init opened.
        OpenForm(dir_->filePath("missing/Test.xml"));
        Click(writer);
        QCOMPARE(dialogs_.messages, QStringList());
        QCOMPARE(dialogs_.errors.size(), 1);
        QVERIFY2(dialogs_.errors[0].contains("missing/Test.xml"), qPrintable(dialogs_.errors[0]));
    }

    void readersWithoutAFile() {
        Click(4);
        // Five empty texts, as many as kPathTexts has entries without a "My/" prefix (Orvald,
        // Sunnet, 35, Male, Brisa); with no My element, nothing is shown for its parts.
        QCOMPARE(dialogs_.messages, QStringList(5, QString()));
        QCOMPARE(dialogs_.errors, QStringList());

        dialogs_.Reset();
        Click(3);
        QCOMPARE(dialogs_.messages, QStringList());
        QCOMPARE(dialogs_.errors.size(), 1);
        QVERIFY2(dialogs_.errors[0].contains(file_), qPrintable(dialogs_.errors[0]));
        QVERIFY(!QFile::exists(file_));
    }

    void readerOnAChangedSample_data() {
        QTest::addColumn<int>("reader");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("error"); // a part of the one error report, or none

        const QByteArray name = R"(Name="Mouse")";
        const QByteArray father = "<Father>Orvald</Father>";
        QTest::newRow("empty attribute, Button3")
            << 3 << name << QByteArray(R"(Name="")") << With(kDirectTexts, 2, "") << QString();
        QTest::newRow("empty attribute, Button4") << 4 << name << QByteArray(R"(Name="")")
                                                  << With(kPathTexts, 2, "My/@Name=") << QString();
        QTest::newRow("element without text, Button3")
            << 3 << father << QByteArray("<Father/>") << With(kDirectTexts, 0, "") << QString();
        QTest::newRow("element without text, Button4")
            << 4 << father << QByteArray("<Father/>") << With(kPathTexts, 0, "") << QString();

        QTest::newRow("missing element, Button3")
            << 3 << QByteArray("<Mother>Sunnet</Mother>") << QByteArray() << QStringList{"Orvald"}
            << "/Family/Mother";
        // The first nine texts end with "Mickey Mouse" at index 8; the "15" that would follow is
        // the attribute taken out.
        QTest::newRow("missing attribute, Button3")
            << 3 << QByteArray(R"(<Child Age="15">)") << QByteArray("<Child>")
            << kDirectTexts.mid(0, 9) << "/Family/My/Child[1]/@Age";
        // The replacement changes the start and end tags alike, so the document stays well-formed
        // and only the lookup fails, after the twelve texts up to "14".
        QTest::newRow("missing parent, Button3") << 3 << QByteArray("Uncle") << QByteArray("Aunt")
                                                 << kDirectTexts.mid(0, 12) << "/Family/Uncle";

        // The lower-case element, the comment and the processing instruction are passed over,
        // while the added Child is shown: "Daisy" and "4" come after "14" and before "35", making
        // seventeen texts.
        QTest::newRow("children not named Child, Button3")
            << 3 << QByteArray(R"(<Child Age="14">Donald Duck</Child>)")
            << QByteArray(R"(<Child Age="14">Donald Duck</Child><child Age="2">x</child>)"
                          R"(<!-- Child --><?Child Age="3"?><Child Age="4">Daisy</Child>)")
            << kDirectTexts.mid(0, 12) + QStringList{"Daisy", "4"} + kDirectTexts.mid(12)
            << QString();

        QTest::newRow("not XML, Button3")
            << 3 << QByteArray("</Family>") << QByteArray() << QStringList() << "Test.xml";
        QTest::newRow("not XML, Button4")
            << 4 << QByteArray("</Family>") << QByteArray() << QStringList() << "Test.xml";
    }

    // Reading shows empty values as empty text, ends at the first part the file lacks, and
    // never changes the file.
    void readerOnAChangedSample() {
        QFETCH(int, reader);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, expected);
        QFETCH(QString, error);
        QByteArray content = ReadBytes(SampleFile());
        // Without a match the replacement would do nothing and the row would test the plain
        // sample.
        QVERIFY(content.contains(from));
        content.replace(from, to);
        // The window is already open by now, so the reader has to load the file when clicked.
        WriteBytes(file_, content);

        Click(reader);
        QCOMPARE(dialogs_.messages, expected);
        if (error.isEmpty()) {
            QCOMPARE(dialogs_.errors, QStringList());
        } else {
            QCOMPARE(dialogs_.errors.size(), 1);
            QVERIFY2(dialogs_.errors[0].contains(error), qPrintable(dialogs_.errors[0]));
        }
        QCOMPARE(ReadBytes(file_), content);
    }

private:
    void OpenForm(const QString& fileName) {
        // The new window is built before the old one is destroyed, and both report to the same
        // recorder.
        form_ = std::make_unique<treskel::demo::TForm1>(fileName.toStdString(), dialogs_);
        form_->show();
        QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    }

    // Buttons are numbered from 1 to 4, so Click(3) presses buttons[2], which is Button3. The
    // click is delivered before the call returns, so callers check the recorded texts at once.
    void Click(int button) {
        QPushButton* buttons[] = {form_->Button1, form_->Button2, form_->Button3, form_->Button4};
        QTest::mouseClick(buttons[button - 1], Qt::LeftButton);
    }

    std::unique_ptr<QTemporaryDir> dir_;
    QString file_;
    treskel::test::RecordingDialogs dialogs_;
    // Declared last and so destroyed first, while the recorder it was given still exists.
    std::unique_ptr<treskel::demo::TForm1> form_;
};

QTEST_MAIN(DemoTest)
#include "DemoTest.moc"
