// The region dock: six bounds each of which may be open, both corners
// written at every edit, corner picks stored as the entries show them, and
// picks without a region.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/regiondatadock.h"

#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{
const DVector3D kRegionOpen(999999, 999999, 999999);

// setText alone does not count as an edit by the user. Return makes the line edit report that
// editing is finished, and that is when the dock stores the bounds.
void RegionType(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
}
} // namespace

// init builds a fresh bench and dock before each test and cleanup takes them down, so bounds and
// undo steps start from the same state every time.
class TestRegionDataDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oneBoundLeavesTheRestOpen();
    void wordKeepsItsBound();
    void anyEntryWritesBothCorners();
    void emptyingEverythingRemovesBoth();
    void minimumAboveMaximumIsStored();
    void cornerPickStoresTheShownDigits();
    void editEndsAPendingPick();
    void picksWithoutRegion();
    void openBoundsShowPlaceholders();

private:
    // Opens the dock by a double click on the region. Tests that need stored bounds set them
    // before this call, so that the entries come up filled with them.
    bool Open();
    QLineEdit *Edit(const char *name) const { return m_dock->findChild<QLineEdit *>(QLatin1String(name)); }
    // Looked up anew at every call, so the tests hold no pointer to the region across an edit.
    CRegionPhantom *Region() const
    {
        return dynamic_cast<CRegionPhantom *>(m_bench->Phantom(CPhantom::kRegionShape));
    }

    QTemporaryDir m_settingsDir;
    std::unique_ptr<CKelvoDocksBench> m_bench;
    // Belongs to the bench side. cleanup sets it to null before the bench goes, so it does not
    // point at a destroyed dock between tests.
    CRegionDataDock *m_dock = nullptr;
};

void TestRegionDataDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

void TestRegionDataDock::init()
{
    m_bench = std::make_unique<CKelvoDocksBench>();
    QVERIFY(m_bench->IsValid());
    m_dock = m_bench->AddDock<CRegionDataDock>();
    QVERIFY(m_dock);
}

void TestRegionDataDock::cleanup()
{
    m_dock = nullptr;
    m_bench.reset();
}

bool TestRegionDataDock::Open()
{
    return m_bench->DoubleClick(Region()->GetItemId()) && m_dock->isVisible();
}

void TestRegionDataDock::oneBoundLeavesTheRestOpen()
{
    Region()->SetEnd(DVector3D(1, 2, 3));
    QVERIFY(Open());
    // Clearing stores nothing yet. The three empty maxima are taken along by the Return in the
    // next step.
    for (const char *name : {"m_pXmaxE", "m_pYmaxE", "m_pZmaxE"})
        Edit(name)->clear();
    RegionType(Edit("m_pXminE"), QStringLiteral("5"));
    // The empty y and z entries are stored as 999999, the number a corner holds for an open bound.
    QVERIFY(Region()->GetStart() == DVector3D(5, 999999, 999999));
    // GetDVector3D hands back its second argument when the value is absent. Getting (-1, -1, -1)
    // shows that End was removed and not stored as three open bounds.
    QVERIFY(Region()->GetDVector3D(QStringLiteral("End"), DVector3D(-1, -1, -1)) == DVector3D(-1, -1, -1));
    QCOMPARE(m_bench->UndoCount(), 1);
    m_dock->SlotRefreshAll();
    QCOMPARE(Edit("m_pXminE")->text(), QStringLiteral("5"));
    // Read back after a refresh, the open bounds must show as empty entries and not as 999999.
    for (const char *name : {"m_pYminE", "m_pZminE", "m_pXmaxE", "m_pYmaxE", "m_pZmaxE"})
        QVERIFY2(Edit(name)->text().isEmpty(), name);
}

