// Variable descriptions: the byte layout against hand-laid bytes, what makes
// a description match, finding a variable again when every id is new, and
// damaged descriptions.

#include "expressiondoubles.h"
#include "solution/variables/gradientscalarvariable.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <QtTest>

#include <cstring>

namespace
{

// Big-endian fields as a QDataStream at Qt 5.15's defaults writes them.
QByteArray Bool(bool value)
{
    return QByteArray(1, value ? '\1' : '\0');
}

QByteArray Int32(quint32 value)
{
    // qToBigEndian writes into the existing buffer, so the array must already have its four bytes.
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Int64(qint64 value)
{
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray Double(double value)
{
    // The bits are copied, not converted: -1.0 becomes BF F0 and six zero bytes, 0.5 becomes 3F E0
    // and six zero bytes.
    qint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return Int64(bits);
}

QByteArray String(const QString &text)
{
    // The length counts bytes, not characters, at two bytes per UTF-16 unit: "P" gives 00 00 00 02
    // 00 50.
    QByteArray bytes = Int32(quint32(text.size() * 2));
    for (const QChar c : text) {
        bytes += char(c.unicode() >> 8);
        bytes += char(c.unicode() & 0xFF);
    }
    return bytes;
}

QByteArray Bytes(const QByteArray &bytes)
{
    // A null array is the length FF FF FF FF with nothing after it, an empty one the length 0.
    // vanishedInputIsANullArray depends on this difference.
    return bytes.isNull() ? Int32(0xFFFFFFFFu) : Int32(quint32(bytes.size())) + bytes;
}

struct SLaidInput
{
    // The input's own complete description, nested as a byte array; null stands for an input that
    // no longer exists.
    QByteArray description;
    // -1.0 where the formula gives the input no time, as for <1@P>.
    double time;
};

// The description every variable starts with.
QByteArray LaidBase(bool fileVariable, const QString &name, qint64 gradientShape, qint64 shape, qint64 location,
                    bool blanking, bool flagC, const QList<SLaidInput> &inputs, const QList<QByteArray> &simulations)
{
    // With a one-letter name the fields before the input count take 1 + 6 + 24 + 2 = 33 bytes, and
    // 41 with the count. hugeLengthsAreRefused_data cuts at both places, so a change to this
    // layout moves those numbers too.
    QByteArray bytes = Bool(fileVariable) + String(name) + Int64(gradientShape) + Int64(shape) + Int64(location) +
                       Bool(blanking) + Bool(flagC) + Int64(inputs.size());
    for (const SLaidInput &input : inputs)
        bytes += Bytes(input.description) + Double(input.time);
    bytes += Int64(simulations.size());
    for (const QByteArray &simulation : simulations)
        bytes += Bytes(simulation);
    return bytes;
}

// A file variable at the vertices of simulation n.
QByteArray LaidFileVariable(const QString &name, int simulation)
{
    // The simulation is described by its reference, such as "run 1"; its id is not written as a
    // field.
    return LaidBase(true, name, 0, 0, VariableLocation_Vertex, false, false, {},
                    {"run " + QByteArray::number(simulation)});
}

QByteArray LaidFormula(const QByteArray &base, const QString &positionalFormula)
{
    // The base goes in with its length in front, so a formula's description starts with that
    // length where a file variable's starts with its flag byte.
    return Bytes(base) + String(positionalFormula);
}

// Counts how often it is asked whether a description denotes it.
class CAskedVariable : public IVariable
{
public:
    CAskedVariable() : IVariable(1, false) { Register(); }
    mutable int asked = 0;

protected:
    bool MatchesDescription(const QByteArray &description, VariableIdList &path) const override
    {
        // The count goes up before the base class decides, so a refused description is counted as
        // well.
        ++asked;
        return IVariable::MatchesDescription(description, path);
    }
};

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so a test starts with
// a new host and without the variables of the one before. Bytes are laid by hand or taken from
// Serialize, then checked in two ways: Matches asks one variable, while FindVariableId searches
// the registered ones and gives -1 when none fits.
class TestVariableDescription : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileVariableBytes();
    void formulaVariableBytes();
    void ownDescriptionMatches_data();
    void ownDescriptionMatches();
    void changes_data();
    void changes();
    void vanishedInputIsANullArray();
    void sameFormulaOverOtherInputs_data();
    void sameFormulaOverOtherInputs();
    void foundAgainInTheNextRun();
    void simulationWithoutReferenceMatchesNothing();
    void emptyDescriptionAsksNobody();
    void cycleOfInputsEnds();
    void truncatedNeverMatches();
    void garbageNeverMatches();
    void hugeLengthsAreRefused_data();
    void hugeLengthsAreRefused();

private:
    // P (flag C set) of simulation 1; Rho of simulation 2; T, the formula
    // "<1@P> / (287.05 * <2@Rho@0.5>)" of simulation 1.
    void BuildRun();

    std::unique_ptr<CVariableHost> m_host;
    // Set by BuildRun alone and not cleared by cleanup, so a test that does not call BuildRun must
    // not use these three pointers.
    IVariable *m_p = nullptr;
    IVariable *m_rho = nullptr;
    CExpressionVariable *m_t = nullptr;
};

void TestVariableDescription::init()
{
    m_host = std::make_unique<CVariableHost>();
}

void TestVariableDescription::cleanup()
{
    // As in init the other way round: the variables go first, then the host.
    RemoveAllVariables();
    m_host.reset();
}

void TestVariableDescription::BuildRun()
{
    // The inputs are added before T, whose formula names them. T belongs to simulation 1 but reads
    // Rho from simulation 2 at time 0.5, so its description covers two simulations.
    m_p = AddFileVariable(1, QStringLiteral("P"));
    m_p->SetFlagC(true);
    m_rho = AddFileVariable(2, QStringLiteral("Rho"));
    m_t = AddFormula(1, QStringLiteral("T"), QStringLiteral("<1@P> / (287.05 * <2@Rho@0.5>)"), true, true);
    QVERIFY(m_t->IsValid());
}

void TestVariableDescription::fileVariableBytes()
{
    BuildRun();
    const QByteArray expected =
        LaidBase(true, QStringLiteral("P"), 0, 0, VariableLocation_Vertex, false, true, {}, {"run 1"});
    QCOMPARE(m_p->Serialize().toHex(), expected.toHex());

    // This one differs from P in location, blanking, flag C and simulation, so two flags written
    // in the wrong order would show.
    IVariable *blanking = AddFileVariable(2, QStringLiteral("iblank"), VariableLocation_CellCentre);
    blanking->SetBlanking(true);
    QCOMPARE(blanking->Serialize().toHex(),
             LaidBase(true, QStringLiteral("iblank"), 0, 0, VariableLocation_CellCentre, true, false, {}, {"run 2"})
                 .toHex());
}

void TestVariableDescription::formulaVariableBytes()
{
    BuildRun();
    // P's flag C belongs to the nested description; T's own stays false.
    QByteArray pressure =
        LaidBase(true, QStringLiteral("P"), 0, 0, VariableLocation_Vertex, false, true, {}, {"run 1"});
    const QByteArray base =
        LaidBase(false, QStringLiteral("T"), 0, 0, VariableLocation_Vertex, false, false,
                 {{pressure, -1.0}, {LaidFileVariable(QStringLiteral("Rho"), 2), 0.5}}, {"run 1", "run 2"});
    const QByteArray expected = LaidFormula(base, QStringLiteral("<0> / (287.05 * <1>)"));
    QCOMPARE(m_t->Serialize().toHex(), expected.toHex());
    // Matching hand-laid bytes checks the reading apart from the writing.
    QVERIFY(m_t->Matches(expected));
}

void TestVariableDescription::ownDescriptionMatches_data()
{
    QTest::addColumn<QString>("name");

    for (const char *name : {"P", "Rho", "T", "iblank", "U", "U_y", "vorticity", "q", "Tratio", "gamma", "dT"})
        QTest::newRow(name) << name;
}

void TestVariableDescription::ownDescriptionMatches()
{
    QFETCH(QString, name);

    BuildRun();
    AddFileVariable(2, QStringLiteral("iblank"), VariableLocation_CellCentre)->SetBlanking(true);
    CVectorVariable *velocity = AddVector(1, QStringLiteral("U"));
    // The component ids of U become the inputs of the vorticity, so here a description rests on
    // inputs handed over by id and not through a formula.
    const VariableIdList components = velocity->GetInputVariableIds(false);
    auto *vorticity = new CGradientScalarVariable(1, GradientScalarKind_Vorticity, components[0], components[1],
                                                  components[2], true);
    vorticity->SetName(QStringLiteral("vorticity"));
    AddFormula(1, QStringLiteral("q"), QStringLiteral("0.5 * dot(<1@U>, <1@U>)"), true, false);
    // T is used twice, once without a time and once at time 2, so the time must tell the two uses
    // apart.
    AddFormula(1, QStringLiteral("Tratio"), QStringLiteral("<T> / <T@2>"), false, true);
    AddFormula(1, QStringLiteral("gamma"), QStringLiteral("1.4"));
    AddFormula(2, QStringLiteral("dT"), QStringLiteral("<T> - <Rho>"));

    qint64 id = -1;
    for (const qint64 candidate : AllVariableIds()) {
        if (Variables()->GetVariable(candidate)->GetName() == name)
            id = candidate;
    }
    const IVariable *variable = Variables()->GetVariable(id);
    QVERIFY(variable);
    QVERIFY(variable->IsValid());
    const QByteArray description = variable->Serialize();
    QVERIFY(variable->Matches(description));
    // The search must return this very id, so another variable that matched too readily and was
    // met earlier would show.
    QCOMPARE(Variables()->FindVariableId(description), id);
}

void TestVariableDescription::changes_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("matches");

    // The rows expect false for what LaidBase writes and true for what it leaves out: listing,
    // warning, flags A and B and the grid coordinate.
    for (const char *target : {"P", "T"}) {
        QTest::addRow("%s name", target) << target << "name" << false;
        QTest::addRow("%s location", target) << target << "location" << false;
        QTest::addRow("%s blanking", target) << target << "blanking" << false;
        QTest::addRow("%s flag C", target) << target << "flag C" << false;
        QTest::addRow("%s file variable", target) << target << "file variable" << false;
        QTest::addRow("%s listed", target) << target << "listed" << true;
        QTest::addRow("%s warning", target) << target << "warning" << true;
        QTest::addRow("%s flag A", target) << target << "flag A" << true;
        QTest::addRow("%s flag B", target) << target << "flag B" << true;
        QTest::addRow("%s grid coordinate", target) << target << "grid coordinate" << true;
    }
    QTest::newRow("T's input time") << "T" << "input time" << false;
    QTest::newRow("T's formula") << "T" << "formula" << false;
    QTest::newRow("T recompiled as it was") << "T" << "recompiled" << true;
}

void TestVariableDescription::changes()
{
    QFETCH(QString, target);
    QFETCH(QString, change);
    QFETCH(bool, matches);

    BuildRun();
    // Both descriptions are taken before the change, so the variables are compared with their
    // former state.
    const QByteArray description = m_t->Serialize();
    const QByteArray fileDescription = m_p->Serialize();
    IVariable *variable = target == QLatin1String("P") ? m_p : m_t;
    // Flag C and the file flag are inverted rather than set, as P and T start with opposite
    // values. A new kind of change in changes_data needs its own branch here.
    if (change == QLatin1String("name"))
        variable->SetName(QStringLiteral("Other"));
    else if (change == QLatin1String("location"))
        variable->SetLocation(VariableLocation_CellCentre);
    else if (change == QLatin1String("blanking"))
        variable->SetBlanking(true);
    else if (change == QLatin1String("flag C"))
        variable->SetFlagC(!variable->IsFlagC());
    else if (change == QLatin1String("file variable"))
        variable->SetFileVariable(!variable->IsFileVariable());
    else if (change == QLatin1String("listed"))
        variable->SetListed(false);
    else if (change == QLatin1String("warning"))
        variable->SetWarning(QStringLiteral("guessed"));
    else if (change == QLatin1String("flag A"))
        variable->SetFlagA(!variable->IsFlagA());
    else if (change == QLatin1String("flag B"))
        variable->SetFlagB(true);
    else if (change == QLatin1String("grid coordinate"))
        variable->SetGridCoordinate(true);
    else if (change == QLatin1String("input time"))
        QVERIFY(m_t->Compile(QStringLiteral("<1@P> / (287.05 * <2@Rho@0.25>)"), true, true));
    else if (change == QLatin1String("formula"))
        QVERIFY(m_t->Compile(QStringLiteral("<1@P> / (287.06 * <2@Rho@0.5>)"), true, true));
    else if (change == QLatin1String("recompiled"))
        QVERIFY(m_t->Recompile());

    // The formula's description holds its inputs' descriptions.
    QCOMPARE(m_t->Matches(description), matches);
    // Changing P is enough to lose T: once P is named Other, the nested description of input 0 no
    // longer fits, and the search gives -1.
    QCOMPARE(Variables()->FindVariableId(description), matches ? m_t->GetId() : qint64(-1));
    if (target == QLatin1String("P"))
        QCOMPARE(m_p->Matches(fileDescription), matches);
}

void TestVariableDescription::vanishedInputIsANullArray()
{
    IVariable *pressure = AddFileVariable(1, QStringLiteral("P"));
    // Not registered, so it outlives the removal of its input.
    CExpressionVariable formula(1, false);
    formula.SetName(QStringLiteral("E"));
    // P's id has to be among the offered ones before Compile looks up the name.
    formula.SetOfferedVariableIds(AllVariableIds());
    QVERIFY(formula.Compile(QStringLiteral("<P> * 2"), false, false));
    const QByteArray before = formula.Serialize();
    QCOMPARE(before.toHex(),
             LaidFormula(LaidBase(false, QStringLiteral("E"), 0, 0, VariableLocation_Vertex, false, false,
                                  {{LaidFileVariable(QStringLiteral("P"), 1), -1.0}}, {"run 1"}),
                         QStringLiteral("<0> * 2"))
                 .toHex());

    // The pointer is not used after this. The formula keeps the place <0> for the vanished input,
    // so its text and its number of inputs stay as they were.
    Variables()->RemoveVariable(pressure->GetId());
    const QByteArray after = formula.Serialize();
    QCOMPARE(after.toHex(),
             LaidFormula(LaidBase(false, QStringLiteral("E"), 0, 0, VariableLocation_Vertex, false, false,
                                  {{QByteArray(), -1.0}}, {"run 1"}),
                         QStringLiteral("<0> * 2"))
                 .toHex());
    QVERIFY(formula.Matches(after));
    // The old description has P at a place where nothing is left, so it no longer matches.
    QVERIFY(!formula.Matches(before));
    // An empty, not null, array at the place matches as well.
    QByteArray empty = after;
    // The length FF FF FF FF becomes 0 in the same four bytes, so the fields behind it keep their
    // places. The check below makes sure that a replacement took place.
    empty.replace(Int32(0xFFFFFFFFu), Int32(0));
    QVERIFY(empty != after);
    QVERIFY(formula.Matches(empty));
}

void TestVariableDescription::sameFormulaOverOtherInputs_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");

