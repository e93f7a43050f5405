// Phantom selectables copied into another view: the copy is of the shape's
// class with the shape its source's drawable holds at the moment of the
// copy, the source's settings and look, and a place in the target view under
// the same item; a simulation copied into a second view shows and saves the
// same phantoms there, later edits reach both views, and deleting a phantom
// clears both.

#include "../kelvofixture.h"

#include "drawables/flatgeometrydrawable.h"
#include "drawables/phantomdrawable.h"
#include "modules/kelvo/items/phantoms.h"
#include "modules/kelvo/selectables/phantomselectables.h"

#include <QtTest>

namespace
{
using namespace KelvoFixture;

const qint64 kFirstCloneViewer = 71;
const qint64 kSecondCloneViewer = 72;
const qint64 kLoneCloneItem = 4711;

QString CloneNumbers(const QVector<double> &values)
{
    QStringList texts;
    for (double v : values)
        texts << QString::number(v, 'g', 17);
    return texts.join(QLatin1Char(' '));
}

QString ClonePointText(const DVector3D &p)
{
    return QStringLiteral("(%1)").arg(CloneNumbers({p.x, p.y, p.z}));
}

// The shape class of a selectable and the values its drawable holds; empty
// for a selectable of no phantom shape.
QString PhantomShapeText(const ISelectable *s)
{
    if (auto *cylinder = dynamic_cast<const CCylinderSelectable *>(s)) {
        const CCylinderDrawable *d = cylinder->GetCylinderDrawable();
        return QStringLiteral("cylinder ") +
               CloneNumbers({d->GetValuePair().first, d->GetValuePair().second, d->GetSecondValuePair().first,
                             d->GetSecondValuePair().second, d->GetSpan()});
    }
    if (auto *ellipse = dynamic_cast<const CEllipseSelectable *>(s)) {
        const CEllipseDrawable *d = ellipse->GetEllipseDrawable();
        return QStringLiteral("ellipse ") + CloneNumbers({d->GetA(), d->GetB(), d->GetEllipseSpan()});
    }
    if (auto *ellipsoid = dynamic_cast<const CEllipsoidSelectable *>(s)) {
        const CEllipsoidDrawable *d = ellipsoid->GetEllipsoidDrawable();
        return QStringLiteral("ellipsoid ") + CloneNumbers({d->GetA(), d->GetB()});
    }
    if (auto *fan = dynamic_cast<const CFanSelectable *>(s)) {
        const CFanDrawable *d = fan->GetFanDrawable();
        QString text = QStringLiteral("fan");
        for (const DVector3D &p : d->GetPoints())
            text += QLatin1Char(' ') + ClonePointText(p);
        return text + QLatin1Char(' ') + CloneNumbers({d->GetB()});
    }
    if (auto *region = dynamic_cast<const CRegionSelectable *>(s)) {
        const CRegionDrawable *d = region->GetRegionDrawable();
        return QStringLiteral("region ") + ClonePointText(d->GetStart()) + QLatin1Char(' ') +
               ClonePointText(d->GetEnd());
    }
    return QString();
}

// A registered selectable of the shape whose drawable was changed through
// its own setters after construction (the manager owns it).
ISelectable *EditedShapeSelectable(qint64 shape, qint64 simulationId)
{
    const qint64 mask = CKelvoItem::kPhantomType;
    switch (shape) {
    case CPhantom::kCylinderShape: {
        auto *s = new CCylinderSelectable(mask, simulationId, kFirstCloneViewer, kLoneCloneItem, QPointF(0, 0.5),
                                          QPointF(0.25, 2), 1.0, true);
        s->GetCylinderDrawable()->SetSecondValuePair(qMakePair(0.5, 3.0));
        s->GetCylinderDrawable()->SetSpan(5.0);
        return s;
    }
    case CPhantom::kEllipseShape: {
        auto *s = new CEllipseSelectable(mask, simulationId, kFirstCloneViewer, kLoneCloneItem, 2.0, 0.25, 1.0, true);
        // Mirrored: the slab lies on the other side of its plane.
        s->GetEllipseDrawable()->SetEllipseSpan(-1.5);
        return s;
    }
    case CPhantom::kEllipsoidShape: {
        auto *s = new CEllipsoidSelectable(mask, simulationId, kFirstCloneViewer, kLoneCloneItem, 1.5, 0.5, true);
        s->GetEllipsoidDrawable()->SetB(0.75);
        return s;
    }
    case CPhantom::kFanShape: {
        auto *s = new CFanSelectable(mask, simulationId, kFirstCloneViewer, kLoneCloneItem,
                                     {DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(1, 1, 0), DVector3D(0, 1, 0)},
                                     1.0, true);
        s->GetFanDrawable()->SetPoints({DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 3, 0)});
        s->GetFanDrawable()->SetB(2.5);
        return s;
    }
    default: {
        auto *s = new CRegionSelectable(mask, simulationId, kFirstCloneViewer, kLoneCloneItem, DVector3D(0, 0, 0),
                                        DVector3D(1, 1, 1), true);
        s->GetRegionDrawable()->SetCorners(DVector3D(0, CPhantom::kNotSet, 5), DVector3D(1, CPhantom::kNotSet, 2));
        return s;
    }
    }
}

