// Cell-type tables against the CGNS library's element data and the element
// conventions written out by hand from the CGNS standard (1-based, as printed there).
#include "grid/celltypes.h"

#include <QtTest>

#include <cgnslib.h>

namespace {

// "N1,N4,N3,N2 N1,N2,N6,N5" -> {{0,3,2,1},{0,1,5,4}}
QVector<QVector<qint64>> ParseLoops(const QString &text)
{
    QVector<QVector<qint64>> loops;
    // Skipping empty parts makes an empty text give no loops, as the bar's empty faces column
    // needs; otherwise it would yield one loop holding 0 - 1 = -1.
    for (const QString &group : text.split(' ', Qt::SkipEmptyParts)) {
        QVector<qint64> loop;
        for (QString node : group.split(',')) {
            node.remove('N');
            loop.append(node.toLongLong() - 1);
        }
        loops.append(loop);
    }
    return loops;
}

// Cuts flat into consecutive runs of the given lengths: sizes {3, 3} turn {0, 2, 1, 0, 1, 3} into
// {{0, 2, 1}, {0, 1, 3}}. mid() shortens a run that passes the end, so a table that is too short
// shows up as unequal loops.
QVector<QVector<qint64>> Split(const QVector<qint64> &flat, const QVector<qint64> &sizes)
{
    QVector<QVector<qint64>> out;
    int at = 0;
    for (qint64 n : sizes) {
        out.append(flat.mid(at, int(n)));
        at += int(n);
    }
    return out;
}

QVector<QVector<qint64>> Pairs(const QVector<qint64> &flat)
{
    return Split(flat, QVector<qint64>(flat.size() / 2, 2));
}

// Reference corner positions used to check face orientation.
QVector<QVector3D> ReferenceCorners(int type)
{
    // Corners stand in the cell's node order, so a node number from the face table indexes this
    // list directly. Types without volume get an empty list.
    switch (type) {
    case CELL_TETRAHEDRON:
        return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    case CELL_PYRAMID:
        return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 1}};
    case CELL_PRISM:
        return {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}};
    case CELL_HEXAHEDRON:
        return {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    default:
        return {};
    }
}

} // namespace

// Qt Test runs a test once for every row that its _data slot adds, and QFETCH reads the row's
// columns by name, so names and types must match on both sides.
class TestCellTypes : public QObject
{
    Q_OBJECT

private slots:
    void counts_data();
    void counts();
    void conventions_data();
    void conventions();
    void faceEdges_data();
    void faceEdges();
    void solidsAreClosedAndOutward_data();
    void solidsAreClosedAndOutward();
    void otherCodesAreNodes_data();
    void otherCodesAreNodes();
};

void TestCellTypes::counts_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("edges");
    QTest::addColumn<int>("faces");
    // Codes come from the CGNS library's own enumeration.
    QTest::newRow("node") << 0 << int(NODE) << 0 << 0;
    QTest::newRow("bar") << 1 << int(BAR_2) << 1 << 0;
    QTest::newRow("triangle") << 2 << int(TRI_3) << 3 << 1;
    QTest::newRow("quadrilateral") << 3 << int(QUAD_4) << 4 << 1;
    QTest::newRow("tetrahedron") << 4 << int(TETRA_4) << 6 << 4;
    // Node, edge and face counts of a closed solid satisfy V - E + F = 2; here 5 - 8 + 5.
    QTest::newRow("pyramid") << 5 << int(PYRA_5) << 8 << 5;
    QTest::newRow("prism") << 6 << int(PENTA_6) << 9 << 5;
    QTest::newRow("hexahedron") << 7 << int(HEXA_8) << 12 << 6;
}

void TestCellTypes::counts()
{
    QFETCH(int, type);
    QFETCH(int, code);
    QFETCH(int, edges);
    QFETCH(int, faces);

    int npe = -1;
    QCOMPARE(cg_npe(CGNS_ENUMT(ElementType_t)(code), &npe), CG_OK);
    // A mismatch returns from the test here, so a table of the wrong length is reported before it
    // is indexed by type.
    QCOMPARE(GetCellNodeCounts().size(), CELL_TYPE_COUNT);
    QCOMPARE(GetCellNodeCounts()[type], qint64(npe));
    QCOMPARE(GetCellEdgeCounts()[type], qint64(edges));
    QCOMPARE(GetCellFaceCounts()[type], qint64(faces));
    QCOMPARE(CellTypeOfCgnsCode(code), qint64(type));
    // The default of -1 tells a code absent from the map from one mapped to type 0, the node.
    QCOMPARE(GetCgnsCellTypeMap().value(code, -1), qint64(type));

    // Every node number in the tables is a node of the cell.
    for (qint64 n : GetCellEdgeTable()[type] + GetCellTopologyTable3()[type])
        QVERIFY(n >= 0 && n < npe);
}