    // Both formulas of this row are written as "<0> * 2", so the text cannot tell them apart; the
    // difference lies in the nested descriptions, P against Q.
    QTest::newRow("other names") << "<1@P> * 2" << "<1@Q> * 2";
    QTest::newRow("other order") << "<1@P> - <1@Q>" << "<1@Q> - <1@P>";
    QTest::newRow("other time") << "<1@P@1>" << "<1@P@2>";
    QTest::newRow("other simulation") << "<1@P>" << "<2@P>";
}

void TestVariableDescription::sameFormulaOverOtherInputs()
{
    QFETCH(QString, first);
    QFETCH(QString, second);

    AddFileVariable(1, QStringLiteral("P"));
    AddFileVariable(1, QStringLiteral("Q"));
    AddFileVariable(2, QStringLiteral("P"));
    // Both are called F and belong to simulation 1, so neither name nor owner tells them apart.
    CExpressionVariable *a = AddFormula(1, QStringLiteral("F"), first, true, true);
    CExpressionVariable *b = AddFormula(1, QStringLiteral("F"), second, true, true);
    QVERIFY(a->IsValid() && b->IsValid());
    QVERIFY(!a->Matches(b->Serialize()));
    QVERIFY(!b->Matches(a->Serialize()));
    // Searching for both shows that the one registered first is not simply taken each time.
    QCOMPARE(Variables()->FindVariableId(b->Serialize()), b->GetId());
    QCOMPARE(Variables()->FindVariableId(a->Serialize()), a->GetId());
}

