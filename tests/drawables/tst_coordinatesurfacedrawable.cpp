// The section drawable over a plane cut laid out by hand: the arrays of the
// surface, vector and contour groups, the holes, the value stages, when the
// cut is refreshed, the legend, the projected bounds, and what the drawing
// sends through the recording GL facade.

#include "coordinatesurfacefixture.h"

#include "core/services/preferences.h"
#include "drawables/coordinatesurfacedrawable.h"
#include "drawables/vectorglyphs.h"
#include "frame/framedocumenthost.h"
#include "view/picking/glpicknode.h"
#include "view/recordinggl.h"
#include "view/shaderprogram.h"

#include <QThreadPool>
#include <QtTest>

#include <algorithm>
#include <cfloat>
#include <tuple>

namespace
{
// Feeds hand-made plane cuts to a section drawable and checks the arrays, ranges, bounds, picking
// items and recorded GL calls that come out. For each test run, init() builds fresh blocks and two
// shader programs over one recording GL object. MakeSection() then ties a new section to the
// test's own cut, and the test sets variables and a display type, prepares, sometimes draws, and
// reads the results through CSection. The cut has to outlive the section, and results are read
// after Prepare(). The display-list preference, the simulation time and the global thread pool are
// process-wide, so they are put back or rebuilt between runs. The last test compares one thread,
// eight threads and a plain loop.
constexpr qint64 kCoordinateSurfaceDrawableViewer = 83;

// Stores the preference and then applies it, in that order, so that the apply step sees the new
// value. The setting belongs to the process rather than to a section, so the tests call this
// before MakeSection() and cleanup() switches it back on.
void CoordinateSurfaceDrawableUseDisplayLists(bool use)
{
    CPreferences *preferences = CPreferences::Instance();
    preferences->SetBool(QStringLiteral("Basic.UseDisplayLists"), use, true);
    preferences->ApplyDisplayPreferences();
}

// The stages made reachable, the drawable otherwise as it is.
class CSection : public CCoordinateSurfaceDrawable
{
public:
    using CCoordinateSurfaceDrawable::CCoordinateSurfaceDrawable;
    using CCoordinateSurfaceDrawable::BuildContours;
    using CCoordinateSurfaceDrawable::BuildThresholds;
    using CCoordinateSurfaceDrawable::BuildValues;
    // Hands out the live arrays by reference: the next Prepare() changes what the caller sees.
    // Copy them to keep a state, as SPrepared does.
    const SSurfaceListArrays &A() const { return m_arrays; }
    // Reads 0 after a surface preparation; for vectors it is 5 with buffers and 1 with display
    // lists.
    qint64 VerticesPerNode() const { return m_verticesPerNode; }
};

// Fixes the element type at quint32, so that plain literals compare directly with the index
// arrays.
QVector<quint32> CoordinateSurfaceDrawableIndices(std::initializer_list<quint32> list)
{
    return QVector<quint32>(list);
}

// Every item of the picking tree.
QVector<CGLItem *> CoordinateSurfaceDrawablePickItems(const SGLPickNode *node)
{
    // The null children of a leaf end the recursion here, and a section without a tree gives an
    // empty list.
    if (!node)
        return {};
    // A node's own items come first, then those below, on and above it. The thread-count test
    // compares items in this order, so changing it changes what that test means.
    QVector<CGLItem *> items = node->items;
    for (const SGLPickNode *child : {node->below, node->on, node->above})
        items << CoordinateSurfaceDrawablePickItems(child);
    return items;
}

// Keeps the point items and drops lines and triangles. Ids are sorted so that expected lists don't
// depend on the shape of the tree, but duplicates stay: a contour segment gives the same id twice.
QVector<IVector3D> PointPickIds(SGLPickNode *tree, bool hiddenOnly)
{
    QVector<IVector3D> ids;
    for (CGLItem *item : CoordinateSurfaceDrawablePickItems(tree)) {
        if (const auto *point = dynamic_cast<CGLPoint *>(item)) {
            if (!hiddenOnly || point->IsHidden())
                ids << point->GetIJK();
        }
    }
    // Compares x first, then y, then z, so (0, 2, 110) comes before (2, 0, 112).
    std::sort(ids.begin(), ids.end(), [](const IVector3D &a, const IVector3D &b) {
        return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z);
    });
    return ids;
}

// Subject 0 (item 10) and subject 2 (item 12) with many points around an
// empty place: edge nodes and weights cycle, so values repeat and the
// first sample to reach an extreme matters; coordinates repeat too, zeros
// of both signs among them. Outlines of one to six points, fans of
// triangles, every third point a vector sample.
CFakePlaneCut LargeCut(int first, int second)
{
    CFakePlaneCut cut;
    // Subject 1 gets five points but the id -1, so a preparation has to pass over its data while
    // subject 2 keeps its index 2.
    for (const int subject : {0, 1, 2}) {
        CFakePlaneCut::SSubject s;
        const int count = subject == 0 ? first : subject == 1 ? 5 : second;
        s.id = subject == 0 ? 110 : subject == 1 ? -1 : 112;
        // The highest node numbers that the cycles below reach. Subject 0 runs over 3 x 2 nodes,
        // among them the hole node (3, 2, 1); subject 2 runs over 2 x 2.
        const IVector3D last = subject == 0 ? IVector3D(3, 2, 1) : IVector3D(2, 2, 1);
        for (int n = 0; n < count; ++n) {
            // Gives -0.0 at n = 0 and +0.0 at n = 97, where n % 97 is 0 but n % 5 is 2. The sign
            // checks on the bounds at the end of the large test need both.
            const double x = n % 5 == 0 ? -0.0 : double(n % 97) * 0.5;
            s.points << DVector3D(x, double((7 * n) % 53), -double(n % 13));
            // For subject 0, n = 5 gives 1 + 5 % 3 = 3 and 1 + (5 / 3) % 2 = 2: node (3, 2, 1),
            // the hole. Hidden points therefore turn up all through the subject.
            s.nodesA << IVector3D(1 + n % last.x, 1 + (n / 3) % last.y, 1);
            s.nodesB << IVector3D(1 + (n / 2) % last.x, 1 + (n / 5) % last.y, 1);
            // Runs through 0, 1/6 .. 1 with both ends included, so some points sit wholly on one
            // node of their edge.
            s.weights << double(n % 7) / 6.0;
            if (n % 3 == 0)
                s.samples << n;
        }
        // Neighbouring triangles share a corner: (0, 1, 2), (2, 3, 4) and so on. The bound n + 2 <
        // count keeps the last corner in range, so five points give two triangles.
        for (int n = 0; n + 2 < count; n += 2)
            s.triangles << IVector3D(n, n + 1, n + 2);
        // The step adds the size just used before the size moves on, so outlines start at 0, 1, 3,
        // 6, 10, 15, 21 and neither overlap nor leave gaps.
        for (int n = 0, size = 1; n < count; n += size, size = size % 6 + 1) {
            QVector<qint64> outline;
            // Clamps the last outline to the points there are: with five points the outlines are
            // 0, then 1 2, then 3 4 in place of three points.
            for (int m = n; m < std::min(count, n + size); ++m)
                outline << m;
            s.polylines << outline;
        }
        cut.Add(s);
    }
    return cut;
}

