// The force surfaces of a run: the raw and the text form laid by hand, the
// labels, the triangles, the hidden pack per viewer, a file that cannot be
// opened and zone names that would leave the run directory.

#include "kelvofixture.h"

#include "modules/kelvo/forcesurfaces.h"
#include "modules/kelvo/items/kelvoitem.h"
#include "selectables/packselectables.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>

namespace
{
// Raw words in this machine's order, as the solver writes them.
class CForceBytes
{
public:
    // Returns the object itself so that calls can be chained in file order; nothing is padded or
    // aligned between the words.
    CForceBytes &Int(qint32 value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
        return *this;
    }
    CForceBytes &Real(double value)
    {
        m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(value));
        return *this;
    }
    // Lays a header of five 4-byte integers and two 8-byte reals, 36 bytes. The count is written
    // as given and not checked against the polygons that follow, which lets the tests announce
    // more than they supply.
    CForceBytes &Record(qint32 face, qint32 count, double s = 0.5, double sq = 0.25)
    {
        return Int(face).Int(1).Int(2).Int(3).Int(count).Real(s).Real(sq);
    }
    // The vertex count comes first, then 24 bytes for each point, so kQuad takes 4 + 4 * 24 = 100
    // bytes.
    CForceBytes &Polygon(const QVector<DVector3D> &points)
    {
        Int(points.size());
        for (const DVector3D &p : points)
            Real(p.x).Real(p.y).Real(p.z);
        return *this;
    }
    QByteArray Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

const QVector<DVector3D> kQuad{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
// Not convex: the notch at (1, 1, 1).
const QVector<DVector3D> kPentagon{{0, 0, 1}, {2, 0, 1}, {2, 2, 1}, {1, 1, 1}, {0, 2, 1}};
// Runs clockwise in x and y, unlike the other two, so its shoelace sum is negative.
const QVector<DVector3D> kTriangle{{0, 0, 5}, {0, 1, 5}, {1, 0, 5}};
// What the header Record(4, 2) must turn into: face 4 reads Kmin, and N is the count from the
// header.
const QString kKminLabel = QStringLiteral("Kmin IJK: [1, 2, 3], N: 2, S: 0.5, Sq: 0.25");

// Runs one of the two readers on bytes in memory. The copy is needed because QBuffer takes a
// pointer to a non-const array. NotOpen is zero and so adds no flag, which leaves the raw form
// untranslated, while Text turns line ends into a plain newline.
SForceSurfaces ReadBytes(const QByteArray &bytes, bool formatted)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly | (formatted ? QIODevice::Text : QIODevice::NotOpen));
    SForceSurfaces surfaces;
    if (formatted)
        KelvoForceFiles::ReadFormatted(buffer, surfaces);
    else
        KelvoForceFiles::ReadUnformatted(buffer, surfaces);
    return surfaces;
}

// The triangles cover the polygon: m - 2 of them, corners inside it, and
// their areas in the polygon's plane add up to its area.
void CheckTriangles(const QVector<DVector3D> &polygon, const QVector<qint64> &triangles)
{
    // The list is flat, three corner numbers to a triangle: kPentagon needs 3 triangles, hence 9
    // entries. A failed check returns from this helper only; the test is marked as failed but its
    // caller runs on.
    QCOMPARE(triangles.size(), 3 * (polygon.size() - 2));
    // Half the length of the cross product of two edges. It has no sign, so triangles outside the
    // polygon add to the sum instead of cancelling.
    const auto area = [](const DVector3D &a, const DVector3D &b, const DVector3D &c) {
        const DVector3D u(b.x - a.x, b.y - a.y, b.z - a.z);
        const DVector3D v(c.x - a.x, c.y - a.y, c.z - a.z);
        const DVector3D n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        return 0.5 * std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    };
    double sum = 0.0;
    for (int t = 0; t < triangles.size(); t += 3) {
        for (int c = 0; c < 3; ++c)
            QVERIFY(triangles.at(t + c) >= 0 && triangles.at(t + c) < polygon.size());
        // The area tells a proper split from a careless one: a fan from corner 2 of kPentagon
        // would add up to 5, while the polygon has an area of 3.
        sum += area(polygon.at(int(triangles.at(t))), polygon.at(int(triangles.at(t + 1))),
                    polygon.at(int(triangles.at(t + 2))));
    }
    // The test polygons lie in planes z = const: the shoelace area in x, y.
    double twice = 0.0;
    // The modulo joins the last corner to the first and closes the ring. For kPentagon the terms
    // add up to 6, twice its area.
    for (int n = 0; n < polygon.size(); ++n) {
        const DVector3D &a = polygon.at(n);
        const DVector3D &b = polygon.at((n + 1) % polygon.size());
        twice += a.x * b.y - b.x * a.y;
    }
    // The inner qAbs makes the direction of travel irrelevant: kTriangle gives -1 and still has
    // the area 0.5.
    QVERIFY(qAbs(sum - 0.5 * qAbs(twice)) < 1e-12);
}
} // namespace