// An edit of the phantom's shape through the item, one per shape.
void EditPhantomShape(CPhantom *phantom)
{
    if (auto *cylinder = dynamic_cast<CCylinderPhantom *>(phantom))
        cylinder->SetP1(DVector3D(0, 3, 4));
    else if (auto *ellipse = dynamic_cast<CEllipsePhantom *>(phantom))
        ellipse->SetB(0.5);
    else if (auto *ellipsoid = dynamic_cast<CEllipsoidPhantom *>(phantom))
        ellipsoid->SetB(0.75);
    else if (auto *fan = dynamic_cast<CFanPhantom *>(phantom))
        fan->SetSpan(3.0);
    else if (auto *region = dynamic_cast<CRegionPhantom *>(phantom))
        region->SetEnd(DVector3D(2, 3, 4));
}

QList<ISelectable *> PhantomCopiesIn(qint64 viewerId, const CItem &item)
{
    return DocumentHost::Get()->GetSelectablesOfSubItem(viewerId, item.GetSimulationId(), item.GetItemId(),
                                                        CKelvoItem::kPhantomType);
}
} // namespace

class TestPhantomSelectables : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void copyKeepsShapeAndLook_data();
    void copyKeepsShapeAndLook();
    void simulationCopiedIntoSecondView();
    void deletedPhantomLeavesBothViews();

private:
    // One phantom of each shape, shown in the first viewer, then the
    // simulation copied into the second.
    QList<CPhantom *> PhantomsInBothViews();

    std::unique_ptr<CEnvironment> m_environment;
    CCommandFreeKelvoSimulation *m_simulation = nullptr;
    std::unique_ptr<CShown> m_shown;
};

void TestPhantomSelectables::init()
{
    m_environment = std::make_unique<CEnvironment>();
    m_simulation = new CCommandFreeKelvoSimulation;
    m_shown = std::make_unique<CShown>(m_simulation, QList<qint64>{kFirstCloneViewer});
}

void TestPhantomSelectables::cleanup()
{
    CSimulationManager::Instance()->RemoveViewer(kSecondCloneViewer);
    m_shown.reset();
    m_simulation = nullptr;
    m_environment.reset();
}

QList<CPhantom *> TestPhantomSelectables::PhantomsInBothViews()
{
    QList<CPhantom *> phantoms;
    for (qint64 shape : {CPhantom::kRegionShape, CPhantom::kEllipseShape, CPhantom::kEllipsoidShape,
                         CPhantom::kCylinderShape, CPhantom::kFanShape}) {
        const qint64 id = m_simulation->CreateItem(CKelvoItem::kPhantomKind, shape, true, -1, -1, 0);
        if (auto *phantom = dynamic_cast<CPhantom *>(m_simulation->GetItem(id, -1)))
            phantoms.append(phantom);
    }
    // A look of its own in the first view, which the copy must carry.
    if (!phantoms.isEmpty()) {
        for (ISelectable *s : PhantomCopiesIn(kFirstCloneViewer, *phantoms.first())) {
            s->SetDisplayType(2, false);
            s->SetShadeColor(QColor(200, 30, 40), false);
        }
    }
    CSimulationManager::Instance()->CopySimulationToViewer(m_simulation->GetSimulationId(), kFirstCloneViewer,
                                                           kSecondCloneViewer);
    return phantoms;
}

void TestPhantomSelectables::copyKeepsShapeAndLook_data()
{
    QTest::addColumn<qint64>("shape");
    QTest::addColumn<QString>("shown");
    QTest::newRow("cylinder with a later span") << CPhantom::kCylinderShape << "cylinder 0 0.5 0.5 3 5";
    QTest::newRow("mirrored ellipse") << CPhantom::kEllipseShape << "ellipse 2 0.25 -1.5";
    QTest::newRow("ellipsoid") << CPhantom::kEllipsoidShape << "ellipsoid 1.5 0.75";
    QTest::newRow("fan's points") << CPhantom::kFanShape << "fan (0 0 0) (2 0 0) (0 3 0) 2.5";
    QTest::newRow("region's corners") << CPhantom::kRegionShape << "region (0 999999 5) (1 999999 2)";
}