void TestCellTypes::conventions_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("edges");
    QTest::addColumn<QString>("faces");
    // Oriented edges and faces of the linear elements, as the standard lists them.
    QTest::newRow("bar") << 1 << "N1,N2" << "";
    QTest::newRow("triangle") << 2 << "N1,N2 N2,N3 N3,N1" << "N1,N2,N3";
    QTest::newRow("quadrilateral") << 3 << "N1,N2 N2,N3 N3,N4 N4,N1" << "N1,N2,N3,N4";
    QTest::newRow("tetrahedron")
        << 4 << "N1,N2 N2,N3 N3,N1 N1,N4 N2,N4 N3,N4"
        << "N1,N3,N2 N1,N2,N4 N2,N3,N4 N3,N1,N4";
    QTest::newRow("pyramid")
        << 5 << "N1,N2 N2,N3 N3,N4 N4,N1 N1,N5 N2,N5 N3,N5 N4,N5"
        << "N1,N4,N3,N2 N1,N2,N5 N2,N3,N5 N3,N4,N5 N4,N1,N5";
    QTest::newRow("prism")
        << 6 << "N1,N2 N2,N3 N3,N1 N1,N4 N2,N5 N3,N6 N4,N5 N5,N6 N6,N4"
        << "N1,N2,N5,N4 N2,N3,N6,N5 N3,N1,N4,N6 N1,N3,N2 N4,N5,N6";
    QTest::newRow("hexahedron")
        << 7 << "N1,N2 N2,N3 N3,N4 N4,N1 N1,N5 N2,N6 N3,N7 N4,N8 N5,N6 N6,N7 N7,N8 N8,N5"
        << "N1,N4,N3,N2 N1,N2,N6,N5 N2,N3,N7,N6 N3,N4,N8,N7 N1,N5,N8,N4 N5,N6,N7,N8";
}

void TestCellTypes::conventions()
{
    QFETCH(int, type);
    QFETCH(QString, edges);
    QFETCH(QString, faces);

    // Order and direction both count: the face-edge table refers to edges by their position in
    // this list.
    QCOMPARE(Pairs(GetCellEdgeTable()[type]), ParseLoops(edges));

    const QVector<QVector<qint64>> expectedFaces = ParseLoops(faces);
    const QVector<qint64> &sizes = GetCellTopologyTable2()[type];
    QCOMPARE(Split(GetCellTopologyTable3()[type], sizes), expectedFaces);

    QVector<qint64> offsets;
    qint64 at = 0;
    // Offsets are the running sum of the face sizes: the pyramid's 4, 3, 3, 3, 3 give 0, 4, 7, 10,
    // 13.
    for (const QVector<qint64> &face : expectedFaces) {
        offsets.append(at);
        at += face.size();
    }
    QCOMPARE(GetCellTopologyTable4()[type], offsets);
}

void TestCellTypes::faceEdges_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("face");
    QTest::addColumn<QVector<qint64>>("expected");
    // Expected values are zero-based edge numbers in the order the face is walked. Face N1,N3,N2
    // has the sides N1-N3, N3-N2 and N2-N1, which are edges 2, 1 and 0.
    QTest::newRow("tetrahedron F1") << 4 << 0 << QVector<qint64>{2, 1, 0};
    QTest::newRow("tetrahedron F2") << 4 << 1 << QVector<qint64>{0, 4, 3};
    QTest::newRow("pyramid F1") << 5 << 0 << QVector<qint64>{3, 2, 1, 0};
    QTest::newRow("prism F4") << 6 << 3 << QVector<qint64>{2, 1, 0};
    QTest::newRow("hexahedron F5") << 7 << 4 << QVector<qint64>{4, 11, 7, 3};
    QTest::newRow("hexahedron F6") << 7 << 5 << QVector<qint64>{8, 9, 10, 11};
    QTest::newRow("quadrilateral") << 3 << 0 << QVector<qint64>{0, 1, 2, 3};
}

