// The possible force overlap dock on the Kelvo bench with candidates in the
// simulation's list: the distance check and the search question, the filter,
// the drawing of the selected candidates, Create as one undo step, the zone
// subset and the purge of candidates whose zones are gone.

#include "kelvodocksfixture.h"

#include "modules/kelvo/docks/possibleforceoverlapdock.h"
#include "modules/kelvo/items/forcing.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>

namespace
{
// The bench with the dock shown on the bench's simulation and three
// candidates: wing-flap, flap-plate, plate-wing (plate a third zone).
struct SOverlapDockScene
{
    // Leaves early when the dock or the plate could not be made. In that case no candidates are
    // added and the dock is not shown. Each test therefore checks s.dock before it touches a
    // widget.
    SOverlapDockScene()
    {
        dock = bench.AddDock<CPossibleForceOverlapDock>();
        CKelvoSimulation *simulation = bench.Simulation();
        CZone *made = KelvoFixture::AddGridZone(*simulation, QStringLiteral("PLATE"), IVector3D(4, 4, 2), QString(), 0);
        if (!dock || !made)
            return;
        made->CreateSelectables(-1);
        plate = made->GetItemId();
        const SKelvoBenchItems &items = bench.Items();
        // The order of these three calls fixes the numbering the tests use: 0 is wing-flap, 1 is
        // flap-plate and 2 is plate-wing, both for the list rows and for candidateIds.
        AddCandidate(items.wing, items.flap);
        AddCandidate(items.flap, plate);
        AddCandidate(plate, items.wing);
        // Comes after the candidates are in the simulation's list, so the tests can read the rows
        // straight away without asking for a refresh.
        dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, bench.SimulationId());
        dock->show();
    }

    // keep goes to zone slot 0 and remove to slot 1. The slots come out as the row's first and
    // second column, so AddCandidate(plate, wing) is read back by Rows() as "PLATE-Wing".
    void AddCandidate(qint64 keep, qint64 remove)
    {
        CKelvoSimulation *simulation = bench.Simulation();
        auto candidate = std::make_unique<CForcing>();
        // The simulation id and the item id are both set before the drawings are made, because
        // IsDrawn and IsHidden find the drawings by this pair of ids.
        candidate->SetSimulationId(simulation->GetSimulationId());
        // Ids no item has: the candidates' drawings are their own.
        candidate->SetItemId(900 + simulation->GetSuggestedForcingCount());
        candidate->SetZone(0, keep, 4, IVector3D(1, 1, 1), IVector3D(2, 2, 1));
        candidate->SetZone(1, remove, 5, IVector3D(1, 1, 2), IVector3D(2, 3, 2));
        // Marks the forcing as a suggestion. The createMakesItemsInOneStep test later checks that
        // the forcings made by Create no longer carry this mark.
        candidate->SetSuggest(true);
        candidate->CreateSelectables(-1);
        candidateIds.append(candidate->GetItemId());
        // The list takes ownership here and leaves candidate empty, which is why the id is noted
        // one line earlier. The list's count also goes up, so the next id differs: the three
        // candidates get 900, 901 and 902.
        simulation->AddSuggestedForcing(std::move(candidate));
    }
    QTreeWidget *List() const { return dock->findChild<QTreeWidget *>(QStringLiteral("m_pForcingList")); }
    QPushButton *Button(const char *name) const { return dock->findChild<QPushButton *>(QLatin1String(name)); }
    QLineEdit *Edit(const char *name) const { return dock->findChild<QLineEdit *>(QLatin1String(name)); }
    // Joins both columns of the rows the user can see. Hidden rows are skipped, so a filter that
    // hides rows gives the same result as one that takes them out of the tree.
    QStringList Rows() const
    {
        QStringList rows;
        for (int n = 0; n < List()->topLevelItemCount(); ++n) {
            const QTreeWidgetItem *row = List()->topLevelItem(n);
            if (!row->isHidden())
                rows.append(row->text(0) + QLatin1Char('-') + row->text(1));
        }
        return rows;
    }
    // Whether every drawing of the candidate is selected and shown.
    bool IsDrawn(qint64 candidateId) const
    {
        const SelectableList found = CSelectableManager::Instance()->GetSelectablesOfSubItem(
            -1, bench.SimulationId(), candidateId, -1);
        // Starting from "found something" makes a candidate without drawings count as not drawn.
        // Otherwise the loop would have nothing to check and the answer would be true.
        bool drawn = !found.isEmpty();
        for (const ISelectable *s : found)
            drawn = drawn && s->IsSelected() && s->IsVisible(true);
        return drawn;
    }
    // Whether no drawing of the candidate is selected or shown.
    bool IsHidden(qint64 candidateId) const
    {
        const SelectableList found = CSelectableManager::Instance()->GetSelectablesOfSubItem(
            -1, bench.SimulationId(), candidateId, -1);
        // Same start as in IsDrawn, so this is not its opposite: with no drawings, or with some
        // selected and some not, both functions return false.
        bool hidden = !found.isEmpty();
        for (const ISelectable *s : found)
            hidden = hidden && !s->IsSelected() && !s->IsVisible(true);
        return hidden;
    }
    // Reads the simulation's own list and gives zone ids, whereas Rows() reads the dock's tree and
    // gives names. Comparing both shows that the model and the display lost the same candidates.
    QStringList CandidateNames() const
    {
        QStringList names;
        const CKelvoSimulation *simulation = bench.Simulation();
        for (int n = 0; n < simulation->GetSuggestedForcingCount(); ++n) {
            const CForcing *candidate = simulation->GetSuggestedForcing(n);
            names.append(QString::number(candidate->GetZoneId(0)) + QLatin1Char('-') +
                         QString::number(candidate->GetZoneId(1)));
        }
        return names;
    }

