#pragma once
// The zone dock on the Kelvo docks bench: the dock registered with the real
// main window, zones opened by double-clicks on their selectables, zones
// linked with the bench's wing, and typing into the dock's widgets as a user
// does.

#include "../../../ui/docks/kelvodocksfixture.h"

#include "modules/kelvo/docks/zonedatadock.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QtTest>

class CZoneDockBench
{
public:
    CZoneDockBench() : bench(std::make_unique<CKelvoDocksBench>())
    {
        if (bench->IsValid())
            dock = bench->AddDock<CZoneDataDock>();
    }
    ~CZoneDockBench()
    {
        dock = nullptr;
        bench.reset();
    }
    CZoneDockBench(const CZoneDockBench &) = delete;
    CZoneDockBench &operator=(const CZoneDockBench &) = delete;

    bool IsValid() const { return bench->IsValid() && dock; }
    CKelvoSimulation *Simulation() const { return bench->Simulation(); }
    CZone *Zone(qint64 id) const { return bench->Item<CZone>(id); }
    qint64 Wing() const { return bench->Items().wing; }
    qint64 Flap() const { return bench->Items().flap; }

    template <typename T>
    T *Find(const char *name) const
    {
        return dock->findChild<T *>(QLatin1String(name));
    }

    // A double-click on the zones at once, as the item tree delivers a
    // multiple selection; false when one has no selectable.
    bool Open(const QVector<qint64> &zoneIds, qint64 simulationId = -1)
    {
        CKelvoSimulation *simulation = bench->Simulation(simulationId);
        const qint64 viewer = simulationId == -1 || simulationId == bench->SimulationId()
                                  ? CKelvoDocksBench::kFirstViewer
                                  : CKelvoDocksBench::kSecondViewer;
        QVector<ISelectable *> selectables;
        for (const qint64 id : zoneIds) {
            CItem *item = simulation ? simulation->GetItem(id, -1) : nullptr;
            ISelectable *selectable = item ? item->GetSelectable(viewer) : nullptr;
            if (!selectable)
                return false;
            selectables.append(selectable);
        }
        dock->SlotSelectableDoubleClicked(selectables);
        return dock->GetZoneIds() == zoneIds;
    }

    // A zone on the wing's grid block, with the wing's shape, and its
    // selectables.
    qint64 AddZoneLikeWing(const QString &name) const
    {
        CZone *wing = Zone(Wing());
        CZone *zone = KelvoFixture::AddGridZone(*Simulation(), name, wing->GetDimensions(),
                                                wing->GetGridAbsoluteFileName(), wing->GetGridFileIndex());
        if (!zone)
            return -1;
        zone->ResolveGrid();
        zone->CreateSelectables(-1);
        return zone->GetItemId();
    }
    // Two more zones linked with the wing: the three share one shape.
    QVector<qint64> LinkWithTwoZones() const
    {
        Zone(Wing())->ResolveGrid();
        const QVector<qint64> ids{Wing(), AddZoneLikeWing(QStringLiteral("Twin")),
                                  AddZoneLikeWing(QStringLiteral("Triplet"))};
        for (const qint64 id : ids) {
            if (CZone *zone = Zone(id))
                zone->SetLinked(true);
        }
        return ids;
    }
    qint64 AddBody(const QString &name) const
    {
        const qint64 id = Simulation()->CreateItem(CKelvoItem::kBodyKind, -1, true, -1, -1, 0);
        if (CItem *item = Simulation()->GetItem(id, -1))
            item->SetNamePart(name, 0);
        return id;
    }

    // Replaces the text and presses Return.
    static void Type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        if (!text.isEmpty())
            QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    std::unique_ptr<CKelvoDocksBench> bench;
    CZoneDataDock *dock = nullptr;
};

// What a widget shows, in one text: a field's text, a combo's current text
// ("<none>" without one), a check state, a spin box's value.
inline QString ZoneDockShown(QWidget *widget)
{
    if (auto *edit = qobject_cast<QLineEdit *>(widget))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->currentIndex() < 0 ? QStringLiteral("<none>") : combo->currentText();
    if (auto *box = qobject_cast<QCheckBox *>(widget)) {
        static const char *const states[] = {"unchecked", "partial", "checked"};
        return QLatin1String(states[box->checkState()]);
    }
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(widget))
        return QString::number(spin->value());
    if (auto *spin = qobject_cast<QSpinBox *>(widget))
        return QString::number(spin->value());
    return QStringLiteral("<unknown widget>");
}

// Whether the dock left the widget shown: a widget on a tool-box page that
// is not current is hidden by the tool box, not by the dock.
inline bool ZoneDockShows(const QWidget *widget)
{
    return !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) && widget->isHidden());
}
