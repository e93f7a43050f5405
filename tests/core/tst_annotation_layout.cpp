// The colour-bar legend's layout, its automatic subtitle, which property
// changes lay it out again, and what Edit selects, all through a context
// double. Expected sizes come from QFontMetrics of the legend's fonts.

#include "annotationdoubles.h"
#include "undodoubles.h"

#include "core/annotation.h"
#include "core/item.h"

#include <QFontMetrics>
#include <QtTest>

#include <functional>

namespace
{
// The three ids differ from one another, so one passed in another's place shows up in a
// comparison. The tests use 8 as the id of a drawable the context does not hold.
const qint64 kDrawableId = 7;
const qint64 kSimulationId = 3;
const qint64 kViewerId = 4;

// The numbers a layout of a legend with one font throughout derives from it.
struct SExpected
{
    // One line of text in the legend's font, in pixels, as are the two heights below.
    int titleHeight;
    int subtitleHeight;
    int labelHeight;
    int barTop;
};

// Holds just for a legend that keeps the default fonts and shows its title and subtitle, because
// both lines and both gaps of 8 are counted. With a line height of 16 and a position of y = 50 the
// bar starts at 50 + 16 + 8 + 16 + 8 = 98. The position is read at the time of the call, so a
// legend has to be moved before this is called.
SExpected Expect(const CAnnotationColormap &legend)
{
    const int height = QFontMetrics(QFont()).height();
    const QPoint p = legend.GetPosition();
    return {height, height, height, p.y() + height + 8 + height + 8};
}

// Measures with the default font, as Expect does, so it fits legends whose fonts were not changed.
int Width(const QString &text)
{
    return QFontMetrics(QFont()).horizontalAdvance(text);
}
} // namespace

using LegendChange = std::function<void(CAnnotationColormap &)>;
// Lets QVariant hold the function, which the "change" column of whichChangesLayOut needs. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(LegendChange)

class TestAnnotationLayout : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order and pairs a slot with the one of the same name
    // ending in _data, which runs first and supplies its rows. Renaming one of a pair leaves the
    // test without data.
    void twoLabelsOverUnitRange();
    void labelPositions_data();
    void labelPositions();
    void hiddenLabelsStillGetBoxes();
    void hiddenTitleAndSubtitle();
    void titleText_data();
    void titleText();
    void withoutDrawableNothingIsLaidOut();
    void positionChangeLaysOut();
    void automaticSubtitle_data();
    void automaticSubtitle();
    void whichChangesLayOut_data();
    void whichChangesLayOut();
    void editSelectsWhatTheLegendDescribes_data();
    void editSelectsWhatTheLegendDescribes();
    void editWithoutSubject_data();
    void editWithoutSubject();
};

// The reference layout with defaults: position (50, 50), a bar of 40 by 200 and two labels.
// Setting the drawable leaves the layout dirty, and Layout() clears that; the tests further down
// count on setters to do the same.
void TestAnnotationLayout::twoLabelsOverUnitRange()
{
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("P")));
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    QVERIFY(legend.IsLayoutDirty());
    legend.Layout();
    QVERIFY(!legend.IsLayoutDirty());

    const SExpected e = Expect(legend);
    // The wider of the two label texts counts, plus 3 pixels.
    const int labelWidth = qMax(Width(QStringLiteral("0.000")), Width(QStringLiteral("1.000"))) + 3;
    // The content is as wide as the wider of the title and the row of bar, gap of 5 and labels.
    // With label texts 30 wide, labelWidth is 33 and the row takes 40 + 33 + 5 = 78.
    const int width = qMax(Width(QStringLiteral("P")), 40 + labelWidth + 5);
    // The bottom label is centred on the end of the bar, so half of it hangs below and adds to the
    // height. The division cuts: a label 17 high adds 8. The top label reaches up into the gap
    // under the subtitle and adds nothing.
    const int height = e.titleHeight + 8 + e.subtitleHeight + 8 + 200 + e.labelHeight / 2;
    QCOMPARE(legend.GetSize(), QSize(width, height));
    QCOMPARE(legend.GetTitleRect(), QRect(50, 50, width, e.titleHeight));
    QCOMPARE(legend.GetSubtitleRect(), QRect(50, 50 + e.titleHeight + 8, width, e.subtitleHeight));
    QCOMPARE(legend.GetBarRect(), QRect(50, e.barTop, 40, 200));
    // Five pixels around the content.
    QCOMPARE(legend.GetRect(), QRect(45, 45, width + 10, height + 10));

    // "0.000" centred on the bottom of the bar, "1.000" on its top.
    const QVector<QRect> labels = legend.GetLabelRects();
    // Checked before the indexing below, because QCOMPARE leaves the function on failure and so
    // keeps labels[0] and labels[1] in range.
    QCOMPARE(labels.size(), 2);
    // 95 is the position 50 plus the bar's 40 and the gap of 5. The box is 3 wider than the width
    // counted in the size: with labelWidth 33 it ends at 95 + 36 = 131, where the content ends at
    // 50 + 78 = 128, still inside the margin of 5.
    QCOMPARE(labels[0], QRect(95, e.barTop + 200 - e.labelHeight / 2, labelWidth + 3, e.labelHeight));
    QCOMPARE(labels[1], QRect(95, e.barTop - e.labelHeight / 2, labelWidth + 3, e.labelHeight));
}

