// Variable columns that survive a save and a reopen of the simulation: the
// encoding against hand-laid bytes, decoding after the variables were
// numbered afresh, removed variables, and the range filters of a kind that
// saves its range columns so.

#include "analysis/filters/variablecolumn.h"
#include "bytelayout.h"
#include "core/documenthost.h"
#include "datafilterdoubles.h"
#include "frame/framedocumenthost.h"
#include "logitemdoubles.h"
#include "solution/variables/variablemanager.h"

#include <QtTest>

#include <memory>

namespace
{
// Passed to each simulation opened here, so the Wing opened a second time differs from the first
// in no constructor argument.
const qint64 kColumnViewer = 8;

// Tests keep at most the id or a borrowed pointer, and drop the variable through
// CVariableManager::RemoveVariable rather than deleting it.
IVariable *AddVariable(qint64 simulationId, const QString &name)
{
    auto *variable = new IVariable(simulationId, true);
    variable->SetName(name);
    variable->SetLocation(VariableLocation_Vertex);
    return variable;
}

// Takes the last variable each time until the count is 0, so no index has to be corrected after a
// removal.
void RemoveEveryVariable()
{
    CVariableManager *variables = CVariableManager::Instance();
    while (variables->GetVariableCount() > 0)
        variables->RemoveVariable(variables->GetVariableAt(variables->GetVariableCount() - 1)->GetId());
}

// A kind whose columns are variables: it saves its range columns in the
// variable form.
class CVariableTableFilter : public CTableDataFilter
{
public:
    QByteArray EncodeColumnId(qint64 column) const override { return EncodeVariableColumnId(column); }
    qint64 DecodeColumnId(const QByteArray &encoded) const override { return DecodeVariableColumnId(encoded); }
    // Save and Load go through the range-column helpers as a pair, and the two overrides above
    // turn each column into bytes and back. Changing one side alone would leave saved filters
    // unreadable.
    QByteArray Save() const override { return SaveWithRangeColumns(); }
    bool Load(const QByteArray &bytes, double version) override { return LoadWithRangeColumns(bytes, version); }
};
} // namespace

// QtTest runs init and cleanup around each test function and around each data row, so a row starts
// with a newly opened Wing and no variables left by the row before.
class TestVariableColumn : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void encoding_data();
    void encoding();
    void decodesToTheVariableAfterAReopen();
    void removedVariableDecodesToNone();
    void damagedBytesDecodeToNone_data();
    void damagedBytesDecodeToNone();
    void rangeFiltersFollowTheirVariables();
    void cutTailChangesNothing();

private:
    CFrameDocumentHost m_host;
    // The host that was installed before the test, put back by cleanup so that m_host is not left
    // installed.
    IDocumentHost *m_previousHost = nullptr;
    std::unique_ptr<COpenLogSimulation> m_wing;
};

void TestVariableColumn::init()
{
    m_previousHost = DocumentHost::Install(&m_host);
    m_wing = std::make_unique<COpenLogSimulation>(QStringLiteral("Wing"), "wing run", kColumnViewer);
}

// Variables go while their simulation still exists, and the previous host returns last, after the
// simulation has been closed under m_host.
void TestVariableColumn::cleanup()
{
    RemoveEveryVariable();
    m_wing.reset();
    DocumentHost::Install(m_previousHost);
}

// The flag tells whether the id belongs to a variable that the test creates. Only then is a
// description expected in the bytes.
void TestVariableColumn::encoding_data()
{
    QTest::addColumn<qint64>("column");
    QTest::addColumn<bool>("variable");

    QTest::newRow("negative") << qint64(-7) << false;
    QTest::newRow("a variable") << qint64(2) << true;
    QTest::newRow("no such variable") << qint64(40) << false;
    QTest::newRow("header") << qint64(999999) << false;
}