// Everything one preparation leaves behind, for comparison.
struct SPrepared
{
    // Held by value, because the section it comes from is destroyed when the preparing lambda
    // returns.
    SSurfaceListArrays arrays;
    QPair<double, double> range;
    // Where the extremes lie, kept beside the range because equal values occur at many points and
    // the choice between them has to be stable.
    DVector3D minPoint;
    DVector3D maxPoint;
    DVector3D boundsMin;
    DVector3D boundsMax;
    // Type, hidden flag, ids, position and value of every picking item in
    // the tree's order.
    QVector<QString> picks;
};

// Turns a picking item into one line of text, so that whole trees compare as string lists and a
// mismatch can be read in the test output.
QString CoordinateSurfaceDrawableDescribe(const CGLItem *item)
{
    DVector3D p;
    IVector3D id;
    double value = 0.0;
    // Stays for an item that is no point, line or triangle, so that such an item still takes its
    // place in the list.
    QString kind = QStringLiteral("?");
    if (const auto *point = dynamic_cast<const CGLPoint *>(item)) {
        kind = QStringLiteral("P");
        p = point->GetPosition();
        id = point->GetIJK();
        value = point->GetValue();
    } else if (const auto *line = dynamic_cast<const CGLLine *>(item)) {
        kind = QStringLiteral("L");
        // Unequal factors make the order of the ends count: for x values 1 and 2 the sum is 1 + 6
        // = 7, and swapped it is 2 + 3 = 5.
        p = line->GetA() + line->GetB() * 3.0;
        id = line->GetAttributeB();
    } else if (const auto *triangle = dynamic_cast<const CGLTriangle *>(item)) {
        kind = QStringLiteral("T");
        // Factors 1, 3 and 9 do the same for three corners, so a triangle with its corners in
        // another order usually gives another text.
        p = triangle->GetA() + triangle->GetB() * 3.0 + triangle->GetC() * 9.0;
        id = triangle->GetAttributeC();
    }
    // Doubles are written in the default format of about six significant digits, so this
    // comparison is coarser than that of the arrays.
    return QStringLiteral("%1 %2 (%3 %4 %5) (%6 %7 %8) %9")
        .arg(kind)
        .arg(item->IsHidden())
        .arg(id.x)
        .arg(id.y)
        .arg(id.z)
        .arg(p.x)
        .arg(p.y)
        .arg(p.z)
        .arg(value);
}
} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each data row. A slot
// ending in _data supplies the rows for the slot of the same name.
class TestCoordinateSurfaceDrawable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void displayTypes();
    void surfaceArrays_data();
    void surfaceArrays();
    void vectorArrays_data();
    void vectorArrays();
    void thresholdTriples_data();
    void thresholdTriples();
    void recutRules();
    void contours();
    void contourLevelsSkipHiddenCorners();
    void legend_data();
    void legend();
    void projectedBoundsInContourMode();
    void oneGroupAtATime_data();
    void oneGroupAtATime();
    void uploadsOnlyStaleStages();
    void overlayDrawsShadedAsLines();
    void noIntersector();
    void largeCutSameForAnyThreadCount_data();
    void largeCutSameForAnyThreadCount();

private:
    std::unique_ptr<CSection> MakeSection(CFakePlaneCut &cut);

    // Installed by address in initTestCase(), so it has to be a member that lives as long as the
    // tests run.
    CFrameDocumentHost m_host;
    // Held by pointer because the blocks are made anew for each row and released before the next
    // one.
    std::unique_ptr<CCutBlocks> m_blocks;
    // Declared ahead of the programs, which hold its address, so that it is destroyed after them.
    // It gathers calls until ClearCalls().
    CRecordingGLFunctions m_gl;
    std::unique_ptr<CSurfaceShaderProgram> m_surfaceProgram;
    std::unique_ptr<CVectorShaderProgram> m_vectorProgram;
};

void TestCoordinateSurfaceDrawable::initTestCase()
{
    // Done once, before the first init() builds blocks and sections.
    DocumentHost::Install(&m_host);
}

void TestCoordinateSurfaceDrawable::init()
{
    // Buffers are the starting point; a test that wants display lists switches them on before it
    // makes its section.
    CoordinateSurfaceDrawableUseDisplayLists(false);
    m_blocks = std::make_unique<CCutBlocks>(kCoordinateSurfaceDrawableViewer);
    // When this fails the function returns with the programs still null, and the test function of
    // this row is not run.
    QVERIFY(m_blocks->IsValid());
    m_surfaceProgram = std::make_unique<CSurfaceShaderProgram>();
    // The recorder has to be in place before the uniform locations are resolved, because the
    // lookup is a GL call.
    m_surfaceProgram->SetGLFunctions(&m_gl);
    m_surfaceProgram->ResolveUniformLocations();
    m_vectorProgram = std::make_unique<CVectorShaderProgram>();
    m_vectorProgram->SetGLFunctions(&m_gl);
    m_vectorProgram->ResolveUniformLocations();
    // Drops whatever the setup recorded, so that call counts in a test start from zero.
    m_gl.ClearCalls();
}

void TestCoordinateSurfaceDrawable::cleanup()
{
    // The sections are locals of the test functions and are gone by now. The programs go next,
    // while the recorder they point to still stands, and the blocks last.
    m_vectorProgram.reset();
    m_surfaceProgram.reset();
    m_blocks.reset();
    CoordinateSurfaceDrawableUseDisplayLists(true);
}

// Takes the cut by reference and passes its address on. A caller declares its cut before its
// section so that the cut is destroyed later, and may change the cut in between: the section sees
// the change when it next rebuilds.
std::unique_ptr<CSection> TestCoordinateSurfaceDrawable::MakeSection(CFakePlaneCut &cut)
{
    auto section = std::make_unique<CSection>(m_blocks->SimulationId(), kCoordinateSurfaceDrawableViewer, 1);
    section->SetPlaneCut(&cut);
    // Sends the section's drawing to the recorder, so these tests need no GL context.
    section->SetGLFunctions(&m_gl);
    return section;
}