    CKelvoDocksBench bench;
    // Made by bench.AddDock and not deleted by the scene. It stays null if the bench could not
    // make the dock.
    CPossibleForceOverlapDock *dock = nullptr;
    qint64 plate = -1;
    // Filled in the order of the AddCandidate calls, so an index here is also the index of the row
    // in the unfiltered list.
    QVector<qint64> candidateIds;
};
} // namespace

// Each test builds its own scene, so selections, filters and removed zones do not reach the next
// test. The settings folder is the one thing they share.
class TestPossibleForceOverlapDock : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void distanceTolerance_data();
    void distanceTolerance();
    void filter();
    void selectionDrawsCandidates();
    void createMakesItemsInOneStep();
    void zoneSubset();
    void pairsAndPurge();

private:
    QTemporaryDir m_settingsDir;
};

// Qt Test runs this once before the tests, and a failure here keeps them from running, so no test
// works with unprepared settings.
void TestPossibleForceOverlapDock::initTestCase()
{
    QVERIFY(CKelvoDocksBench::PrepareProcess(m_settingsDir));
}

// The valid column decides which prompt the press must bring up: the question about the duration,
// or the message that the tolerance is refused.
void TestPossibleForceOverlapDock::distanceTolerance_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("empty reads the placeholder") << "" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("negative") << "-1" << false;
    QTest::newRow("no number") << "abc" << false;
}

void TestPossibleForceOverlapDock::distanceTolerance()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    SOverlapDockScene s;
    QVERIFY(s.bench.IsValid() && s.dock);
    // setText sends neither textEdited nor editingFinished, so the expected prompt shows that the
    // press on Search judges the text standing in the edit at that moment.
    s.Edit("m_pDistanceToleranceE")->setText(text);
    s.bench.Prompts().ClearTranscript();
    // The answer has to be queued before the click, because the prompt is asked while the click is
    // being handled and mouseClick returns only afterwards.
    s.bench.Prompts().QueueButton(PromptButton_No);
    QTest::mouseClick(s.Button("m_pSearchB"), Qt::LeftButton);
    const auto &asked = s.bench.Prompts().Transcript();
    QCOMPARE(asked.size(), 1);
    if (valid) {
        QCOMPARE(asked.first().title, QStringLiteral("Search Duration"));
        QCOMPARE(asked.first().text, QStringLiteral("This action might require a significant amount of time\nContinue?"));
    } else {
        QCOMPARE(asked.first().title, QStringLiteral("Invalid Data"));
        QCOMPARE(asked.first().text, QStringLiteral("The entered distance tolerance is not valid"));
        QCOMPARE(asked.first().icon, PromptIcon_Critical);
    }
    // The search keeps the list as it is.
    s.bench.Prompts().QueueButton(PromptButton_Yes);
    // This second press runs for the refused texts as well, so the three rows and three candidates
    // are checked after a confirmed search and after a refusal.
    QTest::mouseClick(s.Button("m_pSearchB"), Qt::LeftButton);
    QCOMPARE(s.Rows().size(), 3);
    QCOMPARE(s.bench.Simulation()->GetSuggestedForcingCount(), 3);
}