class TestForceSurfaces : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around every data row as well, so each row gets an
    // environment of its own.
    void init() { m_environment = std::make_unique<KelvoFixture::CEnvironment>(); }
    void cleanup() { m_environment.reset(); }

    void unformatted_data();
    void unformatted();
    void formatted_data();
    void formatted();
    void trianglesOfEachPolygon();
    void largeFileReadWhole();
    void sameTrianglesOnOneThreadAndMany();
    void packPerViewer();
    void rawFileBeforeTextFile();
    void unopenableFileTellsAndGoesOn();
    void zoneNamesLeavingTheRunDirectory_data();
    void zoneNamesLeavingTheRunDirectory();

private:
    std::unique_ptr<KelvoFixture::CEnvironment> m_environment;
};

// Each row gives the raw bytes, the corner count of every polygon that must be kept and one label
// for each of them. The faces 0 to 5 are valid; another number ends the reading, and whatever was
// complete before a break stays.
void TestForceSurfaces::unformatted_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<QStringList>("labels");

    // Both polygons belong to one record, so they carry the same label.
    QTest::newRow("one record, two polygons")
        << CForceBytes().Record(4, 2).Polygon(kQuad).Polygon(kPentagon).Bytes() << QVector<int>{4, 5}
        << QStringList{kKminLabel, kKminLabel};
    QTest::newRow("first face 6") << CForceBytes().Record(6, 1).Polygon(kQuad).Bytes() << QVector<int>()
                                  << QStringList();
    // Face -1 stops the reader even though a whole quad follows; the triangle read before it is
    // kept.
    QTest::newRow("face -1 after a record")
        << CForceBytes().Record(0, 1).Polygon(kTriangle).Record(-1, 1).Polygon(kQuad).Bytes() << QVector<int>{3}
        << QStringList{"Imin IJK: [1, 2, 3], N: 1, S: 0.5, Sq: 0.25"};
    // The second polygon announces four vertices, 12 reals, but only four reals follow. It is
    // dropped whole, while the label of the first still says N: 2, since that number comes from
    // the header.
    QTest::newRow("second polygon cut short")
        << CForceBytes().Record(4, 2).Polygon(kQuad).Int(4).Real(0).Real(0).Real(0).Real(1).Bytes()
        << QVector<int>{4} << QStringList{kKminLabel};
    // The zero stands where the second polygon's vertex count belongs. It uses up its four bytes,
    // and the next header is read right after it. The second label also fixes the number format:
    // 1/3 is cut to six significant digits.
    QTest::newRow("count below 1 ends the record, the next is read")
        << CForceBytes().Record(4, 2).Polygon(kQuad).Int(0).Record(5, 1, 1.0 / 3.0, 1e-7).Polygon(kTriangle).Bytes()
        << QVector<int>{4, 3}
        << QStringList{kKminLabel, "Kmax IJK: [1, 2, 3], N: 1, S: 0.333333, Sq: 1e-07"};
    QTest::newRow("header cut short") << CForceBytes().Int(4).Int(1).Int(2).Bytes() << QVector<int>()
                                      << QStringList();
    // The count is a promise, not a size to reserve: the one polygon that is there is kept and the
    // reading ends with the data.
    QTest::newRow("huge polygon count") << CForceBytes().Record(2, 0x7fffffff).Polygon(kTriangle).Bytes()
                                        << QVector<int>{3}
                                        << QStringList{"Jmin IJK: [1, 2, 3], N: 2147483647, S: 0.5, Sq: 0.25"};
    // The announced vertices would need about 51 GB, and the product of count and 24 bytes does
    // not fit in 32 bits. The reader must notice that the data cannot hold them and keep nothing.
    QTest::newRow("huge vertex count") << CForceBytes().Record(2, 1).Int(0x7fffffff).Real(1).Real(2).Real(3).Bytes()
                                       << QVector<int>() << QStringList();
    QTest::newRow("empty") << QByteArray() << QVector<int>() << QStringList();
}