void TestCoordinateSurfaceDrawable::displayTypes()
{
    CFakePlaneCut cut;
    auto section = MakeSection(cut);
    // The order is part of the check: the list is not ascending, with 2 ahead of 1 and 5 ahead of
    // 4.
    QCOMPARE(section->GetAllowedDisplayTypes(), QVector<int>({0, 2, 1, 3, 5, 4, 6}));
    // With no variable or display type set, a new section stands on the surface group.
    QCOMPARE(section->ActiveGroup(), CCoordinateSurfaceDrawable::Group_Surface);
}

void TestCoordinateSurfaceDrawable::surfaceArrays_data()
{
    QTest::addColumn<bool>("showHoles");
    QTest::addColumn<DVector3D>("boundsMin");
    QTest::addColumn<DVector3D>("boundsMax");
    QTest::addColumn<double>("maxValue");
    QTest::addColumn<DVector3D>("maxPoint");
    QTest::addColumn<QVector<IVector3D>>("hidden");
    // Point 2 lies on an edge to a hole node: it stays in the arrays and
    // the picking tree but grows neither the bounds nor the extremes.
    QTest::newRow("holes shown") << true << DVector3D(0, 0, 0) << DVector3D(5, 5, 5) << 21.5 << DVector3D(1, 0, 0)
                                 << QVector<IVector3D>({IVector3D(0, 2, 110)});
    // With holes off, point 2 at (-1, 9, 0) counts like the others: it pulls the minimum x to -1
    // and the maximum y to 9, and its value 31 becomes the maximum.
    QTest::newRow("holes not shown") << false << DVector3D(-1, 0, 0) << DVector3D(5, 9, 5) << 31.0
                                     << DVector3D(-1, 9, 0) << QVector<IVector3D>();
}

void TestCoordinateSurfaceDrawable::surfaceArrays()
{
    QFETCH(bool, showHoles);
    QFETCH(DVector3D, boundsMin);
    QFETCH(DVector3D, boundsMax);
    QFETCH(double, maxValue);
    QFETCH(DVector3D, maxPoint);
    QFETCH(QVector<IVector3D>, hidden);

    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetDisplayType(DisplayType_Outline);
    // Outline and faces are switched on together, so that one preparation files both lines and a
    // triangle for picking.
    section->SetDrawShaded(true);
    section->SetShowHoles(showHoles);
    section->SetScalarVariableId(m_blocks->pId);
    section->Prepare();

    // A reference into the section; the checks on it come before the second Prepare() further
    // down.
    const SSurfaceListArrays &a = section->A();
    QCOMPARE(a.positions,
             QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(1, 0, 0), DVector3D(-1, 9, 0), DVector3D(5, 5, 5)}));
    // The loop closes on its first point; one point gives (p0, p0).
    QCOMPARE(a.wireframeIndices, CoordinateSurfaceDrawableIndices({0, 1, 1, 2, 2, 0, 3, 3}));
    // The subjects share one vertex list, so an index is the point's number within its subject
    // plus the points before it. Subject 2's single point is therefore vertex 3, as the last line
    // pair above shows.
    QCOMPARE(a.triangleIndices, CoordinateSurfaceDrawableIndices({0, 1, 2}));
    QCOMPARE(a.normals, QVector<DVector3D>(4, DVector3D(0, 0, 1)));
    QCOMPARE(a.outlineFlags, QVector<float>(4, 0.0f));
    // Point 2 keeps its value 31 here in both rows; hiding affects the extremes and the bounds,
    // not the array.
    QCOMPARE(a.values, QVector<float>({18.5f, 21.5f, 31.0f, 11.0f}));
    QCOMPARE(section->VerticesPerNode(), qint64(0));
    QCOMPARE(section->GetBoundsMin(), boundsMin);
    QCOMPARE(section->GetBoundsMax(), boundsMax);

    double value = 0.0;
    // Returns the point of the extreme and writes its value into the argument, so the value is
    // checked right after each call.
    QCOMPARE(section->GetMinimum(value), DVector3D(5, 5, 5));
    QCOMPARE(value, 11.0);
    QCOMPARE(section->GetMaximum(value), maxPoint);
    QCOMPARE(value, maxValue);
    // The preparation also passes the found extremes on to the colormap as its local range.
    QCOMPARE(section->GetColormap().localMaximum, maxValue);

    // An id holds the subject's index, the point's number within that subject and the subject's
    // id. The last point is thus (2, 0, 112), although it is vertex 3 in the arrays.
    QCOMPARE(PointPickIds(section->GetPickTree(), false),
             QVector<IVector3D>({IVector3D(0, 0, 110), IVector3D(0, 1, 110), IVector3D(0, 2, 110),
                                 IVector3D(2, 0, 112)}));
    QCOMPARE(PointPickIds(section->GetPickTree(), true), hidden);
    // The outline's four line pairs and the one triangle, hidden with its
    // corner in a hole.
    int lines = 0;
    // Collects the hidden flag of each triangle, so comparing with a one-element list checks the
    // count and the flag together.
    QVector<bool> triangles;
    for (CGLItem *item : CoordinateSurfaceDrawablePickItems(section->GetPickTree())) {
        lines += dynamic_cast<CGLLine *>(item) ? 1 : 0;
        if (const auto *triangle = dynamic_cast<CGLTriangle *>(item))
            triangles << triangle->IsHidden();
    }
    // Three edges of the closed loop plus the degenerate pair of the single point.
    QCOMPARE(lines, 4);
    QCOMPARE(triangles, QVector<bool>({showHoles}));

    // A mesh alone keeps its face for picking.
    section->SetDisplayType(DisplayType_Wireframe);
    // The same section is prepared again, so the list is emptied before the new tree is read.
    section->Prepare();
    triangles.clear();
    for (CGLItem *item : CoordinateSurfaceDrawablePickItems(section->GetPickTree())) {
        if (const auto *triangle = dynamic_cast<CGLTriangle *>(item))
            triangles << triangle->IsHidden();
    }
    QCOMPARE(triangles, QVector<bool>({showHoles}));
}

void TestCoordinateSurfaceDrawable::vectorArrays_data()
{
    QTest::addColumn<bool>("lists");
    QTest::addColumn<int>("n");
    // Each glyph's data is repeated five times in buffers, once per arrow vertex; a display list
    // needs just the anchor.
    QTest::newRow("buffers: five vertices a glyph") << false << 5;
    QTest::newRow("display lists: one vertex a glyph") << true << 1;
}

