// The release notes: each line of a block becomes one paragraph, formatted
// and weighted by its kind and indentation; blocks are one empty line apart
// and each pane opens at its first block.

#include "ui/dialogs/dialogregistration.h"
#include "ui/dialogs/releasenotes.h"
#include "ui/dialogs/whatsnew.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"
#include "ui/uiresources.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace
{
// The pane's paragraphs as "<text>|<weight>".
QStringList NoteParagraphs(const QTextEdit *edit)
{
    // The weight is that of the paragraph's last text fragment. An empty paragraph has no
    // fragments and keeps -1, so a separator line reads "|-1". In the expected values 75 is bold
    // and 50 is normal.
    QStringList paragraphs;
    for (QTextBlock block = edit->document()->begin(); block.isValid(); block = block.next()) {
        int weight = -1;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            weight = it.fragment().charFormat().fontWeight();
        paragraphs.append(QStringLiteral("%1|%2").arg(block.text()).arg(weight));
    }
    return paragraphs;
}

// Labels count down as in real notes: ManyBlocks(30, 6) runs from v1.30.0 to v1.1.0, each block
// with its label and six unindented lines.
ReleaseNoteBlocks ManyBlocks(int count, int lines)
{
    ReleaseNoteBlocks blocks;
    for (int b = 0; b < count; ++b) {
        QStringList block{QStringLiteral("v1.%1.0").arg(count - b)};
        for (int k = 0; k < lines; ++k)
            block.append(QStringLiteral("change %1 of release %2").arg(k).arg(b));
        blocks.append(block);
    }
    return blocks;
}
} // namespace

class TestWhatsNew : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lines_data();
    void lines();
    void blocksApart();
    void opensAtFirstBlock();
    void compiledNotes();
    void command();

private:
    QTemporaryDir m_settingsDir;
};

void TestWhatsNew::initTestCase()
{
    InitializeUiResources();
    QVERIFY(m_settingsDir.isValid());
    // Has to come before the first dialog, since QSettings::setPath does not affect settings
    // objects that already exist.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
}

void TestWhatsNew::lines_data()
{
    QTest::addColumn<QStringList>("block");
    QTest::addColumn<QStringList>("paragraphs");

    QTest::newRow("only the label") << QStringList({"v2.1.0"}) << QStringList({"v2.1.0:|75"});
    // A trailing colon makes a heading, and bold. Blanks after the colon do not hide it, and the
    // four-blank indentation of "Deep:" comes out as two.
    QTest::newRow("headings") << QStringList({"v2.1.0", "  Views:", "Grids:", "    Deep:  "})
                              << QStringList({"v2.1.0:|75", "  Views:|75", "Grids:|75", "  Deep:|75"});
    // Indented entries keep their indentation before the dash and lose trailing blanks. An
    // unindented one keeps its trailing blanks. A single blank is no level of its own: it stays in
    // the text, after the dash and its space.
    QTest::newRow("entries by level")
        << QStringList({"v2.1.0", "    deep entry  ", "  middle entry ", "top entry  ", " one blank"})
        << QStringList({"v2.1.0:|75", "    - deep entry|50", "  - middle entry|50", "- top entry  |50",
                        "-  one blank|50"});
    // Only the colon tells these two apart, so the heading is bold and the entry gets a dash.
    QTest::newRow("same text, heading and entry")
        << QStringList({"v2.1.0", "  Cuts:", "    Cuts"})
        << QStringList({"v2.1.0:|75", "  Cuts:|75", "    - Cuts|50"});
}

void TestWhatsNew::lines()
{
    QFETCH(QStringList, block);
    QFETCH(QStringList, paragraphs);

    QTextEdit edit;
    CWhatsNew::AppendReleaseNotes(&edit, block);
    QCOMPARE(NoteParagraphs(&edit), paragraphs);
}

void TestWhatsNew::blocksApart()
{
    CWhatsNew dialog;
    // The constructor has already filled both panes with the program's notes, so this also shows
    // that filling replaces the text. Three blocks of 2, 1 and 2 lines with two separators make
    // seven paragraphs; there is none before the first block or after the last.
    dialog.FillReleaseNotes({{"v3.0.0", "first"}, {"v2.0.0"}, {"v1.0.0", "  Old:"}}, {{"v3.0.0", "fixed"}});
    QCOMPARE(NoteParagraphs(dialog.FeaturesPane()),
             QStringList({"v3.0.0:|75", "- first|50", "|-1", "v2.0.0:|75", "|-1", "v1.0.0:|75", "  Old:|75"}));
    QCOMPARE(NoteParagraphs(dialog.BugFixesPane()), QStringList({"v3.0.0:|75", "- fixed|50"}));
}

void TestWhatsNew::opensAtFirstBlock()
{
    CWhatsNew dialog;
    dialog.show();
    // The pane sizes and scroll ranges checked below need a window that is really laid out, hence
    // the wait.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, 60000));
    // Leaves the first tab on purpose, so that the return to index 0 is the work of
    // FillReleaseNotes.
    dialog.Tabs()->setCurrentIndex(1);
    dialog.FillReleaseNotes(ManyBlocks(30, 6), ManyBlocks(20, 6));
    QCOMPARE(dialog.Tabs()->currentIndex(), 0);
    for (QTextEdit *pane : {dialog.FeaturesPane(), dialog.BugFixesPane()}) {
        QCOMPARE(pane->textCursor().position(), 0);
        // The text has to be taller than the pane; otherwise the first block would be at the top
        // wherever the pane had opened.
        QVERIFY(pane->verticalScrollBar()->maximum() > 0);
        // The first line shown is the first block's label.
        QCOMPARE(pane->cursorForPosition(QPoint(1, 1)).blockNumber(), 0);
    }
}

void TestWhatsNew::compiledNotes()
{
    // The program's own notes: labels of the version form, each pane filled.
    const QRegularExpression label(QStringLiteral("^v\\d+\\.\\d+\\.\\d+$"));
    // The first line of each block is its label, stored without the colon that the pane adds.
    for (const ReleaseNoteBlocks &blocks : {ReleaseNotes::FeatureBlocks(), ReleaseNotes::BugFixBlocks()}) {
        QVERIFY(!blocks.isEmpty());
        for (const QStringList &block : blocks)
            QVERIFY2(label.match(block.first()).hasMatch(), qPrintable(block.first()));
    }
    CWhatsNew dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Whats New"));
    QVERIFY(dialog.FeaturesPane()->isReadOnly());
    QVERIFY(!dialog.BugFixesPane()->isReadOnly());
    QCOMPARE(dialog.FeaturesPane()->document()->begin().text(),
             ReleaseNotes::FeatureBlocks().first().first() + QLatin1Char(':'));
    QCOMPARE(dialog.BugFixesPane()->document()->begin().text(),
             ReleaseNotes::BugFixBlocks().first().first() + QLatin1Char(':'));
}

void TestWhatsNew::command()
{
    UiDialogRegistration::RegisterDialogs();
    // Creates the dialog by its registered name, so the registration has to come first.
    const std::unique_ptr<QDialog> dialog = DialogFactories::Create(QStringLiteral("CWhatsNew"), nullptr);
    QVERIFY(dynamic_cast<CWhatsNew *>(dialog.get()));
    dialog->findChild<QPushButton *>(QStringLiteral("m_pCloseB"))->click();
    // Close accepts. A dialog's result starts out as Rejected, so Accepted can only come from the
    // click.
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestWhatsNew)
#include "tst_whatsnew.moc"