void TestForceSurfaces::unformatted()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QVector<int>, sizes);
    QFETCH(QStringList, labels);

    const SForceSurfaces surfaces = ReadBytes(bytes, false);

    QVector<int> read;
    for (const QVector<DVector3D> &polygon : surfaces.polygons)
        read.append(polygon.size());
    QCOMPARE(read, sizes);
    QCOMPARE(surfaces.labels, labels);
    QCOMPARE(surfaces.triangles.size(), sizes.size());
    // Sizes alone would not show misread coordinates, so the first polygon is compared point by
    // point; rows that start with three corners start with kTriangle, the others with kQuad.
    if (!sizes.isEmpty())
        QCOMPARE(surfaces.polygons.first(), sizes.first() == 3 ? kTriangle : kQuad);
}

// In the text form a line starting with # holds a label and each vertex has a bracketed line of
// its own. A polygon ends at a blank line, at a label line or at the end of the file.
void TestForceSurfaces::formatted_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVector<int>>("sizes");
    QTest::addColumn<QStringList>("labels");

    // The last line has no newline and has spaces around its brackets, yet it counts as the third
    // vertex. The space after the # stays in the label.
    QTest::newRow("last polygon at the end of the file")
        << QByteArray("# wing upper\n[0, 0, 0]\n[1, 0, 0]\n [1, 1, 0] ") << QVector<int>{3}
        << QStringList{" wing upper"};
    // The label line closes the polygon above it and names that one; the four vertices after it
    // end up with an empty label.
    QTest::newRow("label line right after vertices")
        << QByteArray("[0,0,0]\n[1,0,0]\n[1,1,0]\n#second\n[0,0,1]\n[1,0,1]\n[1,1,1]\n[0,1,1]\n")
        << QVector<int>{3, 4} << QStringList{"second", QString()};
    // A label is used once: the first polygon takes "a" and the next one gets an empty string.
    QTest::newRow("blank line closes")
        << QByteArray("#a\n[0,0,0]\n[1,0,0]\n[1,1,0]\n\n[0,0,1]\n[1,0,1]\n[1,1,1]\n") << QVector<int>{3, 3}
        << QStringList{"a", QString()};
    // Lines that do not parse are skipped without closing the polygon, so the three good vertices
    // around them form one triangle.
    QTest::newRow("vertex lines that are not three numbers")
        << QByteArray("#b\n[0,0,0]\n[1,2]\n[a, b, c]\n[1,2,3,4]\n[1,0,0]\n[1,1,0]\n") << QVector<int>{3}
        << QStringList{"b"};
    // Without vertices there is no polygon, and the labels leave no entry behind.
    QTest::newRow("labels alone") << QByteArray("#x\n#y\n") << QVector<int>() << QStringList();
    // The length is given because the first byte is zero; without it the array would be empty and
    // the row would test nothing.
    QTest::newRow("binary") << QByteArray("\x00\x01[\xff,\xfe]\n", 9) << QVector<int>() << QStringList();
}

void TestForceSurfaces::formatted()
{
    QFETCH(QByteArray, text);
    QFETCH(QVector<int>, sizes);
    QFETCH(QStringList, labels);

    const SForceSurfaces surfaces = ReadBytes(text, true);

    QVector<int> read;
    for (const QVector<DVector3D> &polygon : surfaces.polygons)
        read.append(polygon.size());
    QCOMPARE(read, sizes);
    QCOMPARE(surfaces.labels, labels);
}

// One record with a convex polygon, a notched one and a clockwise one, each checked against its
// own list of triangles, which also shows that lists and polygons keep the same order.
void TestForceSurfaces::trianglesOfEachPolygon()
{
    const SForceSurfaces surfaces =
        ReadBytes(CForceBytes().Record(4, 3).Polygon(kQuad).Polygon(kPentagon).Polygon(kTriangle).Bytes(), false);
    QCOMPARE(surfaces.polygons.size(), 3);
    for (int n = 0; n < surfaces.polygons.size(); ++n)
        CheckTriangles(surfaces.polygons.at(n), surfaces.triangles.at(n));
}