// Offsets are negative because y grows downward while labels are listed from the bottom of the bar
// up.
void TestAnnotationLayout::labelPositions_data()
{
    QTest::addColumn<qint64>("count");
    QTest::addColumn<int>("barHeight");
    QTest::addColumn<QVector<int>>("offsets"); // label top less the centred bottom label's top

    // One label sits on the middle of the bar.
    QTest::newRow("one") << qint64(1) << 200 << QVector<int>{-100};
    // (Y0 + Y1) / 2 is cut toward zero: 100 below the top, 101 above the bottom.
    QTest::newRow("one over an odd bar") << qint64(1) << 201 << QVector<int>{-101};
    // Two steps of 200 / 2 = 100 put the outer labels on the ends of the bar and the third on its
    // middle.
    QTest::newRow("three") << qint64(3) << 200 << QVector<int>{0, -100, -200};
    // Steps are cut toward zero: -33.3 and -66.7 give -33 and -66.
    QTest::newRow("seven") << qint64(7) << 200 << QVector<int>{0, -33, -66, -100, -133, -166, -200};
}

// The bar height and label count are set after the drawable, so each of these setters lays the
// legend out again at once and no call to Layout() is needed. The last one leaves the boxes
// measured with the final values.
void TestAnnotationLayout::labelPositions()
{
    QFETCH(qint64, count);
    QFETCH(int, barHeight);
    QFETCH(QVector<int>, offsets);
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable());
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    legend.SetBarHeight(barHeight);
    legend.SetLabelCount(count);

    const SExpected e = Expect(legend);
    // Top of a label centred on the bottom of the bar. With barTop 98, labels 16 high and a bar of
    // 200 it is 98 - 8 + 200 = 290; a single label on the middle has its top at 190, which gives
    // -100.
    const int bottom = e.barTop - e.labelHeight / 2 + barHeight;
    QVector<int> actual;
    for (const QRect &rect : legend.GetLabelRects())
        actual.append(rect.y() - bottom);
    QCOMPARE(actual, offsets);
}

// Switching labels off keeps one box per label, so code that walks the boxes by index still finds
// the full count, but takes the text's size out of them.
void TestAnnotationLayout::hiddenLabelsStillGetBoxes()
{
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("P")));
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    legend.SetLabelCount(3);
    legend.SetLabelsShown(false);

    const SExpected e = Expect(legend);
    // No label widths, no gap before them and no half label below the bar.
    QCOMPARE(legend.GetSize(), QSize(qMax(Width(QStringLiteral("P")), 40), e.titleHeight + 8 + e.subtitleHeight + 8 + 200));
    // The boxes start right at the edge of the bar, 50 + 40 = 90, and keep just the extra 3 pixels
    // of width. Without height there is nothing to centre, so their tops fall exactly on the
    // bottom, middle and top of the bar: 298, 198 and 98 for a barTop of 98.
    const QVector<QRect> expected{QRect(90, e.barTop + 200, 3, 0), QRect(90, e.barTop + 100, 3, 0),
                                  QRect(90, e.barTop, 3, 0)};
    QCOMPARE(legend.GetLabelRects(), expected);
}

