// The Dorva simulation's import commands: a CGNS file names the simulation
// and gives one block per zone after every boundary name has passed its
// check; a Star-CD region file gives one block of the grid beside it with
// one untyped boundary condition per region. Questions, refusals and the
// batch run.

#include "dorvasimulationfixture.h"
#include "../../grid/cgnsfixtures.h"
#include "../unstructured/unsfixture.h"

#include "core/filequestion.h"
#include "core/services/preferences.h"
#include "modules/unstructured/unsblock.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
using namespace UnsFixture;

// Two separate viewers are registered for the simulation in init, so a test can check that a
// boundary gets its selectables in each viewer and not just in the first.
const qint64 kImportCommandViewer = 111;
const qint64 kOtherImportCommandViewer = 112;
const QString kRecentKey = QStringLiteral("IO.RecentDirectory");

// The file questions asked, with their start directories.
class CFileQuestionLog : public CScriptedPromptService
{
public:
    // Notes the start directory before the base class answers, so a question that ends up
    // cancelled is logged as well. The answer itself still comes from the queue of the scripted
    // service.
    QStringList AskFiles(const SPromptFiles &request) override
    {
        directories.append(request.directory);
        return CScriptedPromptService::AskFiles(request);
    }
    QStringList directories;
};

// A simulation that cannot make blocks.
class CNoBlockSimulation : public CTestDorvaSimulation
{
public:
    // Refuses blocks alone by returning -1 as the new item's id; every other kind still goes
    // through the fixture's own CreateItem, so the rest of the simulation works as usual.
    // starCDWithoutBlock relies on this to reach the failure after the input has been read.
    qint64 CreateItem(qint64 kind, qint64 subKind, bool createSelectables, int listIndex, qint64 itemId,
                      qint64 secondaryKey) override
    {
        if (kind == kBlockKind)
            return -1;
        return CTestDorvaSimulation::CreateItem(kind, subKind, createSelectables, listIndex, itemId, secondaryKey);
    }
};

// An unstructured zone laid out node by node, with one boundary section of
// that name and a cell section; the boundary section's path.
QByteArray WriteZoneWithBoundary(CgnsFixture::CHdfCgnsWriter &w, const QByteArray &base, const char *zoneName,
                                 const char *boundary)
{
    // Four vertices and one cell. The sections below number their elements through the whole zone:
    // the boundary face is element 1 and the cell is element 2, so the ranges must not overlap.
    const QByteArray zone = w.Zone(base, zoneName, "Unstructured", 1, {4, 1, 0});
    const QByteArray gc = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
    w.Real8(gc, "CoordinateX", "DataArray_t", {4}, {0, 1, 0, 0});
    w.Real8(gc, "CoordinateY", "DataArray_t", {4}, {0, 0, 1, 0});
    w.Real8(gc, "CoordinateZ", "DataArray_t", {4}, {0, 0, 0, 1});
    // The last list holds offsets into the connectivity before it: {5, 1, 2, 3} has four values,
    // hence {0, 4}, and the cell's five values give {0, 5}. Changing a connectivity list means
    // changing its end offset too.
    const QByteArray section = w.Section(zone, boundary, 20, 1, 1, {5, 1, 2, 3}, {0, 4});
    w.Section(zone, "cells", 20, 2, 2, {10, 1, 2, 3, 4}, {0, 5});
    return section;
}

// Gives a node a stored name longer than the 32 characters a CGNS writer
// keeps, as a file from elsewhere may hold.
bool SetStoredNodeName(const QString &fileName, const QByteArray &path, const QByteArray &name)
{
    const hid_t file = H5Fopen(QFile::encodeName(fileName).constData(), H5F_ACC_RDWR, H5P_DEFAULT);
    if (file < 0)
        return false;
    const hid_t group = H5Gopen2(file, path.constData(), H5P_DEFAULT);
    // The old attribute has to go first, because H5Acreate2 fails when one of that name exists and
    // the old one has a fixed size. A group that did not open stops the expression before the
    // delete.
    bool ok = group >= 0 && H5Adelete(group, "name") >= 0;
    if (ok) {
        const hid_t type = H5Tcopy(H5T_C_S1);
        // One byte more than the text for the closing NUL, so a name of 33 characters is stored in
        // 34 bytes. QByteArray keeps a NUL after its data, so H5Awrite may read that extra byte.
        H5Tset_size(type, size_t(name.size()) + 1);
        const hid_t space = H5Screate(H5S_SCALAR);
        const hid_t attribute = H5Acreate2(group, "name", type, space, H5P_DEFAULT, H5P_DEFAULT);
        ok = attribute >= 0 && H5Awrite(attribute, type, name.constData()) >= 0;
        if (attribute >= 0)
            H5Aclose(attribute);
        H5Sclose(space);
        H5Tclose(type);
    }
    if (group >= 0)
        H5Gclose(group);
    // The close stands before ok in the expression so that it runs even when an earlier step
    // failed; the other way round, a failure would leave the file open.
    return H5Fclose(file) >= 0 && ok;
}