namespace
{
// Polygons of three to seven points on a wobbly circle, each moved and
// tilted differently, some with a notch: enough of them that the raw file
// spans several of the reader's pieces and the triangulation several chunks.
QVector<QVector<DVector3D>> ManyPolygons(int count)
{
    QVector<QVector<DVector3D>> polygons;
    for (int n = 0; n < count; ++n) {
        // Corner counts cycle through 3, 4, 5, 6 and 7, which averages five.
        const int corners = 3 + n % 5;
        QVector<DVector3D> polygon;
        for (int c = 0; c < corners; ++c) {
            const double angle = 2.0 * M_PI * c / corners;
            // In every third polygon the odd corners are pulled in to 0.4, which makes the
            // notches; the rest have a radius between 1.0 and 1.006.
            const double radius = (c % 2 == 1 && n % 3 == 0) ? 0.4 : 1.0 + 0.001 * (n % 7);
            const double x = radius * std::cos(angle) + 0.5 * (n % 100);
            const double y = radius * std::sin(angle) + 0.25 * (n / 100);
            // The height rises with x by a slope that depends on n. When n is a multiple of 11 the
            // slope is zero and the polygon lies in a plane z = const, the only kind
            // CheckTriangles can measure.
            polygon.append(DVector3D(x, y, 0.01 * (n % 11) * x + 1e-9 * n));
        }
        polygons.append(polygon);
    }
    return polygons;
}

// Starts a new record before every perRecord polygons and lets the face run through 0 to 5. The
// last record announces only what is left: 20000 polygons at 997 each fill 20 records and leave
// 60.
QByteArray ManyPolygonsFile(const QVector<QVector<DVector3D>> &polygons, int perRecord)
{
    CForceBytes bytes;
    for (int n = 0; n < polygons.size(); ++n) {
        if (n % perRecord == 0)
            bytes.Record(n / perRecord % 6, std::min(perRecord, int(polygons.size()) - n));
        bytes.Polygon(polygons.at(n));
    }
    return bytes.Bytes();
}

// Restores the pool's size when a test leaves.
class CPoolSize
{
public:
    CPoolSize() : m_saved(QThreadPool::globalInstance()->maxThreadCount()) {}
    // As a destructor it also runs when a failed QCOMPARE leaves the test early, so later tests do
    // not inherit the changed pool.
    ~CPoolSize() { QThreadPool::globalInstance()->setMaxThreadCount(m_saved); }

private:
    const int m_saved;
};
} // namespace

void TestForceSurfaces::largeFileReadWhole()
{
    // About 3 MB: records and points straddle the pieces the file is read in.
    const QVector<QVector<DVector3D>> polygons = ManyPolygons(20000);
    const QByteArray bytes = ManyPolygonsFile(polygons, 997);
    // Makes sure the data really exceeds 2,097,152 bytes: 20000 polygons of five corners on
    // average take 124 bytes each, about 2,480,000 in all.
    QVERIFY(bytes.size() > 2 * (1 << 20));

    const SForceSurfaces surfaces = ReadBytes(bytes, false);

    QCOMPARE(surfaces.polygons, polygons);
    QCOMPARE(surfaces.labels.size(), polygons.size());
    // Polygon 997 is the first of the second record, whose face is 1, hence Imax. The last polygon
    // belongs to record 20, and 20 % 6 = 2 gives Jmin.
    QCOMPARE(surfaces.labels.at(997), QStringLiteral("Imax IJK: [1, 2, 3], N: 997, S: 0.5, Sq: 0.25"));
    QCOMPARE(surfaces.labels.last(), QStringLiteral("Jmin IJK: [1, 2, 3], N: 60, S: 0.5, Sq: 0.25"));
    QCOMPARE(surfaces.triangles.size(), polygons.size());
}

void TestForceSurfaces::sameTrianglesOnOneThreadAndMany()
{
    // Has to be created before the first setMaxThreadCount, because it remembers the size it
    // finds.
    const CPoolSize restore;
    const QByteArray bytes = ManyPolygonsFile(ManyPolygons(20000), 1000);
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    const SForceSurfaces alone = ReadBytes(bytes, false);
    QThreadPool::globalInstance()->setMaxThreadCount(6);
    const SForceSurfaces many = ReadBytes(bytes, false);

    // Comparing the whole lists checks order as well as content: however the work is divided among
    // threads, list n must belong to polygon n.
    QCOMPARE(many.triangles, alone.triangles);
    // And each list is a real triangulation of its polygon (of those in a
    // plane z = const).
    for (int n = 0; n < alone.polygons.size(); n += 11 * 97)
        CheckTriangles(alone.polygons.at(n), alone.triangles.at(n));
}