void TestPhantomSelectables::copyKeepsShapeAndLook()
{
    QFETCH(qint64, shape);
    QFETCH(QString, shown);
    const qint64 simulationId = m_simulation->GetSimulationId();
    // Shown there too, so that removing the view at the end takes the copy.
    CSimulationManager::Instance()->AddSimulationToViewer(simulationId, kSecondCloneViewer, -1);
    ISelectable *source = EditedShapeSelectable(shape, simulationId);
    QCOMPARE(PhantomShapeText(source), shown);
    source->SetMainSelectable(true);
    source->SetDisplayType(2, false);
    source->SetShadeColor(QColor(10, 200, 30), false);

    ISelectable *copy = source->CloneForViewer(kSecondCloneViewer, kLoneCloneItem);
    QVERIFY(copy);
    QCOMPARE(PhantomShapeText(copy), shown);
    QCOMPARE(copy->GetMask(), qint64(CKelvoItem::kPhantomType));
    QCOMPARE(copy->GetSimulationId(), simulationId);
    QCOMPARE(copy->GetViewerId(), kSecondCloneViewer);
    QCOMPARE(copy->GetItemId(), kLoneCloneItem);
    QVERIFY(copy->IsMainSelectable());
    QCOMPARE(copy->GetDisplayType(), 2);
    QCOMPARE(copy->GetShadeColor(), QColor(10, 200, 30));
    // The states differ only in the drawables' own ids, which the colour
    // bar keeps: the copy's state read back into the source changes nothing.
    const QByteArray sourceState = source->SaveState();
    QVERIFY(source->LoadState(copy->SaveState(), 1.7));
    QCOMPARE(source->SaveState(), sourceState);
    QCOMPARE(copy->GetDrawables(false).size(), 1);
    QCOMPARE(copy->GetDrawables(false).first()->GetViewerId(), kSecondCloneViewer);
    // Registered once, in the target view only, under the same item.
    QCOMPARE(DocumentHost::Get()->GetSelectablesOfSubItem(kSecondCloneViewer, simulationId, kLoneCloneItem, -1),
             QList<ISelectable *>{copy});
    QCOMPARE(DocumentHost::Get()->GetSelectablesOfSubItem(kFirstCloneViewer, simulationId, kLoneCloneItem, -1),
             QList<ISelectable *>{source});
}

void TestPhantomSelectables::simulationCopiedIntoSecondView()
{
    const QList<CPhantom *> phantoms = PhantomsInBothViews();
    QCOMPARE(phantoms.size(), 5);
    for (CPhantom *phantom : phantoms) {
        const QList<ISelectable *> first = PhantomCopiesIn(kFirstCloneViewer, *phantom);
        const QList<ISelectable *> second = PhantomCopiesIn(kSecondCloneViewer, *phantom);
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY2(!PhantomShapeText(second.first()).isEmpty(), qPrintable(phantom->GetDescription()));
        QCOMPARE(PhantomShapeText(second.first()), PhantomShapeText(first.first()));
        QVERIFY(second.first()->IsMainSelectable());
    }
    QCOMPARE(PhantomCopiesIn(kSecondCloneViewer, *phantoms.first()).first()->GetDisplayType(), 2);
    // The same display state in both views, up to the drawables' own ids
    // that the colour bars keep: the second view's read into the first
    // changes nothing there.
    const QByteArray firstState = m_simulation->WriteDisplayState(kFirstCloneViewer);
    QVERIFY(m_simulation->ReadDisplayState(m_simulation->WriteDisplayState(kSecondCloneViewer), kFirstCloneViewer,
                                           1.7));
    QCOMPARE(m_simulation->WriteDisplayState(kFirstCloneViewer), firstState);

    // Every later edit reaches the copy as well.
    for (CPhantom *phantom : phantoms) {
        const QString before = PhantomShapeText(PhantomCopiesIn(kFirstCloneViewer, *phantom).first());
        EditPhantomShape(phantom);
        const QList<ISelectable *> first = PhantomCopiesIn(kFirstCloneViewer, *phantom);
        const QList<ISelectable *> second = PhantomCopiesIn(kSecondCloneViewer, *phantom);
        QCOMPARE(first.size(), 1);
        QCOMPARE(second.size(), 1);
        QVERIFY2(PhantomShapeText(first.first()) != before, qPrintable(before));
        QCOMPARE(PhantomShapeText(second.first()), PhantomShapeText(first.first()));
    }
}

void TestPhantomSelectables::deletedPhantomLeavesBothViews()
{
    const QList<CPhantom *> phantoms = PhantomsInBothViews();
    QCOMPARE(phantoms.size(), 5);
    const qint64 simulationId = m_simulation->GetSimulationId();
    const qint64 cylinderId = phantoms.at(3)->GetItemId();
    const qint64 fanId = phantoms.at(4)->GetItemId();
    m_simulation->RemoveItem(cylinderId, -1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    IDocumentHost *host = DocumentHost::Get();
    QVERIFY(host->GetSelectablesOfSubItem(-1, simulationId, cylinderId, -1).isEmpty());
    // The others stay in both views.
    QCOMPARE(host->GetSelectablesOfSubItem(kFirstCloneViewer, simulationId, fanId, -1).size(), 1);
    QCOMPARE(host->GetSelectablesOfSubItem(kSecondCloneViewer, simulationId, fanId, -1).size(), 1);
}

QTEST_MAIN(TestPhantomSelectables)
#include "tst_phantomselectables.moc"