void TestVariableDescription::foundAgainInTheNextRun()
{
    BuildRun();
    AddVector(1, QStringLiteral("U"));
    CExpressionVariable *dynamic = AddFormula(1, QStringLiteral("q"), QStringLiteral("<0@T> * mag(<1@U>)"), true);
    QVERIFY(dynamic->IsValid());
    // The bytes are taken before the variables are removed and are all that is carried over. q
    // nests T, which nests P and Rho, so its match has to go down two levels.
    const QByteArray formula = m_t->Serialize();
    const QByteArray nested = dynamic->Serialize();
    const QByteArray file = m_rho->Serialize();
    RemoveAllVariables();

    // The next run opens the same data as simulations 5 and 6 and registers
    // the variables in another order, so every id differs.
    m_host.reset();
    // The host starts without simulations and the references are crossed: what was simulation 1 is
    // now 6, and what was 2 is now 5.
    m_host = std::make_unique<CVariableHost>(QList<qint64>());
    m_host->Open(5, "run 2");
    m_host->Open(6, "run 1");
    AddVector(6, QStringLiteral("U"));
    IVariable *rho = AddFileVariable(5, QStringLiteral("Rho"));
    // Flag C is part of P's description, so without it neither T nor q, which nests T, would be
    // found again.
    AddFileVariable(6, QStringLiteral("P"))->SetFlagC(true);
    CExpressionVariable *t =
        AddFormula(6, QStringLiteral("T"), QStringLiteral("<6@P> / (287.05 * <5@Rho@0.5>)"), true, true);
    CExpressionVariable *q = AddFormula(6, QStringLiteral("q"), QStringLiteral("<0@T> * mag(<6@U>)"), true);

    QVERIFY(t->IsValid() && q->IsValid());
    QCOMPARE(Variables()->FindVariableId(file), rho->GetId());
    QCOMPARE(Variables()->FindVariableId(formula), t->GetId());
    QCOMPARE(Variables()->FindVariableId(nested), q->GetId());
}