// Both texts are made wider than the bar and labels on purpose: if a hidden text still counted,
// the size would come out too wide.
void TestAnnotationLayout::hiddenTitleAndSubtitle()
{
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("A title wider than the bar and its labels")));
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    legend.SetSubtitleText(QStringLiteral("A subtitle wider than the bar and its labels, and the title"));
    legend.SetTitleShown(false);
    legend.SetSubtitleShown(false);

    // Expect is not used here, as it adds the title, the subtitle and their gaps, which are absent
    // in this layout.
    const int labelHeight = QFontMetrics(QFont()).height();
    const int labelWidth = qMax(Width(QStringLiteral("0.000")), Width(QStringLiteral("1.000"))) + 3;
    // The bar starts at the legend's position itself, so the two gaps of 8 go together with the
    // lines they follow.
    QCOMPARE(legend.GetBarRect(), QRect(50, 50, 40, 200));
    QCOMPARE(legend.GetSize(), QSize(40 + labelWidth + 5, 200 + labelHeight / 2));
    QCOMPARE(legend.GetTitleRect().height(), 0);
    // A hidden subtitle keeps a box at the position with the full content width, but with no
    // height.
    QCOMPARE(legend.GetSubtitleRect(), QRect(50, 50, legend.GetSize().width(), 0));
    // Hidden, the subtitle is still worked out.
    QCOMPARE(legend.GetShownSubtitle(), legend.GetSubtitleText());
}

// A typed title goes before the variable's name; with neither there is no title at all.
void TestAnnotationLayout::titleText_data()
{
    QTest::addColumn<bool>("known");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");

    const QString name = QStringLiteral("Total pressure over the whole domain");
    QTest::newRow("variable name") << true << QString() << name;
    QTest::newRow("typed title wins") << true << QStringLiteral("Typed title, also wider than the bar") << QStringLiteral("Typed title, also wider than the bar");
    QTest::newRow("unknown variable") << false << QString() << QString();
}

// The title text is checked by the width it takes.
void TestAnnotationLayout::titleText()
{
    QFETCH(bool, known);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    CAnnotationContextDouble context;
    SAnnotationDrawable drawable = ColouredDrawable(QStringLiteral("Total pressure over the whole domain"));
    // The name stays filled in for the unknown variable, so the row proves that the flag decides
    // and not an empty name.
    drawable.scalarVariableKnown = known;
    context.m_drawables.insert(kDrawableId, drawable);
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    // Without labels and with a bar 1 pixel wide, the title alone sets the width of the content.
    legend.SetLabelsShown(false);
    legend.SetBarWidth(1);
    legend.SetTitleText(typed);

    // For an empty title the text measures 0, so the width falls back to the bar's 1.
    QCOMPARE(legend.GetSize().width(), qMax(Width(shown), 1));
}

// Takes away one thing a layout needs at a time: first there is no context, then a context but no
// drawable id, then an id the context does not know, and last a known id after the context has
// gone. The legend stays dirty each time, so a later attempt can still succeed.
void TestAnnotationLayout::withoutDrawableNothingIsLaidOut()
{
    CAnnotationColormap legend;
    legend.Layout();
    QVERIFY(legend.IsLayoutDirty());
    {
        // Lives just inside these braces, so the steps after them run without a context again.
        CAnnotationContextDouble context;
        context.m_drawables.insert(kDrawableId, ColouredDrawable());
        legend.Layout();
        QVERIFY(legend.IsLayoutDirty());
        // The context holds drawable 7, so the lookup of 8 finds nothing.
        legend.SetDrawableId(8);
        legend.Layout();
        QVERIFY(legend.IsLayoutDirty());
        // No attempt so far has got as far as measuring, so the geometry still has its empty
        // starting values and not part of a layout.
        QCOMPARE(legend.GetSize(), QSize(0, 0));
        QVERIFY(legend.GetRect().isNull());
        QVERIFY(legend.GetLabelRects().isEmpty());
    }
    // The drawable is there but no context reaches it.
    legend.SetDrawableId(kDrawableId);
    // The id is the right one now, and the layout still does not happen, as the drawable can be
    // found just through a context.
    legend.Layout();
    QVERIFY(legend.IsLayoutDirty());
    QVERIFY(!legend.Edit());
}

