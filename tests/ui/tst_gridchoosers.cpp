// Choosing the blocks of a grid file to import, in the list dialog made
// through the dialog factories and run through the scripted runner: the rows
// offered, the blocks picked, mixed dimensionality refused, and files
// without blocks, cancelling and an empty pick giving nothing.

#include "../grid/plot3dtestfile.h"

#include "core/prompt.h"
#include "grid/gridio/gridfilecaches.h"
#include "ui/dialogs/gridchoosers.h"
#include "ui/dialogs/listdialoginterface.h"
#include "ui/runner/dialogfactories.h"
#include "ui/runner/dialogrunner.h"

#include <QDialog>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// Keeps what it was given; selected rows as selected, or as a step sets them.
class CBlockListDialog : public QDialog, public IListDialog
{
public:
    void SetHeaderLabel(const QString &label) override { header = label; }
    void SetSelectionMode(int mode) override { selectionMode = mode; }
    void SetRows(const QStringList &texts, int column, bool noDisplayRow) override
    {
        rows = texts;
        rowColumn = column;
        withNoDisplayRow = noDisplayRow;
    }
    void SetCancelText(const QString &) override {}
    void SetRowsWithCurrent(QStringList &, QStringList &, const QString &) override {}
    void SelectRows(const QVector<int> &selection) override { selected = selection; }
    QVector<int> GetSelectedRows() const override { return selected; }

    QString header;
    int selectionMode = -1;
    QStringList rows;
    int rowColumn = -1;
    bool withNoDisplayRow = true;
    QVector<int> selected;
};

struct SOffered
{
    QString title;
    bool icon = false;
    QString header;
    int selectionMode = -1;
    QStringList rows;
    int rowColumn = -1;
    bool withNoDisplayRow = true;
    QVector<int> selected;
};
} // namespace

class TestGridChoosers : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void offeredRows();
    void picks_data();
    void picks();
    void nothingToPick_data();
    void nothingToPick();

private:
    QString Grid(const QString &name, const QVector<QVector<qint64>> &dims);
    // Queues a step that notes what the list offers, picks rows (or keeps
    // its selection for an empty pick list) and accepts or cancels.
    void QueuePick(bool accept, const QVector<int> &rows, bool keep = false);

    QTemporaryDir m_dir;
    CScriptedPromptService m_prompt;
    CScriptedDialogRunner m_runner;
    std::unique_ptr<CDialogRunnerScope> m_runnerScope;
    SOffered m_offered;
};

void TestGridChoosers::initTestCase()
{
    QVERIFY(m_dir.isValid());
    DialogFactories::Register(QLatin1String(kListDialogName),
                              [](QWidget *) { return std::unique_ptr<QDialog>(new CBlockListDialog); });
}

void TestGridChoosers::cleanupTestCase()
{
    DialogFactories::Register(QLatin1String(kListDialogName), DialogFactory());
}

void TestGridChoosers::init()
{
    m_prompt = CScriptedPromptService();
    Prompt::Install(&m_prompt);
    m_runner = CScriptedDialogRunner();
    m_runnerScope.reset(new CDialogRunnerScope(&m_runner));
    m_offered = SOffered();
    CGridFileCaches::Instance()->ClearCaches();
}

void TestGridChoosers::cleanup()
{
    m_runnerScope.reset();
    Prompt::Install(nullptr);
}

QString TestGridChoosers::Grid(const QString &name, const QVector<QVector<qint64>> &dims)
{
    QVector<SP3dBlock> blocks;
    unsigned seed = 1;
    for (const QVector<qint64> &d : dims)
        blocks.append(MakeP3dBlock(d.at(0), d.at(1), d.at(2), seed++));
    SP3dVariant variant;
    variant.marker = 4;
    const QString path = m_dir.filePath(name);
    if (!WriteBytes(path, BuildPlot3D(variant, blocks)))
        qFatal("cannot write the grid file");
    return path;
}

void TestGridChoosers::QueuePick(bool accept, const QVector<int> &rows, bool keep)
{
    m_runner.QueueDialog([this, accept, rows, keep](QDialog &dialog) {
        auto *list = dynamic_cast<CBlockListDialog *>(&dialog);
        if (!list)
            return int(QDialog::Rejected);
        m_offered = {dialog.windowTitle(), !dialog.windowIcon().isNull(), list->header, list->selectionMode,
                     list->rows, list->rowColumn, list->withNoDisplayRow, list->selected};
        if (!keep)
            list->selected = rows;
        return int(accept ? QDialog::Accepted : QDialog::Rejected);
    });
}