void TestVariableDescription::simulationWithoutReferenceMatchesNothing()
{
    // The null array opens the simulation without a reference, which the description then carries
    // as a null array.
    m_host->Open(3, QByteArray());
    IVariable *variable = AddFileVariable(3, QStringLiteral("P"));
    const QByteArray description = variable->Serialize();
    QCOMPARE(description.toHex(),
             LaidBase(true, QStringLiteral("P"), 0, 0, VariableLocation_Vertex, false, false, {}, {QByteArray()})
                 .toHex());
    // Even the variable's own bytes do not match, as a null reference does not say which data is
    // meant. A vanished input is different: there null matches null.
    QVERIFY(!variable->Matches(description));
    QCOMPARE(Variables()->FindVariableId(description), qint64(-1));
}

void TestVariableDescription::emptyDescriptionAsksNobody()
{
    auto *variable = new CAskedVariable;
    // Null and empty arrays are both turned away before the search reaches a variable, so the
    // count stays at 0.
    QCOMPARE(Variables()->FindVariableId(QByteArray()), qint64(-1));
    QCOMPARE(Variables()->FindVariableId(QByteArray("")), qint64(-1));
    QCOMPARE(variable->asked, 0);
    QCOMPARE(Variables()->FindVariableId(variable->Serialize()), variable->GetId());
    // One registered variable and one question: the search does not ask again to confirm a match.
    QCOMPARE(variable->asked, 1);
}