void TestVariableColumn::encoding()
{
    QFETCH(qint64, column);
    QFETCH(bool, variable);
    AddVariable(m_wing->id, QStringLiteral("P"));
    const IVariable *t = AddVariable(m_wing->id, QStringLiteral("T"));
    // The rows name T by the literal 2, so the id is pinned here. It holds in every row only if
    // numbering starts over once cleanup has emptied the manager.
    QCOMPARE(t->GetId(), qint64(2));

    // The expected form is the 64-bit id followed by a block with the variable's serialized
    // description, which is empty for an id without a variable.
    const QByteArray description = variable ? t->Serialize() : QByteArray("");
    // An empty description for T would make the variable row look like the others, so it is ruled
    // out first.
    QVERIFY(!variable || !description.isEmpty());
    QCOMPARE(EncodeVariableColumnId(column), CByteLayout().I64(column).Block(description).Bytes());
    // A negative id comes back as it was; the others through the variable.
    QCOMPARE(DecodeVariableColumnId(EncodeVariableColumnId(column)), column < 0 ? column : variable ? 2 : -1);
}

// The stored id is of no use after a reopen, so the description has to lead back to the variable
// by its simulation and name.
void TestVariableColumn::decodesToTheVariableAfterAReopen()
{
    AddVariable(m_wing->id, QStringLiteral("P"));
    const qint64 t = AddVariable(m_wing->id, QStringLiteral("T"))->GetId();
    const QByteArray encoded = EncodeVariableColumnId(t);

    // Reopened: the variables come back in another order, beside those of
    // another simulation of the same names.
    RemoveEveryVariable();
    // The first Wing must be closed before its namesake opens, otherwise two simulations would
    // answer to the same description.
    m_wing.reset();
    COpenLogSimulation tail(QStringLiteral("Tail"), "tail run", kColumnViewer);
    COpenLogSimulation wing(QStringLiteral("Wing"), "wing run", kColumnViewer);
    // Tail's T is created first, so a search by variable name alone would stop at the wrong
    // simulation.
    AddVariable(tail.id, QStringLiteral("T"));
    AddVariable(wing.id, QStringLiteral("Mach"));
    const qint64 reopened = AddVariable(wing.id, QStringLiteral("T"))->GetId();
    AddVariable(wing.id, QStringLiteral("P"));
    // With an unchanged id, a decoder that merely returned the stored number would pass.
    QVERIFY(reopened != t);
    QCOMPARE(DecodeVariableColumnId(encoded), reopened);
    // The two simulations are locals and end with this function, before cleanup runs, so their
    // variables are removed here.
    RemoveEveryVariable();
}

// P stays behind in the same simulation, so decoding must answer -1 rather than settle for another
// variable.
void TestVariableColumn::removedVariableDecodesToNone()
{
    AddVariable(m_wing->id, QStringLiteral("P"));
    const qint64 t = AddVariable(m_wing->id, QStringLiteral("T"))->GetId();
    const QByteArray encoded = EncodeVariableColumnId(t);
    CVariableManager::Instance()->RemoveVariable(t);
    QCOMPARE(DecodeVariableColumnId(encoded), qint64(-1));
    // Once removed, the id encodes with no description at all.
    QCOMPARE(EncodeVariableColumnId(t), CByteLayout().I64(t).Block("").Bytes());
}

// Each row breaks the form at a later point: nothing at all, 5 of the id's 8 bytes, an id without
// its block, 3 description bytes where 40 are announced, and a length far beyond the data. The
// third shows that even a negative id needs its block: -7 alone gives -1.
void TestVariableColumn::damagedBytesDecodeToNone_data()
{
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("id cut off") << CByteLayout().I64(-7).Bytes().left(5);
    QTest::newRow("no description") << CByteLayout().I64(-7).Bytes();
    QTest::newRow("description cut off") << CByteLayout().I64(2).U32(40).Bytes() + "abc";
    QTest::newRow("huge description length") << CByteLayout().I64(2).U32(0x7FFFFFF0u).Bytes();
}

void TestVariableColumn::damagedBytesDecodeToNone()
{
    QFETCH(QByteArray, bytes);
    // One variable exists, so -1 cannot come merely from an empty manager.
    AddVariable(m_wing->id, QStringLiteral("P"));
    QCOMPARE(DecodeVariableColumnId(bytes), qint64(-1));
}