void TestRegionDataDock::wordKeepsItsBound()
{
    Region()->SetStart(DVector3D(1, 2, 3));
    Region()->SetEnd(DVector3D(4, 5, 6));
    QVERIFY(Open());
    Edit("m_pXminE")->setText(QStringLiteral("-1"));
    Edit("m_pZmaxE")->setText(QStringLiteral("9"));
    // Return is pressed in one entry, yet all six are read. "two" is no number, so y keeps its 2,
    // while x and the upper z take their new values: (-1, 2, 3) and (4, 5, 9).
    RegionType(Edit("m_pYminE"), QStringLiteral("two"));
    QVERIFY(Region()->GetStart() == DVector3D(-1, 2, 3));
    QVERIFY(Region()->GetEnd() == DVector3D(4, 5, 9));
    QCOMPARE(Edit("m_pYminE")->text(), QStringLiteral("two"));
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestRegionDataDock::anyEntryWritesBothCorners()
{
    QVERIFY(Open());
    // Typed without finishing: the next edit anywhere takes it along.
    Edit("m_pXminE")->setText(QStringLiteral("-4"));
    // One Return writes -4 from the other corner as well as 7, and both corners make a single undo
    // step.
    RegionType(Edit("m_pZmaxE"), QStringLiteral("7"));
    QVERIFY(Region()->GetStart() == DVector3D(-4, 999999, 999999));
    QVERIFY(Region()->GetEnd() == DVector3D(999999, 999999, 7));
    QCOMPARE(m_bench->UndoCount(), 1);
    // Unchanged entries: equal bytes, no step.
    QTest::keyClick(Edit("m_pYmaxE"), Qt::Key_Return);
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestRegionDataDock::emptyingEverythingRemovesBoth()
{
    Region()->SetStart(DVector3D(1, 2, 3));
    Region()->SetEnd(DVector3D(4, 5, 6));
    QVERIFY(Open());
    for (const char *name : {"m_pXminE", "m_pYminE", "m_pZminE", "m_pXmaxE", "m_pYmaxE", "m_pZmaxE"})
        Edit(name)->clear();
    // With six empty entries, neither corner has a bound left, so both values disappear from the
    // region.
    QTest::keyClick(Edit("m_pZmaxE"), Qt::Key_Return);
    QVERIFY(Region()->GetDVector3D(QStringLiteral("Start"), DVector3D(-1, -1, -1)) == DVector3D(-1, -1, -1));
    QVERIFY(Region()->GetDVector3D(QStringLiteral("End"), DVector3D(-1, -1, -1)) == DVector3D(-1, -1, -1));
}

void TestRegionDataDock::minimumAboveMaximumIsStored()
{
    QVERIFY(Open());
    Edit("m_pXminE")->setText(QStringLiteral("8"));
    // 8 as minimum and 2 as maximum are stored as typed; the dock neither swaps nor refuses them.
    RegionType(Edit("m_pXmaxE"), QStringLiteral("2"));
    QVERIFY(Region()->GetStart() == DVector3D(8, 999999, 999999));
    QVERIFY(Region()->GetEnd() == DVector3D(2, 999999, 999999));
}

void TestRegionDataDock::cornerPickStoresTheShownDigits()
{
    QVERIFY(Open());
    CMainWindow &window = m_bench->Window();
    QTest::mouseClick(m_dock->findChild<QPushButton *>(QStringLiteral("m_pEndB")), Qt::LeftButton);
    QCOMPARE(window.GetMouseClickReceiver(), static_cast<IMouseClickReceiver *>(m_dock));
    // These numbers do not fit into the six digits the entries show: 1/3 becomes 0.333333 and
    // 12345.678 becomes 12345.7.
    window.SlotPointSelected(DVector3D(1.0 / 3.0, 2.0 / 3.0, 12345.678), IVector3D());
    QCOMPARE(Edit("m_pXmaxE")->text(), QStringLiteral("0.333333"));
    QCOMPARE(Edit("m_pYmaxE")->text(), QStringLiteral("0.666667"));
    QCOMPARE(Edit("m_pZmaxE")->text(), QStringLiteral("12345.7"));
    // The stored corner is what the entries read, not the exact picked point, so a later edit
    // elsewhere finds the same numbers and does not shift the corner.
    QVERIFY(Region()->GetEnd() == DVector3D(0.333333, 0.666667, 12345.7));
    QVERIFY(Region()->GetDVector3D(QStringLiteral("Start"), DVector3D(-1, -1, -1)) == DVector3D(-1, -1, -1));
    QVERIFY(!window.GetMouseClickReceiver());
    QCOMPARE(m_bench->UndoCount(), 1);
}

void TestRegionDataDock::editEndsAPendingPick()
{
    QVERIFY(Open());
    QTest::mouseClick(m_dock->findChild<QPushButton *>(QStringLiteral("m_pStartB")), Qt::LeftButton);
    QCOMPARE(m_dock->GetPickIndex(), qint64(0));
    // The edit is in the other corner than the armed one. It still ends the pick, so index 0 (the
    // start corner) goes back to -1 and the window has no receiver.
    RegionType(Edit("m_pXmaxE"), QStringLiteral("3"));
    QCOMPARE(m_dock->GetPickIndex(), qint64(-1));
    QVERIFY(!m_bench->Window().GetMouseClickReceiver());
}

void TestRegionDataDock::picksWithoutRegion()
{
    // Shown directly and not through Open, so the dock has no region to work on.
    m_dock->show();
    m_dock->SlotRefreshAll();
    auto *start = m_dock->findChild<QPushButton *>(QStringLiteral("m_pStartB"));
    QVERIFY(start->isEnabled());
    QVERIFY(m_dock->findChild<QPushButton *>(QStringLiteral("m_pEndB"))->isEnabled());
    QVERIFY(!Edit("m_pXminE")->isEnabled());
    const QByteArray before = m_bench->SavedBytes();
    QTest::mouseClick(start, Qt::LeftButton);
    m_bench->Window().SlotPointSelected(DVector3D(1, 2, 3), IVector3D());
    QCOMPARE(Edit("m_pXminE")->text(), QStringLiteral("1"));
    QCOMPARE(Edit("m_pZminE")->text(), QStringLiteral("3"));
    // The pick fills the entries, but without a region there is nowhere to store it: the saved
    // bytes are the same as before.
    QCOMPARE(m_bench->SavedBytes(), before);
    QVERIFY(!m_bench->Window().GetMouseClickReceiver());
}

void TestRegionDataDock::openBoundsShowPlaceholders()
{
    // Two open bounds around a set one: x must come up empty with the infinity sign as
    // placeholder, y must read -2.
    Region()->SetStart(DVector3D(999999, -2, 999999));
    QVERIFY(Open());
    QVERIFY(Edit("m_pXminE")->text().isEmpty());
    QCOMPARE(Edit("m_pXminE")->placeholderText(), QStringLiteral("-\u221e"));
    QCOMPARE(Edit("m_pYminE")->text(), QStringLiteral("-2"));
    QCOMPARE(Edit("m_pXmaxE")->placeholderText(), QStringLiteral("\u221e"));
    QVERIFY(Edit("m_pXmaxE")->text().isEmpty());
    // Opening and filling the entries writes nothing back, so there is no undo step.
    QCOMPARE(m_bench->UndoCount(), 0);
}

QTEST_MAIN(TestRegionDataDock)
#include "tst_regiondatadock.moc"