// Zones "Zone1" ... of one tetrahedron each, the one numbered damagedZone
// damaged as given.
void WriteDamagedCgns(const QString &path, int zoneCount, int damagedZone, CgnsFixture::ZoneDamage_e damage)
{
    CgnsFixture::CHdfCgnsWriter w(path);
    const QByteArray base = w.Base("Base", 3, 3);
    for (int z = 1; z <= zoneCount; ++z) {
        const QByteArray name = "Zone" + QByteArray::number(z);
        CgnsFixture::WriteTetraZone(w, base, name.constData(),
                                    z == damagedZone ? damage : CgnsFixture::ZoneDamage_e::None);
    }
}

// Names come in the order of GetBCIds and are compared as lists, so the tests using this fix the
// order of the boundaries as well as their names.
QStringList BCNames(const CUnsBlock *block)
{
    QStringList names;
    for (qint64 id : block->GetBCIds())
        names << block->GetBCName(id);
    return names;
}
} // namespace

// The fixture is rebuilt around each data row: init makes a fresh folder, simulation and CShown,
// and cleanup drops them. The scripted prompt service and the preferences outlive a row, so init
// resets what they hold. A failing QVERIFY or QCOMPARE only returns from its test function;
// cleanup still runs, but anything a test swaps globally must be put back before its first check.
class TestDorvaImport : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // Qt Test finds the rows of a test by the slot name with _data added, so the two names must be
    // changed together.
    void cgnsNamesTheSimulation_data();
    void cgnsNamesTheSimulation();
    void cgnsMissingOrFolder_data();
    void cgnsMissingOrFolder();
    void cgnsBlocksTakeTheirOwnBaseBoundaries();
    void cgnsLongNameMakesNothing_data();
    void cgnsLongNameMakesNothing();
    void cgnsThreeZones();
    void cgnsDamagedZoneChangesNothing_data();
    void cgnsDamagedZoneChangesNothing();
    void sameBlockNamesTold_data();
    void sameBlockNamesTold();
    void cgnsDialog_data();
    void cgnsDialog();
    void cgnsDialogInBatchMode();
    void starCDRegions();
    void starCDWithoutRegionsOrGrid_data();
    void starCDWithoutRegionsOrGrid();
    void starCDUnreadable();
    void starCDCancelled_data();
    void starCDCancelled();
    void starCDWithoutBlock();

private:
    // Every question and message since the last ClearTranscript, in the order asked. File
    // questions are entries too, so a Star-CD import that fails with a message leaves two of them.
    const QList<CScriptedPromptService::SAsked> &Asked() const { return m_environment.prompt.Transcript(); }
    // The blocks in item order.
    CUnsBlock *Block(int index) const
    {
        // The tests compare GetItemCount before they call this, since they use the result without
        // a null check. An item that is no CUnsBlock would also give null from the cast.
        return dynamic_cast<CUnsBlock *>(m_simulation->GetItemsOfKind(CDorvaSimulation::kBlockKind).value(index));
    }

    QTemporaryDir m_config;
    CEnvironment m_environment;
    std::unique_ptr<QTemporaryDir> m_dir;
    // Handed to m_shown on construction and not deleted by this class itself. It is cleared or
    // replaced whenever m_shown is reset, and must not be used after that.
    CTestDorvaSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestDorvaImport::initTestCase()
{
    // Saved preferences go to a throwaway store of this test's own: tests
    // running side by side must not read each other's.
    QVERIFY(m_config.isValid());
    QStandardPaths::setTestModeEnabled(true);
    // QSettings::setPath only affects QSettings objects created later, so this has to happen
    // before any preferences are loaded or saved. Both formats are redirected so that neither of
    // them leads to the user's own store.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_config.path());
}

void TestDorvaImport::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_simulation = new CTestDorvaSimulation;
    // Built after the simulation it shows, with both viewers, so blocks imported later find the
    // two viewers already there.
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kImportCommandViewer, kOtherImportCommandViewer});
    // The service is a member that lives through all tests. Without this, the entries of an
    // earlier test would be counted by checks such as Asked().size() being 1.
    m_environment.prompt.ClearTranscript();
    // The preferences are one instance for the whole process, and a successful import stores its
    // folder there. Tests that expect a refused import to leave the recent directory empty depend
    // on this reset.
    CPreferences::Instance()->SetString(kRecentKey, QString(), QString());
}

void TestDorvaImport::cleanup()
{
    // m_shown goes first and the pointer is dropped with it. The folder comes last, since the
    // QTemporaryDir destructor deletes it along with the grid files the blocks were read from.
    m_shown.reset();
    m_simulation = nullptr;
    m_dir.reset();
    CPreferences::Instance()->SetString(kRecentKey, QString(), QString());
}

void TestDorvaImport::cgnsNamesTheSimulation_data()
{
    QTest::addColumn<bool>("exactStrings");
    QTest::newRow("as the CGNS library writes") << false;
    // Node names, labels and types exactly as long as their text, NUL
    // padded, as h5py and other HDF5 writers store them.
    QTest::newRow("exact-length attribute strings") << true;
}