// Ranges are set in the order P, -10, T, and that order is what the saved form and the reloaded
// lists are compared with.
void TestVariableColumn::rangeFiltersFollowTheirVariables()
{
    const qint64 p = AddVariable(m_wing->id, QStringLiteral("P"))->GetId();
    const qint64 t = AddVariable(m_wing->id, QStringLiteral("T"))->GetId();
    CVariableTableFilter filter;
    filter.AddColumn(p, QStringLiteral("P"), {1, 2, 3});
    filter.AddColumn(t, QStringLiteral("T"), {4, 5, 6});
    filter.AddColumn(-10, QStringLiteral("Physical Time"), {0, 1, 2});
    filter.SetTable(3);
    filter.SetColumnRange(p, QPointF(1.0, 2.0));
    filter.SetColumnRange(-10, QPointF(0.0, 5.0));
    filter.SetColumnRange(t, QPointF(5.0, 6.0));
    const QByteArray saved = filter.Save();
    // The common part, then one variable form per range filter, no count.
    QCOMPARE(saved, CByteLayout()
                        .Block(filter.CDataFilter::Save())
                        .Block(EncodeVariableColumnId(p))
                        .Block(EncodeVariableColumnId(-10))
                        .Block(EncodeVariableColumnId(t))
                        .Bytes());

    // Reopened: T is numbered afresh, P is gone.
    RemoveEveryVariable();
    AddVariable(m_wing->id, QStringLiteral("Mach"));
    AddVariable(m_wing->id, QStringLiteral("Rho"));
    // Mach and Rho are created first, so that T does not get its old id back.
    const qint64 newT = AddVariable(m_wing->id, QStringLiteral("T"))->GetId();
    QVERIFY(newT != t);
    CVariableTableFilter reloaded;
    QVERIFY(reloaded.Load(saved, 1.7));
    // P's entry is dropped together with its range. The remaining two keep their order, and each
    // range stays with its own column: 0 to 5 with -10, and 5 to 6 with T.
    QCOMPARE(reloaded.GetRangeFilterColumnIds(), (QVector<qint64>{-10, newT}));
    QCOMPARE(reloaded.GetRangeFilterRanges(), (QVector<QPointF>{QPointF(0.0, 5.0), QPointF(5.0, 6.0)}));
    // No table was set on the reloaded filter, so the 3 samples come from the saved common part.
    QCOMPARE(reloaded.GetTotalSamples(), qint64(3));
}

// A load that fails must be all or nothing: false is returned and the filter stays as it was,
// wherever the bytes end.
void TestVariableColumn::cutTailChangesNothing()
{
    const qint64 p = AddVariable(m_wing->id, QStringLiteral("P"))->GetId();
    CVariableTableFilter filter;
    filter.AddColumn(p, QStringLiteral("P"), {1, 2});
    filter.SetTable(2);
    filter.SetColumnRange(p, QPointF(1.0, 2.0));
    filter.SetColumnRange(-10, QPointF(0.0, 5.0));
    const QByteArray saved = filter.Save();

    CVariableTableFilter target;
    // A name of its own makes the target differ from the saved filter, so a partly applied load
    // would show.
    target.SetPropertyValue(QStringLiteral("Name"), QStringLiteral("Before"));
    const QByteArray before = target.Save();
    const QString state = FilterState(target);
    // The saved sheet ends where the dense cuts start again.
    const int tail = saved.size() - filter.CDataPropertyPack::Save().size();
    // The same target takes every cut without a reset, so a change left by one failed load would
    // also be noticed at the next.
    for (int size : CutPoints(saved.size(), 16, tail, 97)) {
        QVERIFY2(!target.Load(saved.left(size), 1.7), qPrintable(QString::number(size)));
        QCOMPARE(FilterState(target), state);
    }
    QCOMPARE(target.Save(), before);
    // The complete bytes still load into the target that refused all the cuts. P was not removed,
    // so it keeps its id here.
    QVERIFY(target.Load(saved, 1.7));
    QCOMPARE(target.GetRangeFilterColumnIds(), (QVector<qint64>{p, -10}));
}

QTEST_MAIN(TestVariableColumn)
#include "tst_variablecolumn.moc"