// Layout() is not called here: setting the position with a drawable in reach lays the legend out
// by itself.
void TestAnnotationLayout::positionChangeLaysOut()
{
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable());
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    legend.SetPosition(QPoint(300, -20));
    QVERIFY(!legend.IsLayoutDirty());
    // The outer frame starts 5 pixels up and left of the position: 300 - 5 = 295 and -20 - 5 =
    // -25. Negative positions are kept as given.
    QCOMPARE(legend.GetRect().topLeft(), QPoint(295, -25));
    QCOMPARE(legend.GetBarRect().left(), 300);

    // Far beyond any view, corners are held where nothing overflows.
    legend.SetPosition(QPoint(INT_MAX, INT_MIN));
    // Adding a width to INT_MAX would overflow and could turn the rectangle inside out. Right
    // above left and bottom below top show that both corners were held within range.
    QVERIFY(legend.GetRect().right() > legend.GetRect().left());
    QVERIFY(legend.GetRect().bottom() > legend.GetRect().top());
}

// The rows follow the order in which a subtitle is chosen. Typed text comes first. A surface is
// described by its texts and a coordinate surface by its plane, even when they belong to an item.
// Other kinds take the item's name, and without an item the name of the kind, with a number when
// several are alike.
void TestAnnotationLayout::automaticSubtitle_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QVector<double>>("normal");
    QTest::addColumn<double>("planeValue");
    QTest::addColumn<int>("alike");      // selectables of the same kind, the subject included
    QTest::addColumn<int>("index");      // the subject's place among them
    QTest::addColumn<QString>("item");   // the subject's item's full name; "?" an item id the simulation lacks
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected");

    const QString dash = QString(QChar(0x2014));
    const QStringList zoneK5{QStringLiteral("Zone 1"), QStringLiteral("K"), QStringLiteral("5")};
    const QVector<double> none{0.0, 0.0, 0.0};
    const QString block = QStringLiteral("Block 1 @ Inlet");
    const QString computational = QStringLiteral("Computational Surface ") + dash;
    const QString coordinate = QStringLiteral("Coordinate Surface ") + dash;

    // Zone, direction and index come from the three column texts in that order, the last two
    // joined as "K=5".
    QTest::newRow("surface") << int(AnnotationSubject_Surface) << zoneK5 << none << 0.0 << 1 << 0 << QString()
                             << QString() << computational + QStringLiteral(" Zone 1 K=5");
    QTest::newRow("surface without zone")
        << int(AnnotationSubject_Surface) << QStringList{QString(), QStringLiteral("K"), QStringLiteral("5")} << none
        << 0.0 << 1 << 0 << QString() << QString() << computational + QStringLiteral(" K=5");
    // Direction and index are shown just as a pair: with either missing, the other is dropped too,
    // in this row and the next.
    QTest::newRow("surface without direction")
        << int(AnnotationSubject_Surface) << QStringList{QStringLiteral("Zone 1"), QString(), QStringLiteral("5")}
        << none << 0.0 << 1 << 0 << QString() << QString() << computational + QStringLiteral(" Zone 1");
    QTest::newRow("surface without index")
        << int(AnnotationSubject_Surface) << QStringList{QStringLiteral("Zone 1"), QStringLiteral("K"), QString()}
        << none << 0.0 << 1 << 0 << QString() << QString() << computational + QStringLiteral(" Zone 1");
    // With nothing to put after it, the dash goes as well.
    QTest::newRow("surface without texts") << int(AnnotationSubject_Surface) << QStringList{QString(), QString(), QString()}
                                           << none << 0.0 << 1 << 0 << QString() << QString()
                                           << QStringLiteral("Computational Surface");
    QTest::newRow("surface of an item") << int(AnnotationSubject_Surface) << zoneK5 << none << 0.0 << 1 << 0 << block
                                        << QString() << computational + QStringLiteral(" Zone 1 K=5");
    // The normal has length 2 and points down, yet the text is "Z=0.25": neither its length nor
    // its sign changes the value shown.
    QTest::newRow("coordinate surface across z")
        << int(AnnotationSubject_CoordinateSurface) << QStringList() << QVector<double>{0.0, 0.0, -2.0} << 0.25 << 1
        << 0 << block << QString() << coordinate + QStringLiteral(" Z=0.25");
    // The stray part is 0.02 against 3, under one percent, and still counts as lying across y.
    QTest::newRow("coordinate surface nearly across y")
        << int(AnnotationSubject_CoordinateSurface) << QStringList() << QVector<double>{0.0, 3.0, -0.02} << 2.0 << 1
        << 0 << QString() << QString() << coordinate + QStringLiteral(" Y=2");
    // Two stray parts of 0.004 against 1 are let pass, and the sign of x does not matter. The
    // value is written with six significant digits, so 1234567 becomes 1.23457e+06.
    QTest::newRow("coordinate surface across x, six digits")
        << int(AnnotationSubject_CoordinateSurface) << QStringList() << QVector<double>{-1.0, 0.004, 0.004}
        << 1234567.0 << 1 << 0 << QString() << QString() << coordinate + QStringLiteral(" X=1.23457e+06");
    // Two equal parts leave no single axis to name, so the plane's value 0.5 is not shown.
    QTest::newRow("coordinate surface askew")
        << int(AnnotationSubject_CoordinateSurface) << QStringList() << QVector<double>{1.0, 1.0, 0.0} << 0.5 << 1 << 0
        << QString() << QString() << QStringLiteral("Coordinate Surface");
    // A zero normal points along no axis, so the row gives the bare kind even though it has a
    // plane value of 0.
    QTest::newRow("coordinate surface without plane")
        << int(AnnotationSubject_CoordinateSurface) << QStringList() << none << 0.0 << 1 << 0 << QString() << QString()
        << QStringLiteral("Coordinate Surface");
    // The item's name goes before the first column text, which would be "Zone 1" here.
    QTest::newRow("block face of an item") << int(AnnotationSubject_Other) << zoneK5 << none << 0.0 << 1 << 0 << block
                                           << QString() << block;
    // Two are alike, but a subject with an item's name gets no number.
    QTest::newRow("iso surface of an item") << int(AnnotationSubject_IsoSurface) << QStringList() << none << 0.0 << 2
                                            << 0 << block << QString() << block;
    // The number is the place among those alike counted from 1, so index 1 gives 2.
    QTest::newRow("second of three streamlines") << int(AnnotationSubject_Streamline) << QStringList() << none << 0.0
                                                 << 3 << 1 << QString() << QString() << QStringLiteral("Streamline 2");
    // One of its kind needs no number to tell it apart.
    QTest::newRow("only streamline") << int(AnnotationSubject_Streamline) << QStringList() << none << 0.0 << 1 << 0
                                     << QString() << QString() << QStringLiteral("Streamline");
    QTest::newRow("iso surface") << int(AnnotationSubject_IsoSurface) << QStringList() << none << 0.0 << 2 << 0
                                 << QString() << QString() << QStringLiteral("Iso Surface 1");
    QTest::newRow("extreme point") << int(AnnotationSubject_ExtremePoint) << QStringList() << none << 0.0 << 3 << 2
                                   << QString() << QString() << QStringLiteral("Extreme Point 3");
    // The item id is set but leads to no item, so the text falls back to the name of the kind
    // instead of staying empty.
    QTest::newRow("cell pack of a missing item") << int(AnnotationSubject_CellPack) << QStringList() << none << 0.0 << 1
                                                 << 0 << QStringLiteral("?") << QString() << QStringLiteral("Cell Pack");
    QTest::newRow("polygon pack") << int(AnnotationSubject_PolygonPack) << QStringList() << none << 0.0 << 1 << 0
                                  << QString() << QString() << QStringLiteral("Polygon Pack");
    // A kind without a name of its own takes its first column text, and is numbered like the
    // others.
    QTest::newRow("other kind by its first column")
        << int(AnnotationSubject_Other) << QStringList{QStringLiteral("Boundary A")} << none << 0.0 << 2 << 1
        << QString() << QString() << QStringLiteral("Boundary A 2");
    QTest::newRow("typed subtitle wins") << int(AnnotationSubject_Surface) << zoneK5 << none << 0.0 << 1 << 0 << block
                                         << QStringLiteral("Typed") << QStringLiteral("Typed");
}