void TestPossibleForceOverlapDock::filter()
{
    SOverlapDockScene s;
    QVERIFY(s.dock);
    QCOMPARE(s.Rows(), (QStringList{QStringLiteral("Wing-Flap"), QStringLiteral("Flap-PLATE"),
                                    QStringLiteral("PLATE-Wing")}));
    // Lower case "plat" finds "PLATE" in the second column of one row and in the first column of
    // the other, so case does not count and both columns are searched.
    QTest::keyClicks(s.Edit("m_pFilterE"), QStringLiteral("plat"));
    QCOMPARE(s.Rows(), (QStringList{QStringLiteral("Flap-PLATE"), QStringLiteral("PLATE-Wing")}));
    s.Edit("m_pFilterE")->clear();
    QTest::keyClicks(s.Edit("m_pFilterE"), QStringLiteral("wIN"));
    QCOMPARE(s.Rows(), (QStringList{QStringLiteral("Wing-Flap"), QStringLiteral("PLATE-Wing")}));
    s.Edit("m_pFilterE")->clear();
    QCOMPARE(s.Rows().size(), 3);
}

void TestPossibleForceOverlapDock::selectionDrawsCandidates()
{
    SOverlapDockScene s;
    QVERIFY(s.dock);
    QTreeWidget *list = s.List();
    QVERIFY(!s.Button("m_pCreateB")->isEnabled());
    // Selecting the row in code still sends the tree's selection signal, so the dock reacts as it
    // would to a click.
    list->topLevelItem(1)->setSelected(true);
    QVERIFY(s.IsDrawn(s.candidateIds.at(1)));
    QVERIFY(s.IsHidden(s.candidateIds.at(0)));
    QVERIFY(s.IsHidden(s.candidateIds.at(2)));
    QVERIFY(s.Button("m_pCreateB")->isEnabled());
    list->clearSelection();
    QVERIFY(s.IsHidden(s.candidateIds.at(1)));
    QVERIFY(!s.Button("m_pCreateB")->isEnabled());
    // Closing the dock hides what the selection drew.
    list->topLevelItem(2)->setSelected(true);
    QVERIFY(s.IsDrawn(s.candidateIds.at(2)));
    QTest::mouseClick(s.Button("m_pCloseB"), Qt::LeftButton);
    QVERIFY(!s.dock->isVisible());
    QVERIFY(s.IsHidden(s.candidateIds.at(2)));
    // Closing also lets go of the simulation: -1 is the id the dock reports when it has none.
    QCOMPARE(s.dock->GetSimulationId(), qint64(-1));
}