void TestCellTypes::faceEdges()
{
    QFETCH(int, type);
    QFETCH(int, face);
    QFETCH(QVector<qint64>, expected);

    const qint64 offset = GetCellTopologyTable4()[type][face];
    const qint64 size = GetCellTopologyTable2()[type][face];
    QCOMPARE(GetCellFaceTable()[type].mid(int(offset), int(size)), expected);

    // Each listed edge really joins the face's consecutive nodes.
    const QVector<qint64> &loop = GetCellTopologyTable3()[type];
    const QVector<qint64> &edges = GetCellEdgeTable()[type];
    for (qint64 i = 0; i < size; ++i) {
        const qint64 a = loop[int(offset + i)];
        const qint64 b = loop[int(offset + (i + 1) % size)];
        const qint64 e = expected[int(i)];
        // Sets hide the direction, because a face may walk an edge backwards: the tetrahedron's
        // first face goes from N1 to N3 while edge 2 is stored as N3,N1.
        const QSet<qint64> ends{edges[int(2 * e)], edges[int(2 * e + 1)]};
        QCOMPARE(ends, (QSet<qint64>{a, b}));
    }
}

void TestCellTypes::solidsAreClosedAndOutward_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("tetrahedron") << 4;
    QTest::newRow("pyramid") << 5;
    QTest::newRow("prism") << 6;
    QTest::newRow("hexahedron") << 7;
}

void TestCellTypes::solidsAreClosedAndOutward()
{
    QFETCH(int, type);
    const QVector<QVector3D> p = ReferenceCorners(type);
    QVector3D centre;
    // The mean of the corners lies inside these convex cells, so the vector from it to a face
    // centre points outwards.
    for (const QVector3D &c : p)
        centre += c / float(p.size());

    const QVector<QVector<qint64>> faces =
        Split(GetCellTopologyTable3()[type], GetCellTopologyTable2()[type]);
    QVector3D total;
    QHash<QPair<qint64, qint64>, int> sideUse;
    for (const QVector<qint64> &face : faces) {
        // Half the sum of the cross products round the loop is the face's area vector, whose sign
        // follows the node order. For the hexahedron's last face it is (0, 0, 1), and that face's
        // centre lies (0, 0, 0.5) from the cell's, so the product is 0.5.
        QVector3D area, faceCentre;
        for (int i = 0; i < face.size(); ++i) {
            const QVector3D &a = p[int(face[i])];
            const QVector3D &b = p[int(face[(i + 1) % face.size()])];
            area += QVector3D::crossProduct(a, b) / 2.0f;
            faceCentre += a / float(face.size());
            ++sideUse[qMakePair(face[i], face[(i + 1) % face.size()])];
        }
        QVERIFY2(QVector3D::dotProduct(area, faceCentre - centre) > 0.0f, "face points inward");
        total += area;
    }
    // The area vectors of a closed surface cancel, so a missing or flipped face leaves a
    // remainder. The tolerance absorbs float rounding.
    QVERIFY(total.length() < 1e-6f);
    // A closed, consistently oriented surface walks every edge once each way.
    QCOMPARE(sideUse.size(), int(2 * GetCellEdgeCounts()[type]));
    // The tetrahedron's four triangles give 12 directed sides for its 6 edges. A count of 2 would
    // mean that two faces walk a side the same way, so one of them is turned over.
    for (auto it = sideUse.cbegin(); it != sideUse.cend(); ++it) {
        QCOMPARE(it.value(), 1);
        QVERIFY(sideUse.contains(qMakePair(it.key().second, it.key().first)));
    }
}

void TestCellTypes::otherCodesAreNodes_data()
{
    QTest::addColumn<int>("code");
    QTest::newRow("TETRA_10") << int(TETRA_10);
    QTest::newRow("HEXA_27") << int(HEXA_27);
    QTest::newRow("MIXED") << int(MIXED);
    QTest::newRow("NGON_n") << int(NGON_n);
    QTest::newRow("NFACE_n") << int(NFACE_n);
    QTest::newRow("null") << 0;
    QTest::newRow("negative") << -3;
}

void TestCellTypes::otherCodesAreNodes()
{
    QFETCH(int, code);
    QCOMPARE(CellTypeOfCgnsCode(code), qint64(CELL_NODE));
    // An unknown code yields the node type, the same answer as NODE itself, so the map is what
    // tells the two apart.
    QVERIFY(!GetCgnsCellTypeMap().contains(code));
    QCOMPARE(GetCgnsCellTypeMap().size(), CELL_TYPE_COUNT);
}

QTEST_GUILESS_MAIN(TestCellTypes)
#include "tst_celltypes.moc"