void TestCoordinateSurfaceDrawable::vectorArrays()
{
    QFETCH(bool, lists);
    QFETCH(int, n);
    // Comes before MakeSection(), so that the preparation already works in the wanted mode.
    CoordinateSurfaceDrawableUseDisplayLists(lists);
    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetScalarVariableId(m_blocks->pId);
    section->SetVectorVariableId(m_blocks->pId);
    // Setting a vector variable is enough to make the vectors the active group; no display type is
    // chosen here.
    QCOMPARE(section->ActiveGroup(), CCoordinateSurfaceDrawable::Group_Vectors);
    section->Prepare();

    // Glyphs: subject 0's samples 2 and 0, then subject 2's sample 0.
    const SSurfaceListArrays &a = section->A();
    // Follows the order of the sample list, which is 2 before 0 in subject 0, not the order of the
    // points.
    const QVector<DVector3D> anchors{DVector3D(-1, 9, 0), DVector3D(0, 0, 0), DVector3D(5, 5, 5)};
    // The number of the sample within its subject: it counts 0, 1 and starts again at 0 for
    // subject 2.
    const QVector<double> numbers{0, 1, 0};
    const QVector<float> values{31.0f, 18.5f, 11.0f};
    QCOMPARE(section->VerticesPerNode(), qint64(n));
    QCOMPARE(a.positions.size(), 3 * n);
    QCOMPARE(a.arrowCoords.size(), 3 * n);
    QCOMPARE(a.values.size(), 3 * n);
    QCOMPARE(a.vectors.size(), 3 * n);
    QCOMPARE(a.thresholds.size(), 3 * n);
    for (int g = 0; g < 3; ++g) {
        for (int j = 0; j < n; ++j) {
            QCOMPARE(a.positions[g * n + j], anchors[g]);
            // The third component tells the vertices of one glyph apart: 0 to 4 with buffers, just
            // 0 with display lists. The other components are the same for the whole glyph.
            QCOMPARE(a.arrowCoords[g * n + j], DVector3D(-1.0, numbers[g], double(j)));
            QCOMPARE(a.values[g * n + j], values[g]);
            // (p, p, p) read as a vector, interpolated like the values.
            QCOMPARE(a.vectors[g * n + j], DVector3D(values[g], values[g], values[g]));
        }
    }
    const QVector<qint64> &pattern = GetArrowLinePattern();
    // Fourteen indices are seven line segments for each of the three glyphs. Indices step by five
    // per glyph in both rows, so glyph 2 starts from 10 even where the arrays hold one vertex per
    // glyph.
    QCOMPARE(a.wireframeIndices.size(), 14 * 3);
    for (int g = 0; g < 3; ++g)
        for (int e = 0; e < 14; ++e)
            QCOMPARE(qint64(a.wireframeIndices[14 * g + e]), pattern[e] + 5 * g);
    // The hidden glyph's anchor is left out of the bounds.
    QCOMPARE(section->GetBoundsMin(), DVector3D(0, 0, 0));
    // Nothing here sets the holes flag, yet point 2 is hidden: a new section shows holes.
    // Otherwise the maximum y would be 9.
    QCOMPARE(section->GetBoundsMax(), DVector3D(5, 5, 5));
    // The vector stage keeps the extremes the value stage found.
    QCOMPARE(section->GetCachedValueRange(), qMakePair(11.0, 18.5));
    // The hidden sample is still filed for picking, with its flag set, as for the surface.
    QCOMPARE(PointPickIds(section->GetPickTree(), true), QVector<IVector3D>({IVector3D(0, 2, 110)}));
}

void TestCoordinateSurfaceDrawable::thresholdTriples_data()
{
    QTest::addColumn<bool>("threshold");
    QTest::addColumn<bool>("holes");
    QTest::addColumn<QVector<DVector3D>>("triples");
    // U: the colormap's top (7) stands in for every missing solution.
    const double U = 7.0;
    // The threshold variable is set in this row too, but with the switch off its values must not
    // appear.
    QTest::newRow("neither: (U, U, U)") << false << false << QVector<DVector3D>(4, DVector3D(U, U, U));
    // The first component is the threshold variable's value and the last the hole value: 1 away
    // from holes, and 0.5 for point 2, halfway along its edge to the hole node.
    QTest::newRow("threshold and holes")
        << true << true
        << QVector<DVector3D>({DVector3D(18.5, U, 1.0), DVector3D(21.5, U, 1.0), DVector3D(31.5, U, 0.5),
                               DVector3D(11.0, U, 1.0)});
    // With the threshold off, the first component falls back to the colormap's top while the hole
    // values stay.
    QTest::newRow("holes only") << false << true
                                << QVector<DVector3D>({DVector3D(U, U, 1.0), DVector3D(U, U, 1.0), DVector3D(U, U, 0.5),
                                                       DVector3D(U, U, 1.0)});
}

void TestCoordinateSurfaceDrawable::thresholdTriples()
{
    QFETCH(bool, threshold);
    QFETCH(bool, holes);
    QFETCH(QVector<DVector3D>, triples);
    CFakePlaneCut cut = TwoSubjectCut();
    // Point 2 weighs its hole node by 0.5 here: its hole value is 0.5.
    cut.weights[0][2] = 0.5;
    auto section = MakeSection(cut);
    SColormap colormap;
    // The top of this range is the U of the expected triples, so the 7.0 here and in the data
    // function have to change together.
    colormap.SetRange(qMakePair(0.0, 7.0));
    section->SetColormap(colormap);
    section->SetColormapRange(qMakePair(0.0, 7.0));
    section->SetShowHoles(holes);
    section->SetThresholdVariableId(m_blocks->pId);
    section->SetThresholdEnable(threshold);
    // No scalar variable has been set: the triples come from the threshold variable, the holes and
    // the colormap alone.
    section->Prepare();
    QCOMPARE(section->A().thresholds, triples);
}

void TestCoordinateSurfaceDrawable::recutRules()
{
    CFakePlaneCut cut = TwoSubjectCut();
    // The fake cut reports two subjects waiting, which must force the first preparation.
    cut.pending = 2;
    auto section = MakeSection(cut);
    QVERIFY(section->IsPrepareForced());
    section->Prepare();
    // The fake counts the subjects it was asked to cut; both were cut in one preparation.
    QCOMPARE(cut.subjectsCut, qint64(2));
    QVERIFY(!section->IsPrepareForced());
    // Up to here the geometry has been prepared; drawing is what completes the stage checked next.
    section->Draw(false);
    QVERIFY(section->IsGeometryUpToDate());

    // Fully cut and visible: dirty on every paint, and nothing rebuilt.
    QVERIFY(section->IsDirty());
    // Changes the cut behind the section's back. If Prepare() read the cut again, the first
    // position would become (-4, -4, -4); the next check shows that the old one stays.
    cut.points[0][0] = DVector3D(-4, -4, -4);
    section->Prepare();
    QCOMPARE(section->A().positions.first(), DVector3D(0, 0, 0));

    // A new time with nothing pending rebuilds without cutting.
    CSimulationManager::Instance()->SetSimulationTime(kCoordinateSurfaceDrawableViewer, m_blocks->SimulationId(), 1.0);
    // The section was dirty before the time changed as well, so the proof of a rebuild is the
    // position checked below.
    QVERIFY(section->IsDirty());
    section->Prepare();
    QCOMPARE(cut.subjectsCut, qint64(2));
    QCOMPARE(section->GetTimeCode(), 1.0);
    // The point changed earlier now arrives, which shows that the new time made the section read
    // the cut again.
    QCOMPARE(section->A().positions.first(), DVector3D(-4, -4, -4));

    // Pending subjects are cut at the next preparation.
    cut.pending = 1;
    QVERIFY(section->IsPrepareForced());
    section->Prepare();
    // Two subjects from the first preparation plus the one set pending above.
    QCOMPARE(cut.subjectsCut, qint64(3));
}