void TestVariableDescription::cycleOfInputsEnds()
{
    AddFileVariable(1, QStringLiteral("P"));
    // A starts as <P> because B does not exist yet. B then reads A, and compiling A again as <B> +
    // 1 closes the circle.
    CExpressionVariable *a = AddFormula(1, QStringLiteral("A"), QStringLiteral("<P>"));
    CExpressionVariable *b = AddFormula(1, QStringLiteral("B"), QStringLiteral("<A> * 2"));
    // B was added after A was compiled, so the offered ids are renewed before A can name it.
    a->SetOfferedVariableIds(AllVariableIds());
    QVERIFY(a->Compile(QStringLiteral("<B> + 1"), false, false));
    QVERIFY(a->DependsOn(b->GetId()) && b->DependsOn(a->GetId()));

    // Writing and matching both go down through the inputs, so each has to stop on coming back to
    // A; plain recursion would go on until the stack ran out.
    const QByteArray description = a->Serialize();
    QVERIFY(a->Matches(description));
    QVERIFY(!b->Matches(description));
    QCOMPARE(Variables()->FindVariableId(b->Serialize()), b->GetId());
}

void TestVariableDescription::truncatedNeverMatches()
{
    BuildRun();
    // The casts give both pointers one type, which the braced list needs.
    for (const IVariable *variable : {static_cast<const IVariable *>(m_p), static_cast<const IVariable *>(m_t)}) {
        const QByteArray description = variable->Serialize();
        // The cuts run from 0 to one byte short of the full length, so they fall inside numbers,
        // between fields and within nested descriptions.
        for (int length = 0; length < description.size(); ++length) {
            const QByteArray shortened = description.left(length);
            QVERIFY2(!variable->Matches(shortened), qPrintable(QStringLiteral("length %1").arg(length)));
            QCOMPARE(Variables()->FindVariableId(shortened), qint64(-1));
        }
    }
}