void TestGridChoosers::offeredRows()
{
    const QString path = Grid("three.x", {{10, 1, 20}, {5, 5, 1}, {2, 3, 4}});
    QueuePick(true, {}, true);
    QCOMPARE(SelectGridsToImport(path), (QVector<qint64>{}));
    QCOMPARE(m_offered.title, QStringLiteral("Import Grids"));
    QCOMPARE(m_offered.header, QStringLiteral("Select grids to import"));
    QCOMPARE(m_offered.selectionMode, 3);
    QCOMPARE(m_offered.rows, (QStringList{"1.\t10 x 1 x 20", "2.\t5 x 5 x 1", "3.\t2 x 3 x 4"}));
    QCOMPARE(m_offered.rowColumn, 0);
    QVERIFY(!m_offered.withNoDisplayRow);
    QCOMPARE(m_offered.selected, (QVector<int>{0, 1, 2}));
    // Kept as selected: the 3-D block is not of the others' dimensionality.
    QCOMPARE(m_prompt.Transcript().size(), 1);
    QCOMPARE(m_prompt.Transcript().first().title, QStringLiteral("Dimensionality Mismatch"));
    QCOMPARE(m_prompt.Transcript().first().text,
             QStringLiteral("The dimensionality of the grids in the selected file is inconsistent."));
    QCOMPARE(m_prompt.Transcript().first().icon, PromptIcon_Critical);
}

void TestGridChoosers::picks_data()
{
    QTest::addColumn<QVector<int>>("rows");
    QTest::addColumn<QVector<qint64>>("expected");
    QTest::addColumn<bool>("mismatch");

    QTest::newRow("two planes of different orientation") << QVector<int>{0, 1} << QVector<qint64>{0, 1} << false;
    QTest::newRow("a plane with a volume") << QVector<int>{0, 2} << QVector<qint64>() << true;
    QTest::newRow("the order of the pick, each row once") << QVector<int>{3, 2, 3} << QVector<qint64>{3, 2}
                                                          << false;
    QTest::newRow("rows the file does not have") << QVector<int>{7, -1} << QVector<qint64>() << false;
}

void TestGridChoosers::picks()
{
    QFETCH(QVector<int>, rows);
    QFETCH(QVector<qint64>, expected);
    QFETCH(bool, mismatch);
    const QString path = Grid("four.x", {{10, 1, 20}, {5, 5, 1}, {5, 5, 5}, {2, 2, 2}});
    QueuePick(true, rows);
    QCOMPARE(SelectGridsToImport(path), expected);
    QCOMPARE(m_prompt.Transcript().size(), mismatch ? 1 : 0);
}

void TestGridChoosers::nothingToPick_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("dialogs");

    QTest::newRow("no file name") << "" << true << "" << 0;
    QTest::newRow("not a grid file") << "notes.txt" << true << "Grid File Error: The selected file is not valid grid file"
                                     << 0;
    QTest::newRow("cancelled") << "one.x" << false << "" << 1;
    QTest::newRow("nothing picked") << "one.x" << true << "" << 1;
}

void TestGridChoosers::nothingToPick()
{
    QFETCH(QString, file);
    QFETCH(bool, accept);
    QFETCH(QString, message);
    QFETCH(int, dialogs);
    Grid("one.x", {{3, 3, 3}});
    QVERIFY(WriteBytes(m_dir.filePath("notes.txt"), "no grid here\n"));
    QueuePick(accept, {});
    QVERIFY(SelectGridsToImport(file.isEmpty() ? QString() : m_dir.filePath(file)).isEmpty());
    QCOMPARE(m_runner.Transcript().size(), dialogs);
    QStringList messages;
    for (const CScriptedPromptService::SAsked &asked : m_prompt.Transcript())
        messages.append(asked.title + QStringLiteral(": ") + asked.text);
    QCOMPARE(messages, message.isEmpty() ? QStringList() : QStringList{message});
}

QTEST_MAIN(TestGridChoosers)
#include "tst_gridchoosers.moc"