void TestCoordinateSurfaceDrawable::contours()
{
    // One triangle whose corners read p at nodes (1, 1), (2, 1), (3, 1):
    // 11, 21 and 31 (weight 1).
    CFakePlaneCut cut;
    CFakePlaneCut::SSubject subject;
    subject.id = 110;
    subject.points = {DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 2, 0)};
    subject.nodesA = {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1)};
    // Both ends of each edge are the same node, so a corner's value is that node's value whatever
    // the weight.
    subject.nodesB = subject.nodesA;
    subject.weights = {1.0, 1.0, 1.0};
    subject.triangles = {IVector3D(0, 1, 2)};
    cut.Add(subject);
    auto section = MakeSection(cut);
    section->SetScalarVariableId(m_blocks->pId);
    SColormap colormap;
    colormap.SetRange(qMakePair(11.0, 31.0));
    section->SetColormap(colormap);
    section->SetColormapRange(qMakePair(11.0, 31.0));
    // A count of 2 splits the range 11 .. 31 into two steps of 10, which makes three levels.
    section->SetContourCount(2);
    section->SetDisplayType(DisplayType_Contour);
    QCOMPARE(section->ActiveGroup(), CCoordinateSurfaceDrawable::Group_Contours);
    section->Prepare();

    // Levels 11, 21, 31, both ends included. At 11 the corner alone (a
    // point segment); at 21 from the middle of edge 0-2 to corner 1 (the
    // first equal-sign pair is (0, 1): L - w1 = +0 counts positive); at 31
    // corner 2.
    const SSurfaceListArrays &a = section->A();
    QCOMPARE(a.positions, QVector<DVector3D>({DVector3D(0, 0, 0), DVector3D(0, 0, 0), DVector3D(0, 1, 0),
                                              DVector3D(2, 0, 0), DVector3D(0, 2, 0), DVector3D(0, 2, 0)}));
    // Two vertices per segment, both carrying the value of the level and not a value read from the
    // cut.
    QCOMPARE(a.values, QVector<float>({11, 11, 21, 21, 31, 31}));
    QCOMPARE(a.normals, QVector<DVector3D>(6, DVector3D(0, 0, 1)));
    QCOMPARE(a.outlineFlags, QVector<float>(6, 0.0f));
    QCOMPARE(section->GetCachedValueRange(), qMakePair(11.0, 31.0));
    QCOMPARE(section->GetBoundsMax(), DVector3D(2, 2, 0));
    // Contour ids are laid out differently from surface ids: the subject's id comes first and the
    // level's number last.
    QVector<IVector3D> ids = PointPickIds(section->GetPickTree(), false);
    QCOMPARE(ids, QVector<IVector3D>({IVector3D(110, 0, 0), IVector3D(110, 0, 0), IVector3D(110, 0, 1),
                                      IVector3D(110, 0, 1), IVector3D(110, 0, 2), IVector3D(110, 0, 2)}));
}

void TestCoordinateSurfaceDrawable::contourLevelsSkipHiddenCorners()
{
    // Two triangles; the second has a corner on an edge to the hole node,
    // which contours leave out whether holes are shown or not.
    CFakePlaneCut cut;
    CFakePlaneCut::SSubject subject;
    subject.id = 110;
    subject.points = {DVector3D(0, 0, 0), DVector3D(2, 0, 0), DVector3D(0, 2, 0), DVector3D(9, 9, 0)};
    subject.nodesA = {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1), IVector3D(3, 1, 1)};
    // The last point has the hole node (3, 2, 1) as its second end.
    subject.nodesB = {IVector3D(1, 1, 1), IVector3D(2, 1, 1), IVector3D(3, 1, 1), IVector3D(3, 2, 1)};
    // Weight 1 puts that last point wholly on its first node, so its value is untouched by the
    // hole node. It still counts as hidden: having the hole node on its edge is enough.
    subject.weights = {1.0, 1.0, 1.0, 1.0};
    subject.triangles = {IVector3D(0, 1, 2), IVector3D(1, 3, 2)};
    cut.Add(subject);
    auto section = MakeSection(cut);
    section->SetShowHoles(false);
    section->SetScalarVariableId(m_blocks->pId);
    SColormap colormap;
    // With a count of 1 the levels are the two ends. Level 20 lies between corners 11 and 21,
    // level 22 between 21 and 31. The second triangle has corners 21, 31 and 31, so level 22 would
    // add a segment to it if it were kept.
    colormap.SetRange(qMakePair(20.0, 22.0));
    section->SetColormap(colormap);
    section->SetColormapRange(qMakePair(20.0, 22.0));
    section->SetContourCount(1);
    section->SetDisplayType(DisplayType_Contour);
    section->Prepare();
    // Levels 20 and 22 cross the first triangle only.
    QCOMPARE(section->A().positions.size(), 4);
    QCOMPARE(section->A().values, QVector<float>({20, 20, 22, 22}));
    // The corner at (9, 9, 0) belongs to the skipped triangle alone and must not widen the bounds.
    QCOMPARE(section->GetBoundsMax().x < 9.0, true);
}

void TestCoordinateSurfaceDrawable::legend_data()
{
    QTest::addColumn<IVector3D>("pickId");
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("named");
    // Pick ids read as subject index, point number within the subject, subject id, as the surface
    // preparation files them.
    QTest::newRow("cut point 1 of subject 0") << IVector3D(0, 1, 110) << 21.5 << true;
    QTest::newRow("subject 2") << IVector3D(2, 0, 112) << 11.0 << true;
    // Index 0 holds the id 110, so a pick carrying 112 there is stale and gets neither value nor
    // name.
    QTest::newRow("stale subject id") << IVector3D(0, 1, 112) << DBL_MAX << false;
    QTest::newRow("subject index past the list") << IVector3D(3, 0, 112) << DBL_MAX << false;
    // The subject is found, so the variable's name is given, but it has points 0 to 2 and there is
    // no value for point 3.
    QTest::newRow("cut point past the subject's") << IVector3D(0, 3, 110) << DBL_MAX << true;
}