void TestPossibleForceOverlapDock::createMakesItemsInOneStep()
{
    SOverlapDockScene s;
    QVERIFY(s.dock);
    CKelvoSimulation *simulation = s.bench.Simulation();
    const SKelvoBenchItems &items = s.bench.Items();
    // An edit before Create that an undo after it must not take back.
    simulation->BeginChange();
    simulation->GetItem(items.body, -1)->SetNamePart(QStringLiteral("Hull"), 0);
    simulation->EndChange(false);
    // The new forcings are later read from this index on, which relies on GetItemsOfKind listing
    // new items after the old ones.
    const int forcingsBefore = simulation->GetItemsOfKind(CKelvoItem::kForcingKind).size();
    // Taken after the rename, so the rename's own undo step is not counted and Create must add
    // exactly one.
    const int undo = s.bench.UndoCount();
    s.List()->topLevelItem(0)->setSelected(true);
    s.List()->topLevelItem(2)->setSelected(true);
    QTest::mouseClick(s.Button("m_pCreateB"), Qt::LeftButton);
    // Rows 0 and 2 became items and left the list. Row 1, flap-plate, was not selected and stays
    // both in the simulation and in the dock.
    QCOMPARE(s.CandidateNames(), QStringList{QStringLiteral("%1-%2").arg(items.flap).arg(s.plate)});
    QCOMPARE(s.Rows(), QStringList{QStringLiteral("Flap-PLATE")});
    const QList<CItem *> forcings = simulation->GetItemsOfKind(CKelvoItem::kForcingKind);
    QCOMPARE(forcings.size(), forcingsBefore + 2);
    // A set of sets, so neither the order in which the two forcings were made nor the order of the
    // zones within a forcing matters.
    QSet<QSet<qint64>> pairs;
    for (int n = forcingsBefore; n < forcings.size(); ++n) {
        const auto *forcing = dynamic_cast<const CForcing *>(forcings.at(n));
        QVERIFY(forcing && !forcing->IsSuggest());
        QCOMPARE(forcing->GetOverlapMethod(), qint64(2));
        pairs.insert(QSet<qint64>{forcing->GetZoneId(0), forcing->GetZoneId(1)});
    }
    QCOMPARE(pairs, (QSet<QSet<qint64>>{{items.wing, items.flap}, {s.plate, items.wing}}));
    QCOMPARE(s.bench.UndoCount(), undo + 1);
    // One undo takes back the new items only.
    simulation->Undo();
    QCOMPARE(simulation->GetItemsOfKind(CKelvoItem::kForcingKind).size(), forcingsBefore);
    QCOMPARE(simulation->GetItem(items.body, -1)->GetNamePart(0), QStringLiteral("Hull"));
}

void TestPossibleForceOverlapDock::zoneSubset()
{
    SOverlapDockScene s;
    QVERIFY(s.dock);
    const SKelvoBenchItems &items = s.bench.Items();
    // Each zone takes part in two of the three candidates but appears once here. Before a choice
    // is made, the subset holds every zone the candidates name.
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, items.flap, s.plate}));
    auto *box = s.dock->findChild<QCheckBox *>(QStringLiteral("m_pZonesSubSetCB"));
    QStringList checked;
    QString title;
    // Queued before the click on the box, since the dialog runs inside that click. The lambda
    // writes to the test's locals by reference, and they are compared after the click returns.
    s.bench.Runner().QueueDialog([&checked, &title](QDialog &dialog) {
        title = dialog.windowTitle();
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        // If the tree is not found the loop does not run, checked stays empty and the comparison
        // below fails instead of the test crashing.
        for (int n = 0; tree && n < tree->topLevelItemCount(); ++n) {
            // The top level holds the kinds and the zones are their children, hence the two loops.
            QTreeWidgetItem *kind = tree->topLevelItem(n);
            for (int c = 0; c < kind->childCount(); ++c) {
                QTreeWidgetItem *row = kind->child(c);
                // The tick is read before it is changed below, so checked records what the dialog
                // offered when it opened.
                if (row->checkState(0) == Qt::Checked)
                    checked.append(row->text(0));
                row->setCheckState(0, row->text(0) == QStringLiteral("Flap") ? Qt::Unchecked : Qt::Checked);
            }
        }
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("m_pOKB")), Qt::LeftButton);
        return int(QDialog::Accepted);
    });
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(title, QStringLiteral("Possible Force Overlap"));
    QCOMPARE(checked, (QStringList{QStringLiteral("Wing"), QStringLiteral("Flap"), QStringLiteral("PLATE")}));
    QVERIFY(s.dock->IsSubsetOn());
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, s.plate}));
    // Unticked, the subset is kept for the next tick.
    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(!s.dock->IsSubsetOn());
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, s.plate}));
    // Emptied so that the next comparison sees just the ticks of the second dialog.
    checked.clear();
    s.bench.Runner().QueueDialog([&checked](QDialog &dialog) {
        auto *tree = dialog.findChild<QTreeWidget *>(QStringLiteral("m_pTreeWidget"));
        for (int n = 0; tree && n < tree->topLevelItemCount(); ++n) {
            for (int c = 0; c < tree->topLevelItem(n)->childCount(); ++c) {
                if (tree->topLevelItem(n)->child(c)->checkState(0) == Qt::Checked)
                    checked.append(tree->topLevelItem(n)->child(c)->text(0));
            }
        }
        // Rejected stands for Cancel; no button is pressed.
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(box, Qt::LeftButton);
    // The dialog opens on the kept subset: Flap was unticked the first time and comes up unticked
    // again.
    QCOMPARE(checked, (QStringList{QStringLiteral("Wing"), QStringLiteral("PLATE")}));
    // Cancelled: subset and box stay.
    QVERIFY(box->isChecked());
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, s.plate}));
    // Without a dialog runner (the batch road) the list is refused at once.
    const int run = s.bench.Runner().Transcript().size();
    {
        // No dialog can be shown while this object lives. The box is ticked at the start, so the
        // first click unticks it and the second ticks it again and asks for the list, which is why
        // it must end ticked.
        const CDialogRunnerScope batch(nullptr);
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(box, Qt::LeftButton);
    }
    QVERIFY(box->isChecked());
    QVERIFY(s.dock->IsSubsetOn());
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, s.plate}));
    QCOMPARE(s.bench.Runner().Transcript().size(), run);
}

