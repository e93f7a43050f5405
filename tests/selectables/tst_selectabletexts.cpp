// The hover read-out and item-panel texts of every selectable kind, one
// table per kind: the column -1 stands for the hover text. Items, module
// texts and variables are looked up at each call; missing ones fall back
// to blanks, empty texts or "Not Set".
#include "frame/framedocumenthost.h"
#include "frame/moduleinterface.h"
#include "frame/moduleregistry.h"
#include "frame/simulationmanager.h"
#include "selectabledoubles.h"
#include "selectables/coordinatesurfaceselectable.h"
#include "selectables/extremepointselectable.h"
#include "selectables/faceselectable.h"
#include "selectables/isosurfaceselectable.h"
#include "selectables/packselectables.h"
#include "selectables/planeintersector.h"
#include "selectables/pointcloudselectable.h"
#include "selectables/selectabletexts.h"
#include "selectables/vertexselectable.h"
#include "solution/variables/variable.h"
#include "solution/variables/variablemanager.h"
#include "tst_streamlineselectabledoubles.h"

#include <QtTest>

#include <functional>
#include <memory>

namespace
{
// Builds one selectable of a given kind per table row, asks it for its hover text or a column
// text, and compares the answer with a literal. The rows carry factories rather than finished
// objects, because QtTest fills the tables before init() creates the simulations and the variable.
// The test function then calls the factory with the current ids in an SContext. The module is
// registered once for the whole run, while the simulations are made and closed around each row.
const qint64 kSelectableTextsViewer = 75;
const qint64 kSelectableTextsMask = 16;
const int kModuleId = 61;
const qint64 kItem = 3;
const qint64 kMissingItem = 42;
const qint64 kUnknownVariable = 987654;

// Builds its texts from the numbers it is given, so an expected text shows which value was passed:
// mask 16 gives "Type16" and item kind 2 gives "Kind2".
class CTextModule : public CPlainModule
{
public:
    CTextModule() : CPlainModule(kModuleId, QStringLiteral("Texts")) {}
    QString GetCategoryName(qint64 mask) const override { return QStringLiteral("Type%1").arg(mask); }
    QString GetItemTypeText(int itemKind) const override { return QStringLiteral("Kind%1").arg(itemKind); }
};

// The hover text for the column -1, else the column's text.
QString SelectableTextsText(const ISelectable &selectable, qint64 column)
{
    // Lets one table column serve both calls; -1 is free for this because the rows' real columns
    // start at 0.
    return column == -1 ? selectable.GetStatusbarString() : selectable.GetColumnText(column);
}

// What a row's selectable is made in.
struct SContext
{
    // The ids are passed at the call because they change with each init().
    qint64 simulationId;
    // The same items under a module that is not registered.
    qint64 orphanId;
    qint64 variableId;
};

using Factory = std::function<std::unique_ptr<ISelectable>(const SContext &)>;

// Answers every extreme search with -3 and 7; the viewer deletes it.
class CSelectableTextsFixedSubject : public CTestSelectable
{
public:
    // Made on the heap by the extreme point rows, which keep only its id and do not delete it.
    explicit CSelectableTextsFixedSubject(qint64 simulationId) : CTestSelectable(kSelectableTextsMask, simulationId, kSelectableTextsViewer, kItem, true) {}
    SExtremeInfo FindExtremes(qint64 variableId) const override
    {
        // Without a variable both limits stay as SExtremeInfo(-1) sets them; otherwise they are
        // fixed, so the expected text can be written as "-3 / 7".
        SExtremeInfo info(-1);
        info.minimum = variableId == -1 ? info.minimum : -3.0;
        info.maximum = variableId == -1 ? info.maximum : 7.0;
        return info;
    }
};
} // namespace

// Lets a Factory be stored in a QVariant, which addColumn and QFETCH need for a type of our own.
Q_DECLARE_METATYPE(Factory)

class TestSelectableTexts : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void itemTexts_data();
    void itemTexts();
    void kindTexts_data();
    void kindTexts();

private:
    void AddRow(const char *name, const Factory &factory, qint64 column, const QString &text);

    CTextModule *m_module = nullptr;
    qint64 m_simulationId = -1;
    qint64 m_orphanId = -1;
    IVariable *m_variable = nullptr;
    CFrameDocumentHost m_host;
};

void TestSelectableTexts::initTestCase()
{
    // The host has to be in place before init() builds the first simulation.
    DocumentHost::Install(&m_host);
    m_module = new CTextModule;
    GetModuleRegistry().Modules().append(m_module);
}