// Builds a subject from the row among neighbours of the same kind, then reads the subtitle back
// through a legend on its drawable.
void TestAnnotationLayout::automaticSubtitle()
{
    QFETCH(int, kind);
    QFETCH(QStringList, texts);
    QFETCH(QVector<double>, normal);
    QFETCH(double, planeValue);
    QFETCH(int, alike);
    QFETCH(int, index);
    QFETCH(QString, item);
    QFETCH(QString, typed);
    QFETCH(QString, expected);

    // Declared before the simulation and the context, so it is destroyed after both. The context
    // in turn holds a pointer to the simulation and must go before it.
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(kSimulationId);
    CAnnotationContextDouble context;
    context.m_simulations.insert(kSimulationId, &simulation);

    qint64 itemId = -1;
    // Three cases: -1 stays for a subject without an item, 99 is an id the simulation does not
    // hold, and other names get a real item.
    if (item == QLatin1String("?")) {
        itemId = 99;
    } else if (!item.isEmpty()) {
        itemId = simulation.Add(1, QString());
        CItem *created = simulation.GetItem(itemId, -1);
        // "Block 1 @ Inlet" splits into two parts, stored at 0 and 1 with a count of 2, and the
        // expected full name joins them with the same " @ ".
        const QStringList parts = item.split(QStringLiteral(" @ "));
        for (int i = 0; i < parts.size(); ++i)
            created->SetNamePart(parts[i], i);
        created->SetNamePartCount(parts.size());
    }

    SAnnotationSubject subject;
    // The kind travels through the table as an int, so the enum need not be known to QVariant, and
    // is cast back here.
    subject.kind = AnnotationSubjectKind_e(kind);
    for (int i = 0; i < texts.size(); ++i)
        subject.columnTexts[i] = texts[i];
    // Indexed without a check, so each row has to give three numbers, even when it has no plane.
    subject.planeNormal = DVector3D(normal[0], normal[1], normal[2]);
    subject.planeValue = planeValue;

    const qint64 mask = 0x40;
    CSelectableDouble *selectable = nullptr;
    // The order of adding sets the numbering. For "second of three streamlines" places 0, 1 and 2
    // are made and just place 1 gets the row's subject and item; the others have the same mask and
    // an empty subject.
    for (int i = 0; i < alike; ++i) {
        CSelectableDouble *added = context.AddSelectable(kSimulationId, kViewerId, i == index ? itemId : -1, mask,
                                                         i == index ? subject : SAnnotationSubject());
        if (i == index)
            selectable = added;
    }
    // Selectables of another kind, viewer or simulation do not count.
    context.AddSelectable(kSimulationId, kViewerId, -1, mask << 1);
    // If these were counted, "only streamline" would have company and read "Streamline 1" in place
    // of "Streamline".
    context.AddSelectable(kSimulationId, kViewerId + 1, -1, mask);
    context.AddSelectable(kSimulationId + 1, kViewerId, -1, mask);

    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("P"), selectable));
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    // Set after the drawable, so it lays the legend out and the sizes below are up to date. An
    // empty text leaves the automatic subtitle in force.
    legend.SetSubtitleText(typed);
    QCOMPARE(legend.GetShownSubtitle(), expected);
    // The box spans the whole content and not just its own text, while the content must be at
    // least as wide as that text.
    QCOMPARE(legend.GetSubtitleRect().width(), legend.GetSize().width());
    QVERIFY(legend.GetSize().width() >= Width(expected));
}