void TestPossibleForceOverlapDock::pairsAndPurge()
{
    SOverlapDockScene s;
    QVERIFY(s.dock);
    const SKelvoBenchItems &items = s.bench.Items();
    QTest::keyClicks(s.Edit("m_pFilterE"), QStringLiteral("flap"));
    // No dialog is queued for this tick, which is made in code and not by a click.
    s.dock->findChild<QCheckBox *>(QStringLiteral("m_pZonesSubSetCB"))->setChecked(true);

    // The plate goes: until the purge its candidates' rows are skipped and
    // selection and Create do nothing.
    s.bench.Simulation()->RemoveItem(s.plate, -1);
    // A refresh with the same simulation rebuilds the rows but does not purge: one row is left
    // while the simulation still counts three candidates.
    s.dock->SlotRefreshData();
    QCOMPARE(s.List()->topLevelItemCount(), 1);
    s.List()->topLevelItem(0)->setSelected(true);
    QVERIFY(!s.Button("m_pCreateB")->isEnabled());
    QVERIFY(!s.IsDrawn(s.candidateIds.at(0)));
    // The button is disabled, so the click must leave the candidates alone. The count of 3 below
    // confirms it.
    QTest::mouseClick(s.Button("m_pCreateB"), Qt::LeftButton);
    QCOMPARE(s.bench.Simulation()->GetSuggestedForcingCount(), 3);

    // The same pair purges; filter and box stay.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, s.bench.SimulationId());
    // Flap-plate and plate-wing both name the removed plate and go; wing-flap remains, so 3
    // becomes 1.
    QCOMPARE(s.bench.Simulation()->GetSuggestedForcingCount(), 1);
    QCOMPARE(s.Edit("m_pFilterE")->text(), QStringLiteral("flap"));
    QVERIFY(s.dock->findChild<QCheckBox *>(QStringLiteral("m_pZonesSubSetCB"))->isChecked());
    s.List()->topLevelItem(0)->setSelected(true);
    QVERIFY(s.Button("m_pCreateB")->isEnabled());

    // Another viewer is a new pair: filter, box and subset start again.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kSecondViewer, s.bench.SimulationId());
    QVERIFY(s.Edit("m_pFilterE")->text().isEmpty());
    QVERIFY(!s.dock->findChild<QCheckBox *>(QStringLiteral("m_pZonesSubSetCB"))->isChecked());
    // The earlier subset is dropped and built anew from the one remaining candidate, so the plate
    // no longer appears in it.
    QCOMPARE(s.dock->GetZoneSubset(), (QVector<qint64>{items.wing, items.flap}));
    // No simulation closes the dock.
    s.dock->SetActiveSimulation(CKelvoDocksBench::kFirstViewer, 4242);
    QVERIFY(!s.dock->isVisible());
    QCOMPARE(s.dock->GetSimulationId(), qint64(-1));
}

QTEST_MAIN(TestPossibleForceOverlapDock)
#include "tst_possibleforceoverlapdock.moc"