// Both rows must give the same result: the way the attribute strings are stored may not show in
// the names, the boundaries or the messages.
void TestDorvaImport::cgnsNamesTheSimulation()
{
    QFETCH(bool, exactStrings);
    const QString path = m_dir->filePath(QStringLiteral("wing.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    if (exactStrings)
        QVERIFY(CgnsFixture::MakeAttributeStringsExact(path));
    // On failure the test prints the first message the import showed, which gives the cause, or
    // nothing if it failed without one.
    QVERIFY2(m_simulation->ImportCgnsFile(path), qPrintable(Asked().isEmpty() ? QString() : Asked().first().text));

    QCOMPARE(m_simulation->GetName(), QStringLiteral("wing-Dorva"));
    QCOMPARE(m_simulation->GetToolTip(), path);
    QCOMPARE(m_simulation->GetString(QStringLiteral("Directory"), QString()), m_dir->path());
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), m_dir->path());
    // A second CPreferences loaded from the store shows that the import has written the directory
    // out, and not just set it in the instance in memory.
    CPreferences saved;
    saved.Load(QStringLiteral("QUELTA"), QStringLiteral("VORNA"));
    QCOMPARE(saved.GetString(kRecentKey, QString()), m_dir->path());

    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CUnsBlock *block = Block(0);
    // A file with a single zone names its block after the file, here wing.cgns gives "wing". With
    // several zones each block takes its zone's name, as cgnsThreeZones checks.
    QCOMPARE(block->GetNamePart(0), QStringLiteral("wing"));
    QCOMPARE(BCNames(block), (QStringList{"inlet", "side", "wall"}));
    // Boundary ids start at 1 and follow the order of the names above: 3 is "wall", which is
    // visible straight after the import, and 1 is "inlet", which is hidden until something shows
    // it.
    QVERIFY(block->GetBCSelectables(kOtherImportCommandViewer, 3).first()->IsVisible(false));
    QVERIFY(!block->GetBCSelectables(kOtherImportCommandViewer, 1).first()->IsVisible(false));
    QVERIFY(Asked().isEmpty());
}

void TestDorvaImport::cgnsMissingOrFolder_data()
{
    QTest::addColumn<QString>("name");
    // Empty: the refusal of a file that is not there; else what the refusal
    // of a file that is there but cannot be read says after naming it.
    QTest::addColumn<QString>("cause");
    QTest::newRow("missing") << "none.cgns" << "";
    QTest::newRow("folder") << "folder.cgns" << "";
    QTest::newRow("empty path") << "" << "";
    // Files that are there but are no CGNS: no empty block, no success, and
    // never "does not exist".
    QTest::newRow("text file") << "text.cgns" << "is not a CGNS file (no HDF5 signature)";
    QTest::newRow("empty file") << "empty.cgns" << "is not a CGNS file (no HDF5 signature)";
    QTest::newRow("old ADF storage") << "adf.cgns" << "is a CGNS file in the old ADF storage";
}

void TestDorvaImport::cgnsMissingOrFolder()
{
    QFETCH(QString, name);
    QFETCH(QString, cause);
    // Every row gets all of these files and picks one by name; "none.cgns" is the one that is
    // never made.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.cgns")));
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("text.cgns")), "not a grid\n"));
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("empty.cgns")), QByteArray()));
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("adf.cgns")),
                       QByteArray("@(#)ADF Database Version A02011>") + QByteArray(64, '\0')));
    // An empty name must stay an empty path. Passing it to filePath would give the temporary
    // folder itself, and the row would test a folder a second time.
    const QString path = name.isEmpty() ? QString() : m_dir->filePath(name);
    QVERIFY(!m_simulation->ImportCgnsFile(path));

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Import CGNS Files Error"));
    if (cause.isEmpty()) {
        QCOMPARE(Asked().first().text, QStringLiteral("The selected file does not exist or is invalid."));
    } else {
        const QString text = Asked().first().text;
        // The path in quotes must stand directly before the cause, so the message has to name the
        // very file that was chosen.
        QVERIFY2(text.contains(QStringLiteral("'%1' %2").arg(path, cause)), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("does not exist")), qPrintable(text));
    }
    QCOMPARE(m_simulation->GetItemCount(), 0);
    // These refusals come before the simulation is named or the recent directory is stored. An
    // invalid boundary name is found later, when both are already set; see
    // cgnsLongNameMakesNothing.
    QCOMPARE(m_simulation->GetName(), QStringLiteral("Dorva"));
    QVERIFY(CPreferences::Instance()->GetString(kRecentKey, QString()).isEmpty());
}