namespace
{
// A shown simulation with a run directory of its own. A test adds zones, writes files named after
// them and then calls LoadForceFiles with LogPath.
struct SForceRun
{
    explicit SForceRun(const QList<qint64> &viewers)
    {
        simulation = new CTestKelvoSimulation;
        shown = std::make_unique<KelvoFixture::CShown>(simulation, viewers);
    }
    // The name set here is what ties the zone to its files: zone "wing" is served by wing.force or
    // wing.force.fmt. The cast is not checked, so CreateItem has to yield a CKelvoItem.
    qint64 AddZone(const QString &name)
    {
        const qint64 id = simulation->CreateItem(0, 0, false, -1, -1, 0);
        dynamic_cast<CKelvoItem *>(simulation->GetItem(id, -1))->SetAnalyzeName(name);
        return id;
    }
    // True only when every byte was written. Opening does not create folders, so a path with a
    // subfolder needs that folder first.
    bool Write(const QString &fileName, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(fileName));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }
    // No test writes this file. LoadForceFiles must do without it and look for the force files in
    // its directory.
    QString LogPath() const { return dir.filePath(QStringLiteral("global.log")); }

    // Picks the polygon packs of one zone from all the selectables of the viewer. Hidden packs are
    // included, which the tests depend on because new packs start hidden.
    QList<CPolygonPackSelectable *> Packs(qint64 viewerId, qint64 zoneId) const
    {
        QList<CPolygonPackSelectable *> packs;
        for (ISelectable *s : DocumentHost::Get()->GetSelectables(viewerId, simulation->GetSimulationId(), -1, true)) {
            auto *pack = dynamic_cast<CPolygonPackSelectable *>(s);
            if (pack && pack->GetItemId() == zoneId)
                packs.append(pack);
        }
        return packs;
    }

    QTemporaryDir dir;
    CTestKelvoSimulation *simulation = nullptr;
    // Declared last and therefore destroyed first, while the run directory still exists.
    std::unique_ptr<KelvoFixture::CShown> shown;
};
} // namespace

void TestForceSurfaces::packPerViewer()
{
    SForceRun run({731, 732});
    const qint64 wing = run.AddZone(QStringLiteral("wing"));
    // A zone without any file is no failure: loading still returns true and the zone simply gets
    // no pack.
    const qint64 bare = run.AddZone(QStringLiteral("bare"));
    QVERIFY(run.Write(QStringLiteral("wing.force"),
                      CForceBytes().Record(4, 2).Polygon(kQuad).Polygon(kPentagon).Bytes()));

    QVERIFY(run.simulation->LoadForceFiles(run.LogPath()));

    // Each viewer must have its own single pack with the full content, not just the first one.
    for (qint64 viewer : {731, 732}) {
        const QList<CPolygonPackSelectable *> packs = run.Packs(viewer, wing);
        QCOMPARE(packs.size(), 1);
        CPolygonPackSelectable *pack = packs.first();
        QCOMPARE(pack->GetMask(), qint64(131072));
        QVERIFY(!pack->IsVisible(false));
        QCOMPARE(pack->GetPolygonPoints(), (QVector<QVector<DVector3D>>{kQuad, kPentagon}));
        QCOMPARE(pack->GetTexts(), (QStringList{kKminLabel, kKminLabel}));
        // The pack carries the triangles as point values, one list for each polygon. They are
        // corner numbers stored as doubles, which is exact for numbers this small, so they can be
        // turned back for CheckTriangles.
        QCOMPARE(pack->GetPointValues().size(), 2);
        QVector<qint64> corners;
        for (double value : pack->GetPointValues().at(1))
            corners.append(qint64(value));
        CheckTriangles(kPentagon, corners);
        QVERIFY(run.Packs(viewer, bare).isEmpty());
    }
}