// The rows ending in true change a size or place; those ending in false change just how the legend
// is painted, so measuring again would be wasted work.
void TestAnnotationLayout::whichChangesLayOut_data()
{
    QTest::addColumn<LegendChange>("change");
    QTest::addColumn<bool>("laysOut");

    // Captured by value in the rows that use it, because the functions run after this one has
    // returned.
    const QFont font(QStringLiteral("DejaVu Serif"), 15);
    // The parameter type turns each lambda into a LegendChange. A lambda streamed straight into
    // the row would have a type of its own that does not fit the column.
    const auto row = [](const char *name, LegendChange change, bool laysOut) {
        QTest::newRow(name) << change << laysOut;
    };
    row("title shown", [](CAnnotationColormap &l) { l.SetTitleShown(false); }, true);
    row("title text", [](CAnnotationColormap &l) { l.SetTitleText(QStringLiteral("T")); }, true);
    row("title font", [font](CAnnotationColormap &l) { l.SetTitleFont(font); }, true);
    row("subtitle shown", [](CAnnotationColormap &l) { l.SetSubtitleShown(false); }, true);
    row("subtitle text", [](CAnnotationColormap &l) { l.SetSubtitleText(QStringLiteral("S")); }, true);
    row("subtitle font", [font](CAnnotationColormap &l) { l.SetSubtitleFont(font); }, true);
    row("labels shown", [](CAnnotationColormap &l) { l.SetLabelsShown(false); }, true);
    row("label count", [](CAnnotationColormap &l) { l.SetLabelCount(4); }, true);
    row("label font", [font](CAnnotationColormap &l) { l.SetLabelFont(font); }, true);
    row("exponential", [](CAnnotationColormap &l) { l.SetExponential(1); }, true);
    row("decimals", [](CAnnotationColormap &l) { l.SetDecimals(5); }, true);
    row("bar width", [](CAnnotationColormap &l) { l.SetBarWidth(10); }, true);
    row("bar height", [](CAnnotationColormap &l) { l.SetBarHeight(10); }, true);
    // A move changes no size, but the stored rectangles are in absolute coordinates and have to be
    // worked out again.
    row("position", [](CAnnotationColormap &l) { l.SetPosition(QPoint(1, 2)); }, true);
    row("visible", [](CAnnotationColormap &l) { l.SetVisible(true); }, false);
    row("background", [](CAnnotationColormap &l) { l.SetBackground(true); }, false);
    row("border", [](CAnnotationColormap &l) { l.SetBorder(true); }, false);
    row("background brush", [](CAnnotationColormap &l) { l.SetBackgroundBrush(QBrush(Qt::red)); }, false);
    row("title colour", [](CAnnotationColormap &l) { l.SetTitleColor(Qt::red); }, false);
    row("subtitle colour", [](CAnnotationColormap &l) { l.SetSubtitleColor(Qt::red); }, false);
    row("label colour", [](CAnnotationColormap &l) { l.SetLabelColor(Qt::red); }, false);
}