void TestSelectableTexts::cleanupTestCase()
{
    // Taken out of the registry before the delete, so the registry does not keep a pointer to a
    // destroyed module.
    GetModuleRegistry().Modules().removeAll(m_module);
    delete m_module;
}

// Builds the same tree twice, differing only in the module id: 61 is registered, 62 is not. A
// difference between their texts can then come only from the module lookup.
void TestSelectableTexts::init()
{
    for (qint64 *id : {&m_simulationId, &m_orphanId}) {
        auto *tree = new CTreeSimulation;
        tree->SetModuleId(id == &m_simulationId ? kModuleId : kModuleId + 1);
        CItem *item = tree->Add(kItem, -1);
        item->SetKind(2);
        // Two name parts, which the texts join as "Wing @ Upper".
        item->SetNamePartCount(2);
        item->SetNamePart(QStringLiteral("Wing"), 0);
        item->SetNamePart(QStringLiteral("Upper"), 1);
        item->SetDescription(QStringLiteral("left side"));
        item->SetDimensions(IVector3D(5, 6, 7));
        *id = CSimulationManager::Instance()->AddSimulation(tree, kSelectableTextsViewer);
    }
    // Belongs to the first simulation alone; the rows get at it through its id in the context.
    m_variable = new IVariable(m_simulationId, true);
    m_variable->SetName(QStringLiteral("Pressure"));
}