// The two files of "tail" hold different shapes, a triangle in the raw one and a quad in the text
// one, so the points show which was read. There must be one pack, not one from each file. "fin"
// has only the text file and falls back to it.
void TestForceSurfaces::rawFileBeforeTextFile()
{
    SForceRun run({741});
    const qint64 zone = run.AddZone(QStringLiteral("tail"));
    QVERIFY(run.Write(QStringLiteral("tail.force"), CForceBytes().Record(4, 1).Polygon(kTriangle).Bytes()));
    QVERIFY(run.Write(QStringLiteral("tail.force.fmt"), "#text\n[0,0,0]\n[1,0,0]\n[1,1,0]\n[0,1,0]\n"));
    const qint64 textOnly = run.AddZone(QStringLiteral("fin"));
    QVERIFY(run.Write(QStringLiteral("fin.force.fmt"), "#text\n[0,0,0]\n[1,0,0]\n[1,1,0]\n[0,1,0]\n"));

    QVERIFY(run.simulation->LoadForceFiles(run.LogPath()));

    QCOMPARE(run.Packs(741, zone).size(), 1);
    QCOMPARE(run.Packs(741, zone).first()->GetPolygonPoints(), QVector<QVector<DVector3D>>{kTriangle});
    QCOMPARE(run.Packs(741, textOnly).size(), 1);
    QCOMPARE(run.Packs(741, textOnly).first()->GetTexts(), QStringList{QStringLiteral("text")});
}

void TestForceSurfaces::unopenableFileTellsAndGoesOn()
{
    SForceRun run({751});
    const qint64 broken = run.AddZone(QStringLiteral("broken"));
    const qint64 good = run.AddZone(QStringLiteral("good"));
    // A directory where the file should be exists but opens as no file.
    QVERIFY(QDir(run.dir.path()).mkdir(QStringLiteral("broken.force")));
    QVERIFY(run.Write(QStringLiteral("good.force"), CForceBytes().Record(4, 1).Polygon(kQuad).Bytes()));

    // Still true: a file that cannot be opened costs its own zone the pack but does not fail the
    // load.
    QVERIFY(run.simulation->LoadForceFiles(run.LogPath()));

    const auto &transcript = m_environment->prompt.Transcript();
    // Exactly one message, naming the full path; the zone that loads well adds none.
    QCOMPARE(transcript.size(), 1);
    QCOMPARE(transcript.first().title, QStringLiteral("Read File"));
    QCOMPARE(transcript.first().text,
             QStringLiteral("Failed to open file %1 for reading").arg(run.dir.filePath(QStringLiteral("broken.force"))));
    QVERIFY(run.Packs(751, broken).isEmpty());
    QCOMPARE(run.Packs(751, good).size(), 1);
}

void TestForceSurfaces::zoneNamesLeavingTheRunDirectory_data()
{
    // The second column says whether the zone may get a pack. The names are used as they are, with
    // ".force" added, so ".." asks for a file called "...force".
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("read");
    QTest::newRow("plain") << "outside" << true;
    QTest::newRow("parent") << "../outside" << false;
    QTest::newRow("separator") << "sub/outside" << false;
    QTest::newRow("backslash") << "sub\\outside" << false;
    QTest::newRow("dots alone") << ".." << false;
}

// The log lies in the run subfolder, so only run/outside.force belongs to the plain name. Because
// a file waits at every other target too, a missing pack means the name was refused and not that
// nothing was found.
void TestForceSurfaces::zoneNamesLeavingTheRunDirectory()
{
    QFETCH(QString, name);
    QFETCH(bool, read);
    SForceRun run({761});
    const qint64 zone = run.AddZone(name);
    // Every file the name could reach holds a polygon.
    QDir root(run.dir.path());
    // Creates run and run/sub in one go; the writes below would fail without them.
    QVERIFY(root.mkpath(QStringLiteral("run/sub")));
    const QByteArray bytes = CForceBytes().Record(4, 1).Polygon(kQuad).Bytes();
    for (const QString &path : {QStringLiteral("outside.force"), QStringLiteral("run/outside.force"),
                                QStringLiteral("run/sub/outside.force"), QStringLiteral("run/sub\\outside.force"),
                                QStringLiteral("run/...force")})
        QVERIFY(run.Write(path, bytes));

    // Returns true for refused names as well, so only the number of packs tells the cases apart.
    QVERIFY(run.simulation->LoadForceFiles(run.dir.filePath(QStringLiteral("run/global.log"))));

    QCOMPARE(run.Packs(761, zone).size(), read ? 1 : 0);
}

QTEST_MAIN(TestForceSurfaces)
#include "tst_forcesurfaces.moc"