void TestVariableDescription::garbageNeverMatches()
{
    BuildRun();
    const QByteArray valid = m_t->Serialize();
    // The fixed seed gives the same bytes each time, so a failure can be repeated.
    QRandomGenerator random(20240611);
    for (int run = 0; run < 2000; ++run) {
        // bounded leaves out its upper limit, so there are at most 199 random bytes here, and the
        // piece of valid put in front below is at least one byte short.
        QByteArray bytes(int(random.bounded(200)), '\0');
        for (char &byte : bytes)
            byte = char(random.bounded(256));
        // Half of them start like a real description.
        if (run % 2)
            bytes.prepend(valid.left(int(random.bounded(valid.size()))));
        QCOMPARE(Variables()->FindVariableId(bytes), qint64(-1));
    }
}

void TestVariableDescription::hugeLengthsAreRefused_data()
{
    QTest::addColumn<QByteArray>("description");

    // Enough bytes follow the bad length for a reader to go on, but far fewer than the huge
    // lengths claim.
    const QByteArray tail(64, '\x01');
    // This length is even, so the missing bytes are the reason to refuse it.
    QTest::newRow("name longer than the bytes") << Bool(true) + Int32(0x7FFFFFF0u) + tail;
    // The tail has more than three bytes, so here the odd length is the reason: a character takes
    // two.
    QTest::newRow("name of an odd length") << Bool(true) + Int32(3) + tail;
    // Read as a signed 32-bit number this is -16, and it is not the null mark FF FF FF FF either.
    QTest::newRow("formula base longer than the bytes") << Int32(0xFFFFFFF0u) + tail;
    // T's own fields, then two inputs.
    QTest::newRow("input description longer than the bytes")
        << LaidFormula(LaidBase(false, QStringLiteral("T"), 0, 0, 1, false, false, {}, {}).left(33) + Int64(2) +
                           Int32(0x7FFFFFFFu) + tail,
                       QStringLiteral("<0> / (287.05 * <1>)"));
    // P's own fields and no inputs, then one simulation.
    QTest::newRow("simulation reference longer than the bytes")
        << LaidBase(true, QStringLiteral("P"), 0, 0, 1, false, true, {}, {}).left(41) + Int64(1) +
               Int32(0x10000000u) + tail;
}

void TestVariableDescription::hugeLengthsAreRefused()
{
    QFETCH(QByteArray, description);
    // P and T have to be there, since the last two rows copy their fields up to the bad length;
    // without them the comparison could fail before reaching it.
    BuildRun();
    QCOMPARE(Variables()->FindVariableId(description), qint64(-1));
}

QTEST_GUILESS_MAIN(TestVariableDescription)
#include "tst_variabledescription.moc"