void TestDorvaImport::cgnsBlocksTakeTheirOwnBaseBoundaries()
{
    // Zones of the second base share the first base's zone numbers.
    UnsFixture::SZone farA = BoxZone("FarA");
    farA.boundaries = {{"farA", {{0, 1, 2, 3}}}};
    UnsFixture::SZone farB = BoxZone("FarB");
    farB.boundaries = {{"farB", {{4, 5, 6, 7}}}};
    const QString path = m_dir->filePath(QStringLiteral("bases.cgns"));
    // Base one holds A and B, base two FarA and FarB. Only the first base gives blocks, hence two
    // items. If boundaries were matched by zone number alone, "farA" would turn up in the block of
    // zone A and "farB" in that of B.
    QVERIFY(WriteCgns(path, {BoxZone("A"), BoxZone("B")}, {{farA, farB}}));
    QVERIFY(m_simulation->ImportCgnsFile(path));

    QCOMPARE(m_simulation->GetItemCount(), 2);
    for (int b = 0; b < 2; ++b)
        QCOMPARE(BCNames(Block(b)), (QStringList{"inlet", "side", "wall"}));
    QVERIFY(Asked().isEmpty());
}

void TestDorvaImport::cgnsLongNameMakesNothing_data()
{
    QTest::addColumn<int>("longZone");
    QTest::addColumn<int>("zoneCount");
    QTest::newRow("single zone") << 1 << 1;
    QTest::newRow("last of three zones") << 3 << 3;
    QTest::newRow("first of two zones") << 1 << 2;
}

void TestDorvaImport::cgnsLongNameMakesNothing()
{
    QFETCH(int, longZone);
    QFETCH(int, zoneCount);
    // One character over the 32 that a CGNS writer keeps, the shortest name that must be refused.
    const QByteArray longName(33, 'w');
    const QString path = m_dir->filePath(QStringLiteral("long.cgns"));
    QByteArray longSection;
    {
        // The writer lives in a scope of its own so that it is gone before SetStoredNodeName opens
        // the same file for writing.
        CgnsFixture::CHdfCgnsWriter w(path, 4.2f);
        const QByteArray base = w.Base("Base", 3, 3);
        for (int z = 1; z <= zoneCount; ++z) {
            const QByteArray zoneName = "Zone" + QByteArray::number(z);
            // Every zone gets a valid "wall" boundary, and only the path of the chosen zone's
            // section is kept for renaming. The other zones would import on their own.
            const QByteArray section = WriteZoneWithBoundary(w, base, zoneName.constData(), "wall");
            if (z == longZone)
                longSection = section;
        }
    }
    QVERIFY(SetStoredNodeName(path, longSection, longName));
    QVERIFY(!m_simulation->ImportCgnsFile(path));

    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Invalid BC Names"));
    // The message shows the name at its full 33 characters; a name cut to 32 would fail here.
    QVERIFY(Asked().first().text.contains(QString::fromLatin1(longName)));
    // All names are checked before the first block is made. In the row with the long name in the
    // last of three zones, the two good zones ahead of it give no blocks either.
    QCOMPARE(m_simulation->GetItemCount(), 0);
    // Named before the check.
    QCOMPARE(m_simulation->GetName(), QStringLiteral("long-Dorva"));
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), m_dir->path());
}

void TestDorvaImport::cgnsThreeZones()
{
    const QString path = m_dir->filePath(QStringLiteral("three.cgns"));
    QVector<SZone> zones;
    for (const char *name : {"Alpha", "Beta", "Gamma"}) {
        SZone zone = BoxZone(name);
        zone.boundaries = {{QByteArray(name) + "_wall", {{0, 1, 2, 3}}}, {QByteArray(name) + "_out", {{4, 5, 6, 7}}}};
        zones.append(zone);
    }
    QVERIFY(WriteCgns(path, zones));
    QVERIFY(m_simulation->ImportCgnsFile(path));

    QCOMPARE(m_simulation->GetItemCount(), 3);
    // Names are collected in a set, so the test does not say which block belongs to which zone.
    // Two blocks with the same name would leave fewer than three entries and fail the comparison
    // at the end.
    QSet<QString> seen;
    for (int n = 0; n < 3; ++n) {
        const CUnsBlock *block = Block(n);
        const QString name = block->GetNamePart(0);
        seen.insert(name);
        QCOMPARE(block->GetSecondaryKey(), qint64(n + 1));
        // The boundaries were written with _wall first, yet _out is expected first: ids follow the
        // order of the names, not that of the sections. So BC.1 is the outlet and BC.2 the wall in
        // the lines below.
        QCOMPARE(BCNames(block), (QStringList{name + "_out", name + "_wall"}));
        // The boundary with "wall" in its name gets type 0, while the other gets 4, the same value
        // starCDRegions expects for an untyped condition.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.2.BCType"), 0), qint64(0));
        QCOMPARE(block->GetInt64(QStringLiteral("BC.1.BCType"), 0), qint64(4));
    }
    QCOMPARE(seen, (QSet<QString>{"Alpha", "Beta", "Gamma"}));
}