// A drawable in reach is required: without one a layout cannot succeed, and the rows that expect
// one would fail.
void TestAnnotationLayout::whichChangesLayOut()
{
    QFETCH(LegendChange, change);
    QFETCH(bool, laysOut);
    CAnnotationContextDouble context;
    context.m_drawables.insert(kDrawableId, ColouredDrawable());
    CAnnotationColormap legend;
    legend.SetDrawableId(kDrawableId);
    // The starting point of the test: setting the drawable does not lay out by itself, so a clean
    // layout after the change can just come from the change.
    QVERIFY(legend.IsLayoutDirty());
    change(legend);
    QCOMPARE(!legend.IsLayoutDirty(), laysOut);
}

void TestAnnotationLayout::editSelectsWhatTheLegendDescribes_data()
{
    QTest::addColumn<bool>("simulationLegend");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("simulation's legend, accepted") << true << true;
    QTest::newRow("simulation's legend, cancelled") << true << false;
    QTest::newRow("drawable's legend, accepted") << false << true;
    QTest::newRow("drawable's legend, cancelled") << false << false;
}

// Whose legend it is decides what gets selected: the one the simulation keeps for this viewer
// stands for the whole simulation, a separate one for its drawable's selectable. The checks on the
// selection are the same for both dialog answers, so cancelling does not take it back; the answer
// is just what Edit returns.
void TestAnnotationLayout::editSelectsWhatTheLegendDescribes()
{
    QFETCH(bool, simulationLegend);
    QFETCH(bool, accepted);
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(kSimulationId);
    CAnnotationContextDouble context;
    context.m_simulations.insert(kSimulationId, &simulation);
    context.m_dialogAnswer = accepted;
    // The two have different masks, so a selection of the whole simulation has to reach across
    // kinds.
    CSelectableDouble *own = context.AddSelectable(kSimulationId, kViewerId, -1, 1);
    CSelectableDouble *other = context.AddSelectable(kSimulationId, kViewerId, -1, 2);
    context.m_selectAll = {own, other};
    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("P"), own));

    // The simulation keeps a legend for another viewer too; only its own
    // viewer's legend speaks for the whole simulation.
    simulation.GetColormapAnnotation(kViewerId + 1, true)->SetDrawableId(kDrawableId);
    // This legend and both of the simulation's get the same drawable id, so the outcome can depend
    // just on where the legend is kept.
    CAnnotationColormap drawableLegend;
    CAnnotationColormap *legend = simulationLegend ? simulation.GetColormapAnnotation(kViewerId, true) : &drawableLegend;
    legend->SetDrawableId(kDrawableId);

    QCOMPARE(legend->Edit(), accepted);
    QCOMPARE(context.m_dialogs.size(), 1);
    // The viewer comes first in the pair, (4, 3), the other way round from the arguments of
    // AddSelectable.
    QCOMPARE(context.m_dialogs[0], qMakePair(kViewerId, kSimulationId));
    if (simulationLegend) {
        // For the whole simulation the selectables are collected once and then selected directly,
        // so the context's own record of selections stays empty.
        QCOMPARE(context.m_collected.size(), 1);
        QCOMPARE(context.m_collected[0].viewerId, kViewerId);
        QCOMPARE(context.m_collected[0].simulationId, kSimulationId);
        QCOMPARE(context.m_collected[0].mask, qint64(-2));
        QVERIFY(own->IsSelected() && other->IsSelected());
        QVERIFY(context.m_selected.isEmpty());
    } else {
        // Here the selection goes through the context, which in the double just records the
        // request. That is why the selectable itself does not read as selected.
        QVERIFY(context.m_collected.isEmpty());
        QVERIFY(!own->IsSelected() && !other->IsSelected());
        QCOMPARE(context.m_selected.size(), 1);
        QCOMPARE(context.m_selected[0].viewerId, kViewerId);
        QCOMPARE(context.m_selected[0].simulationId, kSimulationId);
        // QCOMPARE wants both sides of the same type, hence the cast to the base pointer.
        QCOMPARE(context.m_selected[0].selectable, static_cast<ISelectable *>(own));
    }
}