// Undoes init() after each row. The sent deferred deletes destroy objects that wait for an event
// loop, so nothing piles up from row to row.
void TestSelectableTexts::cleanup()
{
    CVariableManager::Instance()->RemoveVariable(m_variable->GetId());
    CSimulationManager::Instance()->CloseSimulationInViewer(m_simulationId, kSelectableTextsViewer);
    CSimulationManager::Instance()->CloseSimulationInViewer(m_orphanId, kSelectableTextsViewer);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The numbers are cast to qint64 because QtTest checks each value against its column's declared
// type; a plain int would not match.
void TestSelectableTexts::itemTexts_data()
{
    QTest::addColumn<qint64>("itemId");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<qint64>("columnCount");
    QTest::addColumn<QString>("text");

    QTest::newRow("name") << kItem << qint64(0) << qint64(2) << "Wing @ Upper";
    QTest::newRow("description") << kItem << qint64(1) << qint64(2) << "left side";
    // A count of 3 admits column 2, but an item has no text for it, so the answer is the blank.
    QTest::newRow("third column") << kItem << qint64(2) << qint64(3) << " ";
    // With a count of 0 even column 0 lies past the end: the count decides before the item's name
    // is used.
    QTest::newRow("name past the count") << kItem << qint64(0) << qint64(0) << " ";
    QTest::newRow("description past the count") << kItem << qint64(1) << qint64(1) << " ";
    QTest::newRow("missing item") << kMissingItem << qint64(0) << qint64(2) << " ";
    QTest::newRow("hover") << kItem << qint64(-1) << qint64(2) << "Kind2: Wing @ Upper";
    // The hover text of a missing item is empty, while its columns give a single blank.
    QTest::newRow("hover, missing item") << kMissingItem << qint64(-1) << qint64(2) << "";
}

// Asks the shared function first and then two selectables with the same item and count, so all
// three must give the same text.
void TestSelectableTexts::itemTexts()
{
    QFETCH(qint64, itemId);
    QFETCH(qint64, column);
    QFETCH(qint64, columnCount);
    // The shared functions, then the item and vertex selectables, which pass
    // their own column count.
    if (column >= 0)
        QTEST(GetItemColumnText(m_simulationId, itemId, column, columnCount), "text");
    else
        QTEST(GetItemStatusText(m_simulationId, itemId), "text");
    CItemSelectable item(kSelectableTextsMask, m_simulationId, kSelectableTextsViewer, itemId, false);
    CVertexSelectable vertex(kSelectableTextsMask, m_simulationId, kSelectableTextsViewer, itemId, false);
    // The cast gives both pointers one type, without which the braced list could not be deduced.
    // The loop then calls both through the item selectable's interface.
    for (CItemSelectable *selectable : {&item, static_cast<CItemSelectable *>(&vertex)}) {
        selectable->SetColumnCount(columnCount);
        QTEST(SelectableTextsText(*selectable, column), "text");
    }
}

// The parameter types do the conversions: a lambda becomes a Factory, a literal a QString and -1 a
// qint64, as the columns declare them.
void TestSelectableTexts::AddRow(const char *name, const Factory &factory, qint64 column, const QString &text)
{
    QTest::newRow(name) << factory << column << text;
}

void TestSelectableTexts::kindTexts_data()
{
    QTest::addColumn<Factory>("factory");
    QTest::addColumn<qint64>("column");
    QTest::addColumn<QString>("text");

    // A point cloud gives empty texts throughout, even though it has an item with a name.
    const Factory cloud = [](const SContext &context) {
        return std::make_unique<CPointCloudSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, kItem,
                                                       QVector<DVector3D>{DVector3D()}, false);
    };
    AddRow("point cloud, hover", cloud, -1, "");
    AddRow("point cloud, column 0", cloud, 0, "");
    AddRow("point cloud, column 1", cloud, 1, "");

    // The inner lambda keeps the item id by value, because it runs after this function has
    // returned and a reference would be dangling by then.
    const auto cellPack = [](qint64 itemId) {
        return [itemId](const SContext &context) {
            return std::make_unique<CCellPackSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, itemId,
                                                         QVector<IVector3D>(3), -1, QStringLiteral("residual"));
        };
    };
    // Put together from the module's category and item type, the item's name, the label and the
    // number of cells; the 3 is the size of the vector passed in.
    AddRow("cell pack, hover", cellPack(kItem), -1, "Type16: Kind2 Wing @ Upper residual[3]");
    AddRow("cell pack, name", cellPack(kItem), 0, "Wing @ Upper");
    AddRow("cell pack, cells", cellPack(kItem), 1, "3 residual");
    AddRow("cell pack, column 2", cellPack(kItem), 2, " ");
    AddRow("cell pack, hover without item", cellPack(kMissingItem), -1, "");
    // Uses orphanId, so the item is found but its module is not; the hover text then shrinks to
    // the item's name.
    const Factory orphanPack = [](const SContext &context) {
        return std::make_unique<CCellPackSelectable>(kSelectableTextsMask, context.orphanId, kSelectableTextsViewer, kItem, QVector<IVector3D>(3),
                                                     -1, QStringLiteral("residual"));
    };
    AddRow("cell pack, hover without module", orphanPack, -1, "Wing @ Upper");

    const Factory polygons = [](const SContext &context) {
        // The two polygons are empty, which is enough because the texts give only their number and
        // the detail.
        auto pack = std::make_unique<CPolygonPackSelectable>(
            kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, kItem, QVector<QVector<DVector3D>>(2), QVector<QVector<double>>(2),
            QStringList());
        pack->SetStatusbarDetail(QStringLiteral("force"));
        return pack;
    };
    AddRow("polygon pack, hover", polygons, -1, "Polygons: Kind2 Wing @ Upper force[2]");
    AddRow("polygon pack, name", polygons, 0, "Wing @ Upper");
    AddRow("polygon pack, polygons", polygons, 1, "2 Polygons force");
    AddRow("polygon pack, column 3", polygons, 3, " ");

    // Direction 1 reads as "J" and the position 4 as the index; the start and end corners do not
    // appear in the texts.
    const Factory surface = [](const SContext &context) {
        return std::make_unique<CSurfaceSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, kItem, 1, 4, IVector3D(1, 1, 1),
                                                    IVector3D(5, 6, 7), false);
    };
    AddRow("surface, hover", surface, -1, "Surface J = 4 [Kind2: Wing @ Upper]");
    AddRow("surface, name", surface, 0, "Wing @ Upper");
    AddRow("surface, direction", surface, 1, "J");
    AddRow("surface, index", surface, 2, "4");
    AddRow("surface, column 3", surface, 3, " ");
    // Starts from the plain surface and adds labels. These replace the name and the direction in
    // columns 0 and 1, and column 2, which was "4", becomes blank.
    const Factory labelled = [surface](const SContext &context) {
        std::unique_ptr<ISelectable> made = surface(context);
        static_cast<CSurfaceSelectable *>(made.get())->SetLabels(QStringLiteral("Inlet"), QStringLiteral("wall"));
        return made;
    };
    AddRow("labelled surface, column 0", labelled, 0, "Inlet");
    AddRow("labelled surface, column 1", labelled, 1, "wall");
    AddRow("labelled surface, column 2", labelled, 2, " ");

    const auto face = [](qint64 number) {
        return [number](const SContext &context) {
            auto made = std::make_unique<CFaceSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, kItem, 3, false);
            // Overrides the 3 given to the constructor, so the rows can also try a number that has
            // no face name.
            made->SetFaceNumber(number);
            return made;
        };
    };
    AddRow("face, hover", face(3), -1, "Face Jmax [Kind2: Wing @ Upper]");
    AddRow("face, name", face(3), 0, "Wing @ Upper");
    AddRow("face, face", face(3), 1, "Jmax");
    AddRow("face, column 2", face(3), 2, " ");
    // For 6 the face name is empty, which leaves two blanks in a row before the bracket.
    AddRow("face 6, hover", face(6), -1, "Face  [Kind2: Wing @ Upper]");
    AddRow("face 6, face", face(6), 1, "");

    const Factory section = [](const SContext &context) {
        auto made = std::make_unique<CCoordinateSurfaceSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, -1, false);
        // Both values have more digits than are shown: 1/3 becomes 0.333333 and 1.23456789 becomes
        // 1.23457, six significant digits each.
        made->GetIntersector()->SetPlane(DVector3D(0.0, 0.6, 1.0 / 3.0), 1.23456789);
        return made;
    };
    AddRow("section, hover", section, -1, "Coordinate Surface: Normal: 0, 0.6, 0.333333 Value: 1.23457");
    AddRow("section, normal", section, 0, "Normal: 0, 0.6, 0.333333");
    AddRow("section, value", section, 1, "Value: 1.23457");
    AddRow("section, column 2", section, 2, "");

    // The real variable's id is not known while the table is filled, so a flag asks for the one in
    // the context; the second argument counts only when the flag is false.
    const auto iso = [](bool withVariable, qint64 variableId) {
        return [withVariable, variableId](const SContext &context) {
            auto made = std::make_unique<CISOSurfaceSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, -1, false);
            made->SetIsoVariable(withVariable ? context.variableId : variableId);
            // Seven significant digits, shown with six: 101325.5 reads as 101326.
            made->SetIsoValue(101325.5);
            return made;
        };
    };
    AddRow("ISO surface, hover", iso(true, -1), -1, "ISO Surface: Pressure = 101326");
    AddRow("ISO surface, variable", iso(true, -1), 0, "Pressure");
    AddRow("ISO surface, value", iso(true, -1), 1, "101326");
    AddRow("ISO surface, column 2", iso(true, -1), 2, "");
    AddRow("ISO surface without variable", iso(false, -1), 0, "Not Set");
    // An id that no variable has reads the same as no variable at all.
    AddRow("ISO surface, unknown variable", iso(false, kUnknownVariable), 0, "Not Set");

    const auto extreme = [](bool computed) {
        return [computed](const SContext &context) {
            auto made = std::make_unique<CExtremePointSelectable>(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer, -1, false);
            if (computed) {
                made->SetExtremeVariable(context.variableId);
                // The subject is created within the call, because it needs the simulation of the
                // row that is running. It answers -3 and 7.
                made->SetSubjects({(new CSelectableTextsFixedSubject(context.simulationId))->GetSelectableId()});
            }
            return made;
        };
    };
    AddRow("extreme point, hover", extreme(true), -1, "MIN+MAX(Pressure) -3 / 7");
    AddRow("extreme point, variable", extreme(true), 0, "MIN+MAX(Pressure)");
    AddRow("extreme point, extremes", extreme(true), 1, "-3 / 7");
    AddRow("extreme point, column 2", extreme(true), 2, "");
    // Nothing was searched, so each extreme is shown as a dash.
    AddRow("extreme point without results", extreme(false), 1, "- / -");
    AddRow("extreme point without variable", extreme(false), 0, "MIN+MAX(Not Set)");

    const Factory streamline = [](const SContext &context) {
        std::unique_ptr<CStreamlineSelectable> made = MakeStreamlineSelectable(kSelectableTextsMask, context.simulationId, kSelectableTextsViewer,
                                                                               false);
        // The texts give the number of seeds, here 2, and not their positions.
        made->AddSeeds({DVector3D(), DVector3D(1, 0, 0)});
        return made;
    };
    AddRow("streamline, hover", streamline, -1, "Streamlines - Seeds count: 2");
    AddRow("streamline, name", streamline, 0, "Streamlines");
    AddRow("streamline, seeds", streamline, 1, "Seeds count: 2");
    AddRow("streamline, column 2", streamline, 2, "");
}

// The selectable is a local, so it is destroyed at the end of the function, before cleanup()
// removes the variable and closes the simulations it was made in.
void TestSelectableTexts::kindTexts()
{
    QFETCH(Factory, factory);
    QFETCH(qint64, column);
    std::unique_ptr<ISelectable> selectable = factory(SContext{m_simulationId, m_orphanId, m_variable->GetId()});
    QTEST(SelectableTextsText(*selectable, column), "text");
}

QTEST_MAIN(TestSelectableTexts)
#include "tst_selectabletexts.moc"