// A zone whose arrays do not hold what it declares would import as a block
// that draws nothing: the import is refused, naming the file, the zone and
// the cause, before anything changes.
void TestDorvaImport::cgnsDamagedZoneChangesNothing_data()
{
    // The cause column is matched word for word within the message, so a new wording in the reader
    // needs the same change here.
    QTest::addColumn<CgnsFixture::ZoneDamage_e>("damage");
    QTest::addColumn<int>("zoneCount");
    QTest::addColumn<int>("damagedZone");
    QTest::addColumn<QString>("cause");
    QTest::newRow("short coordinate array")
        << CgnsFixture::ZoneDamage_e::ShortCoordinate << 1 << 1
        << "Zone 1 of base 1 declares 12 vertices, but its coordinate CoordinateX does not hold them";
    QTest::newRow("short connectivity in the second zone")
        << CgnsFixture::ZoneDamage_e::ShortConnectivity << 2 << 2
        << "Section 'cells' declares elements 2..3 but stores 4 connectivity values";
    QTest::newRow("missing zone type") << CgnsFixture::ZoneDamage_e::NoZoneType << 1 << 1
                                       << "Zone 'Zone1' has no readable ZoneType";
    QTest::newRow("missing zone type in the first of three zones")
        << CgnsFixture::ZoneDamage_e::NoZoneType << 3 << 1 << "Zone 'Zone1' has no readable ZoneType";
    QTest::newRow("no CoordinateZ") << CgnsFixture::ZoneDamage_e::NoCoordinateZ << 1 << 1
                                    << "Zone 1 of base 1 has no coordinate CoordinateZ";
    QTest::newRow("only CoordinateX in the second zone")
        << CgnsFixture::ZoneDamage_e::OnlyCoordinateX << 2 << 2 << "Zone 2 of base 1 has no coordinate CoordinateY";
    QTest::newRow("single-precision CoordinateY in the second zone")
        << CgnsFixture::ZoneDamage_e::SingleCoordinateY << 2 << 2
        << "Zone 2 of base 1 stores CoordinateY in single precision; only double precision is read";
}

void TestDorvaImport::cgnsDamagedZoneChangesNothing()
{
    QFETCH(CgnsFixture::ZoneDamage_e, damage);
    QFETCH(int, zoneCount);
    QFETCH(int, damagedZone);
    QFETCH(QString, cause);
    // A simulation that already holds a block.
    const QString good = m_dir->filePath(QStringLiteral("good.cgns"));
    QVERIFY(WriteCgns(good, {BoxZone()}));
    QVERIFY(m_simulation->ImportCgnsFile(good));
    // The damaged file lies in another folder than the good one. If the refused import stored its
    // directory, the recent directory would no longer be m_dir->path() and the check below would
    // show it.
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("elsewhere")));
    const QString path = m_dir->filePath(QStringLiteral("elsewhere/damaged.cgns"));
    WriteDamagedCgns(path, zoneCount, damagedZone, damage);
    // Taken after the good import and just before the refused one. The saved bytes are compared
    // whole, so a change to any saved value counts, not just those checked one by one below.
    const QByteArray before = m_simulation->Save();

    // The refused import runs inside an open change. As nothing was altered, closing it must not
    // leave an undo step, which GetUndoCount checks.
    m_simulation->BeginChange();
    const bool imported = m_simulation->ImportCgnsFile(path);
    m_simulation->EndChange(false);

    QVERIFY(!imported);
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().icon, PromptIcon_Critical);
    QCOMPARE(Asked().first().title, QStringLiteral("Import CGNS Files Error"));
    const QString text = Asked().first().text;
    QVERIFY2(text.contains(QStringLiteral("The zone \"Zone%1\" of the CGNS file '%2' cannot be read.\n").arg(damagedZone).arg(path)), qPrintable(text));
    QVERIFY2(text.contains(cause), qPrintable(text));
    QVERIFY(m_simulation->Save() == before);
    QCOMPARE(m_simulation->GetUndoCount(), 0);
    QCOMPARE(m_simulation->GetItemCount(), 1);
    QCOMPARE(m_simulation->GetName(), QStringLiteral("good-Dorva"));
    QCOMPARE(CPreferences::Instance()->GetString(kRecentKey, QString()), m_dir->path());

    // The same zones undamaged import.
    WriteDamagedCgns(path, zoneCount, 0, damage);
    QVERIFY(m_simulation->ImportCgnsFile(path));
    QCOMPARE(m_simulation->GetItemCount(), 1 + zoneCount);
}

// The import goes ahead when its blocks take names other blocks hold, but
// says which: the solver could not tell those blocks apart.
void TestDorvaImport::sameBlockNamesTold_data()
{
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("told");
    QTest::newRow("second file with the same zone names")
        << "zones" << "Import CGNS Files" << QStringList{"BlockA", "BlockB"};
    QTest::newRow("single-zone file imported twice") << "file" << "Import CGNS Files" << QStringList{"wing"};
    QTest::newRow("Star-CD file imported twice") << "starcd" << "Import TARQ" << QStringList{"cube"};
}