void TestCoordinateSurfaceDrawable::legend()
{
    QFETCH(IVector3D, pickId);
    QFETCH(double, value);
    QFETCH(bool, named);
    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetScalarVariableId(m_blocks->pId);
    section->Prepare();
    // The pick's own value 999999 must not reach the legend, which takes a surface value from the
    // cut. The position is returned as it was picked.
    const CGLPoint picked(section->GetId(), false, DVector3D(7, 8, 9), pickId, 999999.0);
    DVector3D point;
    // A mark to show that the legend leaves the indices alone; the two strings below start as
    // "old" to show that they are overwritten.
    IVector3D ijk(-5, -5, -5);
    QString name = QStringLiteral("old");
    QString text = QStringLiteral("old");
    double read = 0.0;
    section->GetLegendText(&picked, point, ijk, name, read, text);
    QCOMPARE(point, DVector3D(7, 8, 9));
    QCOMPARE(ijk, IVector3D(-5, -5, -5));
    QCOMPARE(read, value);
    QCOMPARE(name, named ? QStringLiteral("p") : QString());
    QVERIFY(text.isEmpty());

    // On contours the pick carries the level's value.
    section->SetDisplayType(DisplayType_Contour);
    // Nothing is prepared after the switch to contours: the level's value comes from the pick
    // itself.
    const CGLPoint level(section->GetId(), false, DVector3D(1, 2, 3), IVector3D(112, 0, 4), 17.5);
    section->GetLegendText(&level, point, ijk, name, read, text);
    QCOMPARE(read, 17.5);
    QCOMPARE(name, QStringLiteral("p"));
}