// Each row breaks one link of the chain that Edit follows from drawable id to drawable, selectable
// and simulation, and leaves the others whole.
void TestAnnotationLayout::editWithoutSubject_data()
{
    QTest::addColumn<qint64>("drawableId");
    QTest::addColumn<bool>("withSelectable");
    QTest::addColumn<bool>("simulationKnown");
    QTest::newRow("no drawable id") << qint64(-1) << true << true;
    QTest::newRow("unknown drawable") << qint64(8) << true << true;
    QTest::newRow("drawable without selectable") << kDrawableId << false << true;
    QTest::newRow("unknown simulation") << kDrawableId << true << false;
}

// Edit has to give up before it shows a dialog or changes the selection, whichever link is broken.
void TestAnnotationLayout::editWithoutSubject()
{
    QFETCH(qint64, drawableId);
    QFETCH(bool, withSelectable);
    QFETCH(bool, simulationKnown);
    CUndoTestHost host;
    CUndoTestSimulation simulation;
    simulation.SetSimulationId(kSimulationId);
    CAnnotationContextDouble context;
    // The simulation exists in either case; left out here, it just cannot be found by its id
    // through the context.
    if (simulationKnown)
        context.m_simulations.insert(kSimulationId, &simulation);
    CSelectableDouble *own = context.AddSelectable(kSimulationId, kViewerId, -1, 1);
    context.m_selectAll = {own};
    context.m_drawables.insert(kDrawableId, ColouredDrawable(QStringLiteral("P"), withSelectable ? own : nullptr));

    // The simulation's own legend is used, so a wrong path to selecting the whole simulation would
    // show up as own being selected.
    CAnnotationColormap *legend = simulation.GetColormapAnnotation(kViewerId, true);
    legend->SetDrawableId(drawableId);
    QVERIFY(!legend->Edit());
    QVERIFY(context.m_dialogs.isEmpty());
    QVERIFY(context.m_selected.isEmpty());
    QVERIFY(!own->IsSelected());
}

// Creates the application object before the tests run, which QFontMetrics and QFont need. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestAnnotationLayout)
#include "tst_annotation_layout.moc"