void TestDorvaImport::sameBlockNamesTold()
{
    QFETCH(QString, road);
    QFETCH(QString, title);
    QFETCH(QStringList, told);
    // Runs one import of the row's kind. Only the "zones" road looks at n, taking a.cgns first and
    // b.cgns second; the other two import the same file both times. The Star-CD road must queue
    // its answer on each call, since every import asks for the file again.
    const auto importOnce = [this, &road](int n) {
        if (road == QLatin1String("starcd")) {
            const QString input = m_dir->filePath(QStringLiteral("cube.inp"));
            m_environment.prompt.QueueFiles({input});
            return m_simulation->ImportStarCDBoundaries();
        }
        if (road == QLatin1String("file"))
            return m_simulation->ImportCgnsFile(m_dir->filePath(QStringLiteral("wing.cgns")));
        // The second file holds the same zones and one more.
        return m_simulation->ImportCgnsFile(m_dir->filePath(n == 0 ? QStringLiteral("a.cgns")
                                                                   : QStringLiteral("b.cgns")));
    };
    QVERIFY(WriteStarCD(m_dir->filePath(QStringLiteral("cube.vrt"))));
    QVERIFY(WriteBytes(m_dir->filePath(QStringLiteral("cube.inp")), "RDEF,1,inlet\n"));
    QVERIFY(WriteCgns(m_dir->filePath(QStringLiteral("wing.cgns")), {BoxZone()}));
    QVERIFY(WriteCgns(m_dir->filePath(QStringLiteral("a.cgns")), {BoxZone("BlockA"), BoxZone("BlockB")}));
    // BlockC is held by the second file alone. It is imported with the others but may not appear
    // in the warning, which lists just the names that occur twice.
    QVERIFY(WriteCgns(m_dir->filePath(QStringLiteral("b.cgns")),
                      {BoxZone("BlockA"), BoxZone("BlockB"), BoxZone("BlockC")}));

    QVERIFY(importOnce(0));
    // The transcript is filtered by icon because the Star-CD road also leaves its file questions
    // there. It is read anew on each call, so the same lambda serves after either import and after
    // the export.
    const auto warnings = [this] {
        QList<CScriptedPromptService::SAsked> found;
        for (const CScriptedPromptService::SAsked &asked : Asked()) {
            if (asked.icon == PromptIcon_Warning)
                found.append(asked);
        }
        return found;
    };
    QVERIFY(warnings().isEmpty());
    QVERIFY(importOnce(1));
    QCOMPARE(warnings().size(), 1);
    QCOMPARE(warnings().first().title, title);
    const QString text = warnings().first().text;
    // The list has to close the message, one name to a line, for example ":\nBlockA\nBlockB".
    // Ending there also proves that BlockC does not follow.
    QVERIFY2(text.endsWith(QStringLiteral(":\n") + told.join(QLatin1Char('\n'))), qPrintable(text));

    // The export writes every block, and says the same names.
    m_environment.prompt.ClearTranscript();
    const QString input = m_dir->filePath(QStringLiteral("dorva_input"));
    QVERIFY(m_simulation->ExportInputFile(input, false));
    QFile file(input);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    // Two imports give two blocks of each name, and both must be written. The newline after the
    // name in the pattern keeps a longer name with the same beginning from being counted.
    for (const QString &name : told)
        QCOMPARE(written.count(QStringLiteral("--uns\n\t-name %1\n").arg(name)), 2);
    QList<CScriptedPromptService::SAsked> sameNames;
    // Picks the message about equal names by its wording, so other warnings of the export do not
    // disturb the count.
    for (const CScriptedPromptService::SAsked &asked : warnings()) {
        if (asked.text.contains(QLatin1String("more than one block")))
            sameNames.append(asked);
    }
    QCOMPARE(sameNames.size(), 1);
    QCOMPARE(sameNames.first().title, QStringLiteral("Export Input File"));
    QVERIFY2(sameNames.first().text.startsWith(QStringLiteral("The input file %1 ").arg(input)),
             qPrintable(sameNames.first().text));
    QVERIFY2(sameNames.first().text.endsWith(QStringLiteral(":\n") + told.join(QLatin1Char('\n'))),
             qPrintable(sameNames.first().text));
}

void TestDorvaImport::cgnsDialog_data()
{
    QTest::addColumn<bool>("recentExists");
    QTest::addColumn<bool>("firstQuestion");
    QTest::addColumn<bool>("answered");
    QTest::newRow("recent directory, answered") << true << true << true;
    // With an existing recent directory the start does not depend on whether this is the first
    // question, so the value of that column makes no difference to the directory expected here.
    QTest::newRow("recent directory, cancelled") << true << false << false;
    QTest::newRow("recent directory gone, first question") << false << true << true;
    QTest::newRow("recent directory gone, later question") << false << false << true;
}