void TestCoordinateSurfaceDrawable::projectedBoundsInContourMode()
{
    // The outline leaves eight line indices over four points; the contours
    // that follow hold one segment, and the box covers just its two ends.
    CFakePlaneCut cut = TwoSubjectCut();
    // Weight 1 gives each corner the value of its first node, so moving the second node of point 2
    // below changes no value.
    cut.weights[0] = {1.0, 1.0, 1.0};
    // Off the hole node, so that the contours keep the triangle.
    cut.nodesB[0][2] = IVector3D(3, 1, 1);
    auto section = MakeSection(cut);
    section->SetShowHoles(false);
    section->SetScalarVariableId(m_blocks->pId);
    section->Prepare();
    section->Draw(false);
    // Confirms that eight line indices are really there, so that the contour step that follows
    // could go wrong by using them.
    QCOMPARE(section->A().wireframeIndices.size(), 8);

    SColormap colormap;
    colormap.SetRange(qMakePair(15.0, 40.0));
    section->SetColormap(colormap);
    section->SetColormapRange(qMakePair(15.0, 40.0));
    // Makes the levels 15 and 40; the single segment expected below means that just one of them
    // meets the triangle.
    section->SetContourCount(1);
    section->SetDisplayType(DisplayType_Contour);
    section->Prepare();
    const QVector<DVector3D> &positions = section->A().positions;
    QCOMPARE(positions.size(), 2);
    // The box starts inside out, so that the first point sets both ends.
    DVector3D min(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D max(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    // With the identity matrix the box must equal the segment's ends, apart from rounding to
    // single precision.
    section->ExtendProjectedBounds(min, max, QMatrix4x4());
    DVector3D expectMin(DBL_MAX, DBL_MAX, DBL_MAX);
    DVector3D expectMax(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    for (const DVector3D &exact : positions) {
        // Mapped in single precision.
        const DVector3D p(double(float(exact.x)), double(float(exact.y)), double(float(exact.z)));
        expectMin = DVector3D(std::min(expectMin.x, p.x), std::min(expectMin.y, p.y), std::min(expectMin.z, p.z));
        expectMax = DVector3D(std::max(expectMax.x, p.x), std::max(expectMax.y, p.y), std::max(expectMax.z, p.z));
    }
    QCOMPARE(min, expectMin);
    QCOMPARE(max, expectMax);

    // Back on the outline the box covers the loop through its indices.
    section->SetDisplayType(DisplayType_Outline);
    section->Prepare();
    // The call extends the box it is given, so without this reset the contour's box would stay
    // part of the result.
    min = DVector3D(DBL_MAX, DBL_MAX, DBL_MAX);
    max = DVector3D(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    QMatrix4x4 twice;
    twice.scale(2.0f);
    section->ExtendProjectedBounds(min, max, twice);
    // The four points reach from (-1, 0, 0) to (5, 9, 5), which the matrix doubles.
    QCOMPARE(min, DVector3D(-2, 0, 0));
    QCOMPARE(max, DVector3D(10, 18, 10));
}

void TestCoordinateSurfaceDrawable::oneGroupAtATime_data()
{
    QTest::addColumn<bool>("lists");
    QTest::newRow("buffers") << false;
    QTest::newRow("display lists") << true;
}

void TestCoordinateSurfaceDrawable::oneGroupAtATime()
{
    QFETCH(bool, lists);
    CoordinateSurfaceDrawableUseDisplayLists(lists);
    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetScalarVariableId(m_blocks->pId);
    section->SetVectorVariableId(m_blocks->pId);
    // A restored state with the surface, vector and contour flags all on.
    section->ApplyDisplayType(DisplayType_Outline);
    section->SetDrawShaded(true);
    section->SetDrawVectors(true);
    section->SetDrawContours(true);
    // With all three kinds of flag on, the surface comes first.
    QCOMPARE(section->ActiveGroup(), CCoordinateSurfaceDrawable::Group_Surface);
    QCOMPARE(section->GetShaderProgramId(), int(ShaderProgram_Surface));
    section->Prepare();
    QCOMPARE(section->BuiltGroup(), CCoordinateSurfaceDrawable::Group_Surface);
    QCOMPARE(section->A().positions.size(), 4);
    QCOMPARE(section->A().wireframeIndices, CoordinateSurfaceDrawableIndices({0, 1, 1, 2, 2, 0, 3, 3}));
    section->Draw(false);
    // Checks the buffers in the row that uses them; in the display-list row this line asserts
    // nothing.
    QVERIFY(!section->SurfaceModel().NeedsCreate() || lists);
    // Drawing one group must leave the GL objects of the other two unmade, in either mode.
    QVERIFY(section->VectorModel().NeedsCreate());
    QVERIFY(section->ContourModel().NeedsCreate());
    QCOMPARE(section->GetDisplayList(CDrawable::DisplayList_Vectors), CDrawable::kNoList);
    QCOMPARE(section->GetDisplayList(CDrawable::DisplayList_Contours), CDrawable::kNoList);
    QVERIFY(section->IsGeometryUpToDate());

    // The surface switched off: the vectors take the arrays over whole.
    section->SetDrawShaded(false);
    // Both surface flags have to go before another group gets its turn. The contour flag is still
    // on, so this also shows that vectors come before contours.
    section->SetDrawOutlines(false);
    QVERIFY(section->IsDirty());
    section->Prepare();
    QCOMPARE(section->BuiltGroup(), CCoordinateSurfaceDrawable::Group_Vectors);
    // The 42 glyph indices replace the surface's eight; nothing is appended.
    QCOMPARE(section->A().wireframeIndices.size(), 14 * 3);
    section->Draw(false);
    QVERIFY(section->IsVectorsUpToDate());
    if (lists)
        QVERIFY(section->GetDisplayList(CDrawable::DisplayList_Vectors) != CDrawable::kNoList);
    else
        QVERIFY(!section->VectorModel().NeedsCreate());
}

void TestCoordinateSurfaceDrawable::uploadsOnlyStaleStages()
{
    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetDisplayType(DisplayType_Shaded);
    section->SetScalarVariableId(m_blocks->pId);
    section->Prepare();
    section->Draw(false);
    // Positions, normals, outline flags, lines, triangles, values, thresholds.
    QCOMPARE(m_gl.CountOf("glBufferData"), 7);
    // Lines are uploaded too, but the shaded type draws the triangles alone.
    QCOMPARE(m_gl.CountOf("glDrawElements"), 1);

    m_gl.ClearCalls();
    // Makes the values stale and leaves the geometry as it is, so a single buffer should be sent
    // again.
    section->InvalidateValues();
    QVERIFY(section->IsDirty());
    section->Prepare();
    section->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 1);
    // The second argument of glBufferData is the size in bytes: four vertices with one float each,
    // 16 bytes. This identifies the buffer as the values.
    QCOMPARE(m_gl.CallsNamed("glBufferData").first().numbers.value(1), double(4 * sizeof(float)));

    // Nothing stale: nothing uploaded, the triangles drawn again.
    m_gl.ClearCalls();
    section->Prepare();
    section->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);
    QCOMPARE(m_gl.CountOf("glDrawElements"), 1);
    // The first argument of glDrawElements is the primitive mode.
    QCOMPARE(m_gl.CallsNamed("glDrawElements").first().numbers.value(0), double(GL_TRIANGLES));
}

void TestCoordinateSurfaceDrawable::overlayDrawsShadedAsLines()
{
    CFakePlaneCut cut = TwoSubjectCut();
    auto section = MakeSection(cut);
    section->SetDisplayType(DisplayType_Shaded);
    section->Prepare();
    // Preparing may record calls too; the check is about what the overlay draws.
    m_gl.ClearCalls();
    section->Draw(true);
    const QVector<SGLCall> draws = m_gl.CallsNamed("glDrawElements");
    QCOMPARE(draws.size(), 1);
    QCOMPARE(draws.first().numbers.value(0), double(GL_LINES));
    // The outline indices 0 1 1 2 2 0 3 3, drawn in place of the three triangle indices.
    QCOMPARE(draws.first().numbers.value(1), 8.0);
}

void TestCoordinateSurfaceDrawable::noIntersector()
{
    // Built without MakeSection(), so that no cut is ever set.
    auto section = std::make_unique<CSection>(m_blocks->SimulationId(), kCoordinateSurfaceDrawableViewer, 1);
    section->SetGLFunctions(&m_gl);
    QVERIFY(section->IsPrepareForced());
    QVERIFY(section->IsDirty());
    section->Prepare();
    // These stages are normally reached through Prepare(); calling them directly checks that each
    // copes with a missing cut by itself.
    section->BuildValues(1, false);
    section->BuildContours();
    QVERIFY(section->A().positions.isEmpty());
    section->Draw(false);
    QCOMPARE(m_gl.CountOf("glBufferData"), 0);
    const CGLPoint picked(section->GetId(), false, DVector3D(1, 2, 3), IVector3D(0, 0, 110), 5.0);
    DVector3D point;
    IVector3D ijk;
    QString name, text;
    double value = 0.0;
    section->GetLegendText(&picked, point, ijk, name, value, text);
    QCOMPARE(point, DVector3D(1, 2, 3));
    // The picked position is still reported, with DBL_MAX standing for no value, although the pick
    // carries 5.
    QCOMPARE(value, DBL_MAX);
}

void TestCoordinateSurfaceDrawable::largeCutSameForAnyThreadCount_data()
{
    QTest::addColumn<int>("displayType");
    QTest::addColumn<bool>("vectors");
    QTest::addColumn<bool>("holes");
    QTest::addColumn<bool>("threshold");
    QTest::newRow("shaded with outlines, holes shown") << int(DisplayType_Outline) << false << true << true;
    QTest::newRow("shaded, holes not shown") << int(DisplayType_Shaded) << false << false << false;
    // The display type is shaded, but the vector variable set for this row makes the vectors the
    // active group.
    QTest::newRow("vectors, holes shown") << int(DisplayType_Shaded) << true << true << true;
    // The plain reference below leaves contours out, so this row compares the thread counts with
    // each other.
    QTest::newRow("contours") << int(DisplayType_Contour) << false << true << false;
}

void TestCoordinateSurfaceDrawable::largeCutSameForAnyThreadCount()
{
    QFETCH(int, displayType);
    QFETCH(bool, vectors);
    QFETCH(bool, holes);
    QFETCH(bool, threshold);
    // Several runs of every stage loop in each subject, the last ones short.
    CFakePlaneCut cut = LargeCut(21011, 9103);
    const auto prepare = [&](int threads) {
        QThreadPool *pool = QThreadPool::globalInstance();
        // The global pool belongs to the whole process, so its size is restored as soon as the
        // preparation is done.
        const int saved = pool->maxThreadCount();
        pool->setMaxThreadCount(threads);
        auto section = MakeSection(cut);
        section->SetDisplayType(displayType);
        section->SetDrawShaded(true);
        section->SetShowHoles(holes);
        section->SetScalarVariableId(m_blocks->pId);
        if (vectors)
            section->SetVectorVariableId(m_blocks->pId);
        section->SetThresholdVariableId(m_blocks->pId);
        section->SetThresholdEnable(threshold);
        SColormap colormap;
        colormap.SetRange(qMakePair(10.0, 35.0));
        section->SetColormap(colormap);
        section->SetColormapRange(qMakePair(10.0, 35.0));
        // Forty steps over 10 .. 35 are 0.625 apart, enough levels to give many segments.
        section->SetContourCount(40);
        section->Prepare();
        pool->setMaxThreadCount(saved);
        SPrepared result;
        result.arrays = section->A();
        result.range = section->GetCachedValueRange();
        double value = 0.0;
        // The value written here is not used, because the range already holds it; the call is made
        // for the point.
        result.minPoint = section->GetMinimum(value);
        result.maxPoint = section->GetMaximum(value);
        result.boundsMin = section->GetBoundsMin();
        result.boundsMax = section->GetBoundsMax();
        for (const CGLItem *item : CoordinateSurfaceDrawablePickItems(section->GetPickTree()))
            result.picks << CoordinateSurfaceDrawableDescribe(item);
        return result;
    };
    const SPrepared one = prepare(1);
    const SPrepared many = prepare(8);

    // The plain reference: one pass over the subjects in order.
    const bool contours = displayType == DisplayType_Contour;
    QVector<DVector3D> positions;
    QVector<float> values;
    double lowest = DBL_MAX, highest = -DBL_MAX;
    DVector3D lowestPoint, highestPoint;
    DVector3D lower(DBL_MAX, DBL_MAX, DBL_MAX), upper(-DBL_MAX, -DBL_MAX, -DBL_MAX);
    const auto p = [](const IVector3D &n) { return CCutBlocks::P(n.x, n.y); };
    for (int i = 0; i < cut.ids.size() && !contours; ++i) {
        // Subject 1 is passed over without advancing anything, so subject 2's points follow
        // directly on subject 0's.
        if (cut.ids[i] == -1)
            continue;
        for (int c = 0; c < cut.points[i].size(); ++c) {
            // The vector samples are every third point.
            if (vectors && c % 3 != 0)
                continue;
            const IVector3D &a = cut.nodesA[i][c];
            const IVector3D &b = cut.nodesB[i][c];
            const double t = cut.weights[i][c];
            // The weight belongs to the first node: values 11 and 21 with t = 0.5 give 16.
            const double v = t * p(a) + (1.0 - t) * p(b);
            // Only subject 0 touches a hole, and the weight plays no part: a point wholly on the
            // other node is hidden too.
            const bool hidden = holes && i == 0 && (a == IVector3D(3, 2, 1) || b == IVector3D(3, 2, 1));
            // Appended before the test for hidden points, since these stay in the arrays and miss
            // only the extremes and bounds.
            positions << cut.points[i][c];
            values << float(v);
            if (hidden)
                continue;
            // A strict comparison keeps the first point among equal values, which is the rule the
            // section has to follow.
            if (v < lowest)
                lowest = v, lowestPoint = cut.points[i][c];
            if (v > highest)
                highest = v, highestPoint = cut.points[i][c];
            const DVector3D &q = cut.points[i][c];
            // std::min and std::max return their first argument when both are equal, so with the
            // running bound first, the zero met earlier keeps its sign.
            lower = DVector3D(std::min(lower.x, q.x), std::min(lower.y, q.y), std::min(lower.z, q.z));
            upper = DVector3D(std::max(upper.x, q.x), std::max(upper.y, q.y), std::max(upper.z, q.z));
        }
    }
    if (!contours) {
        // Display lists are off here, so a glyph takes five vertices. The loop below looks at the
        // first of each five.
        const int copies = vectors ? 5 : 1;
        QCOMPARE(one.arrays.values.size(), copies * values.size());
        for (int n = 0; n < values.size(); ++n) {
            QCOMPARE(one.arrays.values[copies * n], values[n]);
            QCOMPARE(one.arrays.positions[copies * n], positions[n]);
        }
        QCOMPARE(one.range, qMakePair(lowest, highest));
        QCOMPARE(one.minPoint, lowestPoint);
        QCOMPARE(one.maxPoint, highestPoint);
        QCOMPARE(one.boundsMin, lower);
        QCOMPARE(one.boundsMax, upper);
        // Zeros of both signs compare equal; the first one met stays.
        QCOMPARE(std::signbit(one.boundsMin.x), std::signbit(lower.x));
        QCOMPARE(std::signbit(one.boundsMax.x), std::signbit(upper.x));
    }
    if (!contours && !vectors) {
        QVector<quint32> lines, corners;
        // The number of vertices before the current subject, which turns its own point numbers
        // into indices of the shared arrays.
        qint64 base = 0;
        for (int i = 0; i < cut.ids.size(); ++i) {
            if (cut.ids[i] == -1)
                continue;
            for (const QVector<qint64> &outline : cut.polylines[i].ToLists())
                for (int m = 0; m < outline.size(); ++m)
                    lines << quint32(base + outline[m]) << quint32(base + outline[(m + 1) % outline.size()]);
            for (const IVector3D &t : cut.triangles[i])
                corners << quint32(base + t.x) << quint32(base + t.y) << quint32(base + t.z);
            // Skipped subjects never get here, so they leave no gap in the numbering.
            base += cut.points[i].size();
        }
        QCOMPARE(one.arrays.wireframeIndices, lines);
        QCOMPARE(one.arrays.triangleIndices, corners);
        QCOMPARE(one.arrays.normals, QVector<DVector3D>(int(base), DVector3D(0, 0, 1)));
    }

    // Any number of threads: the same arrays, extremes, bounds and tree.
    QVERIFY(!one.picks.isEmpty());
    // Compares the items in tree order, so the tree has to be built the same way and not merely
    // hold the same items.
    QCOMPARE(many.picks, one.picks);
    QCOMPARE(many.arrays.positions, one.arrays.positions);
    QCOMPARE(many.arrays.values, one.arrays.values);
    QCOMPARE(many.arrays.thresholds, one.arrays.thresholds);
    QCOMPARE(many.arrays.vectors, one.arrays.vectors);
    QCOMPARE(many.arrays.arrowCoords, one.arrays.arrowCoords);
    QCOMPARE(many.arrays.normals, one.arrays.normals);
    QCOMPARE(many.arrays.outlineFlags, one.arrays.outlineFlags);
    QCOMPARE(many.arrays.wireframeIndices, one.arrays.wireframeIndices);
    QCOMPARE(many.arrays.triangleIndices, one.arrays.triangleIndices);
    QCOMPARE(many.range, one.range);
    // Joining partial results in favour of a later run would keep the same value but report
    // another point; this is where that would show.
    QCOMPARE(many.minPoint, one.minPoint);
    QCOMPARE(many.maxPoint, one.maxPoint);
    QCOMPARE(many.boundsMin, one.boundsMin);
    QCOMPARE(many.boundsMax, one.boundsMax);
    // Position comparison treats -0.0 and +0.0 as equal, so the signs are compared separately.
    QCOMPARE(std::signbit(many.boundsMin.x), std::signbit(one.boundsMin.x));
    QCOMPARE(std::signbit(many.boundsMax.x), std::signbit(one.boundsMax.x));
}

// Supplies main() for this test. The moc file included below is needed because the Q_OBJECT class
// is defined in a source file and not in a header.
QTEST_MAIN(TestCoordinateSurfaceDrawable)
#include "tst_coordinatesurfacedrawable.moc"