void TestDorvaImport::cgnsDialog()
{
    QFETCH(bool, recentExists);
    QFETCH(bool, firstQuestion);
    QFETCH(bool, answered);
    const QString recent = m_dir->filePath(QStringLiteral("recent"));
    if (recentExists)
        QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("recent")));
    // The preference is set even in the rows where the folder was not made; that is the case of a
    // recent directory that has since gone.
    CPreferences::Instance()->SetString(kRecentKey, recent, QString());
    // The state of the first question is kept outside this object, so each row sets it explicitly
    // and does not depend on which tests ran before.
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    else
        FileQuestion::ClearFirstQuestion();
    const QString path = m_dir->filePath(QStringLiteral("wing.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));

    CFileQuestionLog questions;
    // The log is a local object, so the previous service must be back in place before the first
    // check. A failing check returns at once and would otherwise leave the installed pointer aimed
    // at a destroyed object.
    IPromptService *previous = Prompt::Install(&questions);
    // An empty list stands for a cancelled question.
    questions.QueueFiles(answered ? QStringList{path} : QStringList());
    const bool imported = m_simulation->ImportCgnsFileDialog();
    Prompt::Install(previous);

    QCOMPARE(imported, answered);
    QCOMPARE(questions.Transcript().size(), 1);
    QCOMPARE(questions.Transcript().first().title, QStringLiteral("Select CGNS File"));
    QCOMPARE(questions.Transcript().first().text, QStringLiteral("CGNS Files (*.cgns);;All Files (*)"));
    // The recent directory wins if it exists. If it is gone, the first question starts in the
    // current directory and later ones pass an empty directory. The comparison with a one-entry
    // list also proves that only one question was asked.
    const QString start = recentExists ? recent : (firstQuestion ? QDir::currentPath() : QString());
    QCOMPARE(questions.directories, QStringList{start});
    QCOMPARE(m_simulation->GetItemCount(), answered ? 1 : 0);
    QCOMPARE(m_simulation->GetName(), answered ? QStringLiteral("wing-Dorva") : QStringLiteral("Dorva"));
}

void TestDorvaImport::cgnsDialogInBatchMode()
{
    // No one answers in a batch run: the question is cancelled.
    const QString path = m_dir->filePath(QStringLiteral("wing.cgns"));
    QVERIFY(WriteCgns(path, {BoxZone()}));
    CFileQuestionLog questions;
    IPromptService *previous = Prompt::Install(&questions);
    // One answer is queued for each of the two commands. If a question did get through, it would
    // receive a file instead of being cancelled, and the empty transcript below would catch it.
    questions.QueueFiles({path});
    questions.QueueFiles({path});
    m_simulation->SetBool(QStringLiteral("IsBatchMode"), true, false);
    const bool cgns = m_simulation->ImportCgnsFileDialog();
    const bool starCD = m_simulation->ImportStarCDBoundaries();
    Prompt::Install(previous);
    QVERIFY(!cgns);
    QVERIFY(!starCD);
    QVERIFY(questions.Transcript().isEmpty());
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestDorvaImport::starCDRegions()
{
    QVERIFY(WriteStarCD(m_dir->filePath(QStringLiteral("cube.vrt"))));
    const QString input = m_dir->filePath(QStringLiteral("cube.inp"));
    // Only lines that start exactly with "RDEF" count: lower case, a leading blank and other
    // keywords are passed over. The second "outlet" adds no further condition, and the empty name
    // of region 6 gives one of its own. The result is "outlet", "WALL_main" and "", in the order
    // first met and without the carriage returns.
    QVERIFY(WriteBytes(input, "VRTX,1,2\r\nRDEF,1,outlet\r\nRDEF,2,WALL_main\r\nrdef,3,skipped\r\n"
                              "RDEF,4,outlet\r\n RDEF,5,skipped\r\nRDEF,6,\r\n"));
    m_environment.prompt.QueueFiles({input});
    QVERIFY(m_simulation->ImportStarCDBoundaries());

    // The one entry is the file question itself, so the import showed no message.
    QCOMPARE(Asked().size(), 1);
    QCOMPARE(Asked().first().title, QStringLiteral("Select Star CD file"));
    QCOMPARE(Asked().first().text, QStringLiteral("Star CD File (*.inp);; All Files (*)"));
    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CUnsBlock *block = Block(0);
    QCOMPARE(block->GetNamePart(0), QStringLiteral("cube"));
    // The grid is the file next to the input with the same base name: cube.inp leads to cube.vrt.
    QCOMPARE(block->GetString(QStringLiteral("Grid.AbsoluteFileName"), QString()),
             m_dir->filePath(QStringLiteral("cube.vrt")));
    QCOMPARE(RegisteredGrid(block), m_dir->filePath(QStringLiteral("cube.vrt")) + QStringLiteral("#0"));
    QCOMPARE(BCNames(block), (QStringList{"outlet", "WALL_main", ""}));
    for (qint64 id : block->GetBCIds()) {
        // Untyped, whatever the name says, until the user chooses.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCType").arg(id), 0), qint64(4));
        // The fallback values, 0 for the type and 1 for the subtype, differ from the expected 4
        // and 0. A setting that was never stored therefore fails instead of passing by way of its
        // default.
        QCOMPARE(block->GetInt64(QStringLiteral("BC.%1.BCSubType").arg(id), 1), qint64(0));
        for (qint64 viewer : {kImportCommandViewer, kOtherImportCommandViewer})
            QCOMPARE(block->GetBCSelectables(viewer, id).size(), 1);
    }
    QVERIFY(block->GetSelectable(kImportCommandViewer));
}

void TestDorvaImport::starCDWithoutRegionsOrGrid_data()
{
    QTest::addColumn<bool>("withGrid");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("regions");
    // Neither lack makes the import fail. Without region lines the block has a grid but no
    // conditions; without the vertex file it has its conditions but no grid.
    QTest::newRow("no region lines") << true << QByteArray("VRTX,1\n") << QStringList();
    QTest::newRow("no vertex file") << false << QByteArray("RDEF,1,inlet\nRDEF,2,wall\n")
                                    << QStringList{"inlet", "wall"};
}

void TestDorvaImport::starCDWithoutRegionsOrGrid()
{
    QFETCH(bool, withGrid);
    QFETCH(QByteArray, text);
    QFETCH(QStringList, regions);
    if (withGrid)
        QVERIFY(WriteStarCD(m_dir->filePath(QStringLiteral("duct.vrt"))));
    const QString input = m_dir->filePath(QStringLiteral("duct.inp"));
    QVERIFY(WriteBytes(input, text));
    m_environment.prompt.QueueFiles({input});
    QVERIFY(m_simulation->ImportStarCDBoundaries());

    QCOMPARE(m_simulation->GetItemCount(), 1);
    const CUnsBlock *block = Block(0);
    QCOMPARE(BCNames(block), regions);
    // The registered grid is empty exactly when no vertex file was written: for withGrid false,
    // isEmpty() must be true.
    QCOMPARE(RegisteredGrid(block).isEmpty(), !withGrid);
    // Even the block without a grid gets its selectable in the viewer.
    QVERIFY(block->GetSelectable(kOtherImportCommandViewer));
}

void TestDorvaImport::starCDUnreadable()
{
    // The path is queued as the user's choice, but the file is never written, so opening it fails
    // after the question was answered.
    const QString input = m_dir->filePath(QStringLiteral("absent.inp"));
    m_environment.prompt.QueueFiles({input});
    QVERIFY(!m_simulation->ImportStarCDBoundaries());
    // Entry 0 is the file question and entry 1 the error that follows it.
    QCOMPARE(Asked().size(), 2);
    QCOMPARE(Asked().at(1).icon, PromptIcon_Critical);
    QCOMPARE(Asked().at(1).title, QStringLiteral("Import TARQ"));
    QCOMPARE(Asked().at(1).text, QStringLiteral("Failed to open the selected file"));
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestDorvaImport::starCDCancelled_data()
{
    QTest::addColumn<bool>("firstQuestion");
    QTest::newRow("first question of the process") << true;
    QTest::newRow("later question") << false;
}

void TestDorvaImport::starCDCancelled()
{
    QFETCH(bool, firstQuestion);
    // The recent directory does not apply to this question.
    CPreferences::Instance()->SetString(kRecentKey, m_dir->path(), QString());
    if (firstQuestion)
        FileQuestion::ResetFirstQuestion();
    else
        FileQuestion::ClearFirstQuestion();
    // Nothing is queued, so the question gets no file and counts as cancelled.
    CFileQuestionLog questions;
    IPromptService *previous = Prompt::Install(&questions);
    const bool imported = m_simulation->ImportStarCDBoundaries();
    Prompt::Install(previous);
    QVERIFY(!imported);
    // The recent directory set above exists, and cgnsDialog would start there. Here the start is
    // the current directory for the first question and empty for a later one.
    QCOMPARE(questions.directories, QStringList{firstQuestion ? QDir::currentPath() : QString()});
    QCOMPARE(m_simulation->GetItemCount(), 0);
}

void TestDorvaImport::starCDWithoutBlock()
{
    // No block can be made: nothing is added and the command fails.
    m_shown.reset();
    auto *simulation = new CNoBlockSimulation;
    m_simulation = simulation;
    m_shown = std::make_unique<CShown>(simulation, QList<qint64>{kImportCommandViewer});
    // Grid and region file are both valid, so the refusal to make a block is the only thing that
    // can fail the import.
    QVERIFY(WriteStarCD(m_dir->filePath(QStringLiteral("cube.vrt"))));
    const QString input = m_dir->filePath(QStringLiteral("cube.inp"));
    QVERIFY(WriteBytes(input, "RDEF,1,inlet\n"));
    m_environment.prompt.QueueFiles({input});
    QVERIFY(!simulation->ImportStarCDBoundaries());
    QCOMPARE(simulation->GetItemCount(), 0);
    // Only the file question was recorded: the command reports this failure through its return
    // value, without a message.
    QCOMPARE(Asked().size(), 1);
}

// The test class is declared in this source file and uses Q_OBJECT, so the moc output has to be
// included here for its slots to be known to Qt Test.
QTEST_MAIN(TestDorvaImport)
#include "tst_dorvaimport.moc"
