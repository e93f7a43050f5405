// The CGNS access layer against files written by the CGNS library itself
// (its answers on the same file are the reference) and against files laid
// out with HDF5 from the file mapping.

#include "cgnsfixtures.h"
#include "grid/cgns/cgnslib.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cgnslib.h>

// The library spells its return codes as macros; ours are enumerators.
constexpr int kLibOk = CG_OK;
#undef CG_OK
#undef CG_ERROR
#undef CG_NODE_NOT_FOUND
#undef CG_INCORRECT_PATH

#include <cmath>

using namespace CgnsFixture;

// Lets QVariant carry the vectors, which addColumn and QFETCH need for the data tables below. It
// has to stand at global scope and before their first use.
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// Structured and unstructured zones over two bases, written by the library.
void WriteLibraryMixedFile(const QString &path)
{
    int fn = 0, B = 0, Z = 0, C = 0, S = 0, F = 0, BC = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), kLibOk);
    cg_base_write(fn, "Alpha", 3, 3, &B);
    {
        // 3 x 2 x 2 vertices and 2 x 1 x 1 cells: 12 values in a vertex array, 2 in a cell-centred
        // one.
        cgsize_t size[9] = {3, 2, 2, 2, 1, 1, 0, 0, 0};
        cg_zone_write(fn, B, "zone10", size, CGNS_ENUMV(Structured), &Z);
        double x[12], z[12];
        float y[12];
        for (int i = 0; i < 12; ++i) {
            // The tiny quadratic term, 1.21e-11 at i = 11, is lost if a value passes through
            // float. Y is stored in single precision, so the comparison also covers widening to
            // double.
            x[i] = 0.1 * i + 1e-13 * i * i;
            y[i] = float(i) / 3.0f;
            z[i] = -std::sqrt(double(i));
        }
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealSingle), "CoordinateY", y, &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z, &C);
        cg_sol_write(fn, B, Z, "Sol", CGNS_ENUMV(Vertex), &S);
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Pressure", x, &F);
        // The leading blank is deliberate test data: the layer must return the name just as the
        // library does, without tidying it.
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealSingle), " Density", y, &F);
        // A second solution at cell centres makes the comparison work out a different extent from
        // the one used for vertices.
        cg_sol_write(fn, B, Z, "Cells", CGNS_ENUMV(CellCenter), &S);
        double cells[2] = {7.5, -2.25};
        // The face is the plane i = 1, given by its two corners (1, 1, 1) and (1, 2, 2).
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "Mach", cells, &F);        cgsize_t face[6] = {1, 1, 1, 1, 2, 2};
        cg_boco_write(fn, B, Z, "body", CGNS_ENUMV(FamilySpecified), CGNS_ENUMV(PointRange), 2, face, &BC);
        // cg_famname_write writes at the library's current position, so this step into the new
        // condition must come directly before it.
        cg_goto(fn, B, "Zone_t", Z, "ZoneBC_t", 1, "BC_t", BC, "end");
        cg_famname_write("Body");
    }
    {
        int family = 0, fambc = 0;
        // "Body" gets a family boundary condition and "Plain" none, so the comparison meets a
        // count of one and a count of zero.
        cg_family_write(fn, B, "Body", &family);
        cg_fambc_write(fn, B, family, "FamBC", CGNS_ENUMV(BCWallInviscid), &fambc);
        cg_family_write(fn, B, "Plain", &family);
    }
    {
        cgsize_t size[3] = {8, 1, 0};
        cg_zone_write(fn, B, "Unst", size, CGNS_ENUMV(Unstructured), &Z);
        double x[8], y[8], z[8];
        for (int i = 0; i < 8; ++i) {
            // The bits of i are the corner of a unit cube: i = 5 is binary 101 and gives (1, 0,
            // 1).
            x[i] = i & 1;
            y[i] = (i >> 1) & 1;
            z[i] = (i >> 2) & 1;
        }
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y, &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateZ", z, &C);
        // The cube's vertices are numbered row by row, but an element lists them going round a
        // face. Hence 1, 2, 4, 3 at the bottom, and the same order shifted by 4 at the top.
        cgsize_t hexa[8] = {1, 2, 4, 3, 5, 6, 8, 7};
        cg_section_write(fn, B, Z, "Cells", CGNS_ENUMV(HEXA_8), 1, 1, 0, hexa, &S);
        cgsize_t quads[8] = {1, 3, 4, 2, 5, 6, 8, 7};
        // Element numbers run on through the zone: the hexahedron is 1, these quadrilaterals are 2
        // and 3, and the mixed section takes 4 and 5.
        cg_section_write(fn, B, Z, "Faces", CGNS_ENUMV(QUAD_4), 2, 3, 0, quads, &S);
        // Each element is its type followed by its nodes: 1 + 3 values for the triangle and 1 + 4
        // for the quadrilateral. The start offsets are therefore 0 and 4, with 9 as the end.
        cgsize_t mixed[9] = {CGNS_ENUMV(TRI_3), 1, 2, 5, CGNS_ENUMV(QUAD_4), 3, 4, 8, 7};
        cgsize_t offsets[3] = {0, 4, 9};
        QCOMPARE(cg_poly_section_write(fn, B, Z, "Mixed", CGNS_ENUMV(MIXED), 4, 5, 0, mixed, offsets, &S), kLibOk);
        cgsize_t range[2] = {2, 3};
        cg_boco_write(fn, B, Z, "wall", CGNS_ENUMV(BCWall), CGNS_ENUMV(PointRange), 2, range, &BC);
        // Makes the range 2..3 mean the two elements of "Faces". Without a location a boundary
        // condition refers to vertices, as "inlet" below does.
        cg_boco_gridlocation_write(fn, B, Z, BC, CGNS_ENUMV(FaceCenter));
        cgsize_t list[3] = {1, 4, 7};
        cg_boco_write(fn, B, Z, "inlet", CGNS_ENUMV(BCInflow), CGNS_ENUMV(PointList), 3, list, &BC);
        cg_sol_write(fn, B, Z, "Nodal", CGNS_ENUMV(Vertex), &S);
        cg_field_write(fn, B, Z, S, CGNS_ENUMV(RealDouble), "T", z, &F);
    }
    cg_base_write(fn, "Beta", 2, 2, &B);
    {
        cgsize_t size[6] = {4, 3, 3, 2, 0, 0};
        cg_zone_write(fn, B, "Flat", size, CGNS_ENUMV(Structured), &Z);
        double x[12], y[12];
        for (int i = 0; i < 12; ++i) {
            x[i] = (i % 4) * 0.25;
            y[i] = (i / 4) * 1.5;
        }
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateX", x, &C);
        cg_coord_write(fn, B, Z, CGNS_ENUMV(RealDouble), "CoordinateY", y, &C);
        cgsize_t size2[9] = {2, 2, 2, 1, 1, 1, 0, 0, 0};
        cg_zone_write(fn, B, "Again", size2, CGNS_ENUMV(Structured), &Z);
    }
    cg_close(fn);
}

QString Text(const char *s) { return QString::fromLatin1(s); }

// Compares every answer of the layer with the library's on the same file,
// or on ownPath a copy of it the library cannot read itself.
void CompareWithLibrary(const QString &path, const QString &ownPath = QString())
{
    // Both readers stay open side by side. Each count is compared before the loop over it, so by
    // the time the library's count drives the loop the layer is known to have the same number of
    // nodes. The first mismatch returns from here.
    int lib = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_READ, &lib), kLibOk);
    int own = 0;
    QVERIFY2(Cgns::Open(ownPath.isEmpty() ? path : ownPath, &own) == Cgns::CG_OK, qPrintable(Cgns::GetError()));

    float libVersion = 0, ownVersion = 0;
    cg_version(lib, &libVersion);
    QCOMPARE(Cgns::Version(own, &ownVersion), int(Cgns::CG_OK));
    QCOMPARE(ownVersion, libVersion);

    int nb = 0, ownNb = 0;
    cg_nbases(lib, &nb);
    Cgns::NBases(own, &ownNb);
    QCOMPARE(ownNb, nb);
    for (int b = 1; b <= nb; ++b) {
        // One buffer for the library's names at all levels below; each call overwrites it, so a
        // name is compared before the next one is read. Node names have at most 32 characters.
        char name[64];
        int cd = 0, pd = 0, ownCd = 0, ownPd = 0;
        QString ownName;
        cg_base_read(lib, b, name, &cd, &pd);
        QCOMPARE(Cgns::BaseRead(own, b, &ownName, &ownCd, &ownPd), int(Cgns::CG_OK));
        QCOMPARE(ownName, Text(name));
        QCOMPARE(ownCd, cd);
        QCOMPARE(ownPd, pd);
        int nf = 0, ownNf = 0;
        cg_nfamilies(lib, b, &nf);
        QCOMPARE(Cgns::NFamilies(own, b, &ownNf), int(Cgns::CG_OK));
        QCOMPARE(ownNf, nf);
        for (int f = 1; f <= nf; ++f) {
            int nboco = 0, ngeos = 0, ownNboco = 0, ownNgeos = 0;
            cg_family_read(lib, b, f, name, &nboco, &ngeos);
            QCOMPARE(Cgns::FamilyRead(own, b, f, &ownName, &ownNboco, &ownNgeos), int(Cgns::CG_OK));
            QCOMPARE(ownName, Text(name));
            QCOMPARE(ownNboco, nboco);
            QCOMPARE(ownNgeos, ngeos);
            for (int fbc = 1; fbc <= nboco; ++fbc) {
                CGNS_ENUMT(BCType_t) bt;
                int ownBt = 0;
                cg_fambc_read(lib, b, f, fbc, name, &bt);
                QCOMPARE(Cgns::FamBCRead(own, b, f, fbc, &ownName, &ownBt), int(Cgns::CG_OK));
                QCOMPARE(ownName, Text(name));
                QCOMPARE(ownBt, int(bt));
            }
        }
        int nz = 0, ownNz = 0;
        cg_nzones(lib, b, &nz);
        Cgns::NZones(own, b, &ownNz);
        QCOMPARE(ownNz, nz);
        for (int z = 1; z <= nz; ++z) {
            cgsize_t size[9] = {};
            qint64 ownSize[9] = {};
            cg_zone_read(lib, b, z, name, size);
            QCOMPARE(Cgns::ZoneRead(own, b, z, &ownName, ownSize), int(Cgns::CG_OK));
            QCOMPARE(ownName, Text(name));
            CGNS_ENUMT(ZoneType_t) type;
            Cgns::ZoneType_e ownType;
            cg_zone_type(lib, b, z, &type);
            QCOMPARE(Cgns::ZoneType(own, b, z, &ownType), int(Cgns::CG_OK));
            QCOMPARE(int(ownType), int(type));
            int idim = 0;
            // One for an unstructured zone, whatever the base's dimension. The library fills 3 *
            // idim sizes: nine for a 3-D structured zone, six for a flat one and three for an
            // unstructured one.
            cg_index_dim(lib, b, z, &idim);
            for (int i = 0; i < 3 * idim; ++i)
                QCOMPARE(ownSize[i], qint64(size[i]));

            int nc = 0, ownNc = 0;
            cg_ncoords(lib, b, z, &nc);
            Cgns::NCoords(own, b, z, &ownNc);
            QCOMPARE(ownNc, nc);
            // Ranges start at 1 and include both ends. Directions beyond idim keep the range 1..1,
            // so the same arrays serve zones of one, two or three index dimensions.
            cgsize_t rmin[3] = {1, 1, 1}, rmax[3] = {1, 1, 1};
            qint64 ownMin[3] = {1, 1, 1}, ownMax[3] = {1, 1, 1};
            qint64 points = 1;
            for (int i = 0; i < idim; ++i) {
                rmax[i] = size[i];
                ownMax[i] = size[i];
                points *= size[i];
            }
            for (int c = 1; c <= nc; ++c) {
                CGNS_ENUMT(DataType_t) dt;
                Cgns::DataType_e ownDt;
                cg_coord_info(lib, b, z, c, &dt, name);
                QCOMPARE(Cgns::CoordInfo(own, b, z, c, &ownDt, &ownName), int(Cgns::CG_OK));
                QCOMPARE(ownName, Text(name));
                QCOMPARE(int(ownDt), int(dt));
                // The two buffers start with different fillers, 0 and -1, so a value that the
                // layer leaves unwritten cannot pass by matching an untouched one.
                std::vector<double> expected(static_cast<size_t>(points)), got(size_t(points), -1.0);
                // Both sides are asked for doubles whatever the stored type is, so for
                // single-precision arrays this compares the conversion too.
                QCOMPARE(cg_coord_read(lib, b, z, name, CGNS_ENUMV(RealDouble), rmin, rmax, expected.data()), kLibOk);
                QVERIFY2(Cgns::CoordRead(own, b, z, ownName, Cgns::RealDouble, ownMin, ownMax, got.data()) == Cgns::CG_OK,
                         qPrintable(Cgns::GetError()));
                QCOMPARE(got, expected);
            }

            int ns = 0, ownNs = 0;
            cg_nsols(lib, b, z, &ns);
            Cgns::NSols(own, b, z, &ownNs);
            QCOMPARE(ownNs, ns);
            for (int s = 1; s <= ns; ++s) {
                CGNS_ENUMT(GridLocation_t) loc;
                Cgns::GridLocation_e ownLoc;
                cg_sol_info(lib, b, z, s, name, &loc);
                QCOMPARE(Cgns::SolInfo(own, b, z, s, &ownName, &ownLoc), int(Cgns::CG_OK));
                QCOMPARE(ownName, Text(name));
                QCOMPARE(int(ownLoc), int(loc));
                cgsize_t fmax[3] = {1, 1, 1};
                qint64 ownFmax[3] = {1, 1, 1};
                qint64 values = 1;
                for (int i = 0; i < idim; ++i) {
                    // Vertex solutions take the first idim sizes, others the cell sizes that
                    // follow. In zone10 "Sol" has 3 * 2 * 2 = 12 values and "Cells" 2 * 1 * 1 = 2.
                    fmax[i] = loc == CGNS_ENUMV(Vertex) ? size[i] : size[idim + i];
                    ownFmax[i] = fmax[i];
                    values *= fmax[i];
                }
                int nf = 0, ownNf = 0;
                cg_nfields(lib, b, z, s, &nf);
                Cgns::NFields(own, b, z, s, &ownNf);
                QCOMPARE(ownNf, nf);
                for (int f = 1; f <= nf; ++f) {
                    CGNS_ENUMT(DataType_t) dt;
                    Cgns::DataType_e ownDt;
                    cg_field_info(lib, b, z, s, f, &dt, name);
                    QCOMPARE(Cgns::FieldInfo(own, b, z, s, f, &ownDt, &ownName), int(Cgns::CG_OK));
                    QCOMPARE(ownName, Text(name));
                    QCOMPARE(int(ownDt), int(dt));
                    std::vector<double> expected(static_cast<size_t>(values)), got(size_t(values), -1.0);
                    QCOMPARE(cg_field_read(lib, b, z, s, name, CGNS_ENUMV(RealDouble), rmin, fmax, expected.data()), kLibOk);
                    QVERIFY2(Cgns::FieldRead(own, b, z, s, ownName, Cgns::RealDouble, ownMin, ownFmax, got.data()) == Cgns::CG_OK,
                             qPrintable(Cgns::GetError()));
                    QCOMPARE(got, expected);
                }
            }

            int nsec = 0, ownNsec = 0;
            cg_nsections(lib, b, z, &nsec);
            Cgns::NSections(own, b, z, &ownNsec);
            QCOMPARE(ownNsec, nsec);
            for (int s = 1; s <= nsec; ++s) {
                CGNS_ENUMT(ElementType_t) et;
                cgsize_t start = 0, end = 0;
                int nbndry = 0, parent = 0, ownEt = 0, ownNbndry = 0, ownParent = 0;
                qint64 ownStart = 0, ownEnd = 0;
                cg_section_read(lib, b, z, s, name, &et, &start, &end, &nbndry, &parent);
                QCOMPARE(Cgns::SectionRead(own, b, z, s, &ownName, &ownEt, &ownStart, &ownEnd, &ownNbndry, &ownParent),
                         int(Cgns::CG_OK));
                QCOMPARE(ownName, Text(name));
                QCOMPARE(ownEt, int(et));
                QCOMPARE(ownStart, qint64(start));
                QCOMPARE(ownEnd, qint64(end));
                QCOMPARE(ownNbndry, nbndry);
                QCOMPARE(ownParent, parent);
                cgsize_t dataSize = 0;
                qint64 ownDataSize = 0;
                cg_ElementDataSize(lib, b, z, s, &dataSize);
                QCOMPARE(Cgns::ElementDataSize(own, b, z, s, &ownDataSize), int(Cgns::CG_OK));
                QCOMPARE(ownDataSize, qint64(dataSize));
                std::vector<cgsize_t> elements(static_cast<size_t>(dataSize));
                // One more than the number of elements, for the end of the last one: elements 4..5
                // need 5 - 4 + 2 = 3 offsets.
                std::vector<cgsize_t> offsets(static_cast<size_t>(end - start + 2));
                std::vector<qint64> ownElements(static_cast<size_t>(dataSize)), ownOffsets(offsets.size());
                QCOMPARE(cg_poly_elements_read(lib, b, z, s, elements.data(), offsets.data(), nullptr), kLibOk);
                QVERIFY2(Cgns::PolyElementsRead(own, b, z, s, ownElements.data(), ownOffsets.data()) == Cgns::CG_OK,
                         qPrintable(Cgns::GetError()));
                QCOMPARE(ownElements, std::vector<qint64>(elements.begin(), elements.end()));
                // Of the section types in these files, MIXED is the one that comes with start
                // offsets; the fixed-size sections have none to compare.
                if (et == CGNS_ENUMV(MIXED))
                    QCOMPARE(ownOffsets, std::vector<qint64>(offsets.begin(), offsets.end()));
            }

            int nbc = 0, ownNbc = 0;
            cg_nbocos(lib, b, z, &nbc);
            Cgns::NBocos(own, b, z, &ownNbc);
            QCOMPARE(ownNbc, nbc);
            for (int bc = 1; bc <= nbc; ++bc) {
                CGNS_ENUMT(BCType_t) bt;
                CGNS_ENUMT(PointSetType_t) pt;
                cgsize_t npnts = 0, normalListSize = 0;
                int normalIndex[3], ndataset = 0;
                CGNS_ENUMT(DataType_t) normalType;
                // The library also reports normals. The layer's BocoInfo has no arguments for
                // them, so they are read to satisfy the call and then ignored.
                cg_boco_info(lib, b, z, bc, name, &bt, &pt, &npnts, normalIndex, &normalListSize, &normalType, &ndataset);
                int ownBt = 0, ownNdataset = 0;
                Cgns::PointSetType_e ownPt;
                qint64 ownNpnts = 0;
                QCOMPARE(Cgns::BocoInfo(own, b, z, bc, &ownName, &ownBt, &ownPt, &ownNpnts, &ownNdataset), int(Cgns::CG_OK));
                QCOMPARE(ownName, Text(name));
                QCOMPARE(ownBt, int(bt));
                QCOMPARE(int(ownPt), int(pt));
                QCOMPARE(ownNpnts, qint64(npnts));
                QCOMPARE(ownNdataset, ndataset);
                CGNS_ENUMT(GridLocation_t) loc;
                Cgns::GridLocation_e ownLoc;
                cg_boco_gridlocation_read(lib, b, z, bc, &loc);
                QCOMPARE(Cgns::BocoGridLocationRead(own, b, z, bc, &ownLoc), int(Cgns::CG_OK));
                QCOMPARE(int(ownLoc), int(loc));
                // Each point has one index per direction. The range on zone10 holds 2 * 3 = 6
                // numbers, the vertex list "inlet" 3 * 1 = 3.
                std::vector<cgsize_t> pts(static_cast<size_t>(npnts * idim));
                std::vector<qint64> ownPts(pts.size());
                cg_boco_read(lib, b, z, bc, pts.data(), nullptr);
                QCOMPARE(Cgns::BocoRead(own, b, z, bc, ownPts.data()), int(Cgns::CG_OK));
                QCOMPARE(ownPts, std::vector<qint64>(pts.begin(), pts.end()));
                char family[64] = "";
                QString ownFamily;
                // The same way down as the cg_goto call: a node label and its number from 1 at
                // each level, starting below the base. Inside this block the name hides the file
                // path.
                const Cgns::SPathStep path[3] = {{QStringLiteral("Zone_t"), z}, {QStringLiteral("ZoneBC_t"), 1}, {QStringLiteral("BC_t"), bc}};
                QCOMPARE(Cgns::Goto(own, b, path, 3), int(Cgns::CG_OK));
                cg_goto(lib, b, "Zone_t", z, "ZoneBC_t", 1, "BC_t", bc, "end");
                const int libFamily = cg_famname_read(family);
                const int ownFamilyCode = Cgns::FamNameRead(&ownFamily);
                // Compares success, not the code itself. "wall" and "inlet" have no family name,
                // and for them both readers must fail; the text is compared when there is one.
                QCOMPARE(ownFamilyCode == Cgns::CG_OK, libFamily == kLibOk);
                if (libFamily == kLibOk)
                    QCOMPARE(ownFamily, Text(family));
            }
        }
    }
    QCOMPARE(Cgns::Close(own), int(Cgns::CG_OK));
    cg_close(lib);
}

void WriteFormattedPlot3d(const QString &path)
{
    // Two blocks, formatted, whole 3-D format.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    // 17 significant digits are enough to bring a double back unchanged from text.
    out.setRealNumberPrecision(17);
    // Number of blocks, then the sizes of both. 3 * 2 * 2 and 2 * 2 * 3 are both 12, which is why
    // one point count serves both blocks below. For each block all x values come first, then y,
    // then z.
    out << "2\n3 2 2\n2 2 3\n";
    for (int block = 0; block < 2; ++block)
        for (int axis = 0; axis < 3; ++axis)
            for (int p = 0; p < 12; ++p)
                out << (block + 1) * 0.5 + axis * 10.0 + p * 0.125 << "\n";
}


// A reference state of scalars, two of them with units, and a convergence
// history of arrays of several types and lengths, written by the library.
void WriteLibraryArrays(const QString &path)
{
    int fn = 0, B = 0;
    QCOMPARE(cg_open(QFile::encodeName(path).constData(), CG_MODE_WRITE, &fn), kLibOk);
    cg_base_write(fn, "Base", 3, 3, &B);
    QCOMPARE(cg_goto(fn, B, "end"), kLibOk);
    QCOMPARE(cg_state_write(""), kLibOk);
    QCOMPARE(cg_convergence_write(5, ""), kLibOk);
    // The arrays go to the current position, so they land in the reference state only after this
    // step into it. The convergence history gets a step of its own further down.
    QCOMPARE(cg_goto(fn, B, "ReferenceState_t", 1, "end"), kLibOk);
    const cgsize_t one = 1, three = 3, four = 4, five = 5;
    const double mach = 0.75;
    const int count = -5;
    const double temperature = 20.0;
    QCOMPARE(cg_array_write("Mach", CGNS_ENUMV(RealDouble), 1, &one, &mach), kLibOk);
    QCOMPARE(cg_array_write("Count", CGNS_ENUMV(Integer), 1, &one, &count), kLibOk);
    QCOMPARE(cg_array_write("Temperature", CGNS_ENUMV(RealDouble), 1, &one, &temperature), kLibOk);
    // Units are attached by the number of an array, here the third and then the second, so the
    // arrays have to exist first. The first stays without units, which gives the comparison a case
    // where reading them fails.
    QCOMPARE(cg_goto(fn, B, "ReferenceState_t", 1, "DataArray_t", 3, "end"), kLibOk);
    QCOMPARE(cg_units_write(CGNS_ENUMV(Gram), CGNS_ENUMV(Foot), CGNS_ENUMV(Second), CGNS_ENUMV(Rankine),
                            CGNS_ENUMV(Radian)), kLibOk);
    QCOMPARE(cg_goto(fn, B, "ReferenceState_t", 1, "DataArray_t", 2, "end"), kLibOk);
    QCOMPARE(cg_units_write(CGNS_ENUMV(Slug), CGNS_ENUMV(Inch), CGNS_ENUMV(Second), CGNS_ENUMV(Celsius),
                            CGNS_ENUMV(Degree)), kLibOk);
    QCOMPARE(cg_goto(fn, B, "ConvergenceHistory_t", 1, "end"), kLibOk);
    // Three types and the lengths 5, 3 and 4 keep the shapes apart. 1e-300 becomes zero in single
    // precision, so it survives only if doubles are not narrowed on the way.
    const double rsd[5] = {1, 0.5, 0.25, 0.125, 1e-300};
    const int counts[3] = {4, -5, 6};
    const float lift[4] = {1.5f, 2.5f, 3.5f, 4.5f};
    QCOMPARE(cg_array_write("RSD", CGNS_ENUMV(RealDouble), 1, &five, rsd), kLibOk);
    QCOMPARE(cg_array_write("Counts", CGNS_ENUMV(Integer), 1, &three, counts), kLibOk);
    QCOMPARE(cg_array_write("Lift", CGNS_ENUMV(RealSingle), 1, &four, lift), kLibOk);
    QCOMPARE(cg_close(fn), kLibOk);
}

} // namespace

// The tests come in two groups. Where the CGNS library can answer, the layer's results are
// compared with it on the same content; layouts and damage that the library would not write are
// built with CHdfCgnsWriter and checked against fixed values. Most failures are judged by return
// code and by a part of Cgns::GetError(), which holds the text of the latest error, so it is read
// before another call can fail.
class TestCgnsLib : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // When initTestCase fails, QtTest runs none of the other tests, so they can rely on the
        // directory.
        QVERIFY(m_dir.isValid());
    }

    void answersAsTheLibraryDoes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("library cg_* writer") << "library";
        QTest::newRow("plot3d_to_cgns") << "plot3d";
    }

    void answersAsTheLibraryDoes()
    {
        QFETCH(QString, kind);
        const QString path = m_dir.filePath(kind + ".cgns");
        if (kind == "library") {
            WriteLibraryMixedFile(path);
        } else {
            const QString tool = QStandardPaths::findExecutable("plot3d_to_cgns");
            // The converter is a separate program that need not be installed. Skipping ends this
            // row without counting it as a failure.
            if (tool.isEmpty())
                QSKIP("plot3d_to_cgns is not installed");
            const QString xyz = m_dir.filePath("grid.fmt");
            WriteFormattedPlot3d(xyz);
            // execute() waits for the program and returns its exit code, so the file is finished
            // when the comparison opens it. A program that cannot start or that crashes gives a
            // negative number and fails here too.
            QCOMPARE(QProcess::execute(tool, {"-f", "-d", xyz, path}), 0);
        }
        CompareWithLibrary(path);
    }

    void enumerationNames()
    {
        // The library's last enumerator bounds the loop, so every value it defines is compared.
        // The checks after the loops cover the first number past each table, 26 and 9, and a
        // negative one.
        for (int type = 0; type <= int(CGNS_ENUMV(FamilySpecified)); ++type)
            QCOMPARE(Cgns::BCTypeName(type), Text(cg_BCTypeName(CGNS_ENUMT(BCType_t)(type))));
        for (int type = 0; type <= int(CGNS_ENUMV(CellListDonor)); ++type)
            QCOMPARE(Cgns::PointSetTypeName(type), Text(cg_PointSetTypeName(CGNS_ENUMT(PointSetType_t)(type))));
        QCOMPARE(Cgns::BCTypeName(-1), QStringLiteral("<invalid>"));
        QCOMPARE(Cgns::BCTypeName(26), QStringLiteral("<invalid>"));
        QCOMPARE(Cgns::PointSetTypeName(9), QStringLiteral("<invalid>"));
    }

    // The same elements in every layout the standard has had: the layer
    // delivers one form whatever the file holds.
    void polytopalLayouts_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<std::vector<qint64>>("stored");
        QTest::addColumn<std::vector<qint64>>("storedOffsets");
        QTest::addColumn<std::vector<qint64>>("elements");
        QTest::addColumn<std::vector<qint64>>("offsets");
        // Three elements, each a type and its nodes: 5 with three nodes, 7 with four, 10 with
        // four. That takes 4, 5 and 5 values, so the offsets are 0, 4, 9 and the end 14. The
        // offsets count the type entry as well.
        const std::vector<qint64> mixed = {5, 1, 2, 3, 7, 2, 3, 4, 5, 10, 1, 2, 3, 6};
        const std::vector<qint64> mixedOffsets = {0, 4, 9, 14};
        QTest::newRow("MIXED, start offsets stored") << 20 << mixed << mixedOffsets << mixed << mixedOffsets;
        QTest::newRow("MIXED, 3.x stream") << 20 << mixed << std::vector<qint64>() << mixed << mixedOffsets;
        // Faces of three, four and three nodes without any counts in between, so the offsets 0, 3,
        // 7, 10 are what separates them.
        const std::vector<qint64> ngon = {1, 2, 3, 2, 3, 4, 5, 9, 8, 7};
        const std::vector<qint64> ngonOffsets = {0, 3, 7, 10};
        QTest::newRow("NGON_n, start offsets stored") << 22 << ngon << ngonOffsets << ngon << ngonOffsets;
        // The older form puts each count before its nodes: 13 stored values, of which 3 are
        // counts. The layer must drop those and work out the offsets, giving the same 10 values as
        // the row above.
        QTest::newRow("NGON_n, 3.x counts inline")
            << 22 << std::vector<qint64>{3, 1, 2, 3, 4, 2, 3, 4, 5, 3, 9, 8, 7} << std::vector<qint64>()
            << ngon << ngonOffsets;
        // Two cells, one with faces 1 and -2, the other with face 3. The sign is part of the data
        // and must survive when the counts 2 and 1 are taken out.
        QTest::newRow("NFACE_n, 3.x counts inline")
            << 23 << std::vector<qint64>{2, 1, -2, 1, 3} << std::vector<qint64>()
            << std::vector<qint64>{1, -2, 3} << std::vector<qint64>{0, 2, 3};
    }

    void polytopalLayouts()
    {
        QFETCH(int, type);
        QFETCH(std::vector<qint64>, stored);
        QFETCH(std::vector<qint64>, storedOffsets);
        QFETCH(std::vector<qint64>, elements);
        QFETCH(std::vector<qint64>, offsets);
        const QString path = m_dir.filePath("poly.cgns");
        // The last offset marks the end, so there is one element fewer than there are offsets.
        const qint64 count = qint64(offsets.size()) - 1;
        {
            CHdfCgnsWriter w(path, 4.2f);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {9, count, 0}, true);
            w.Section(zone, "Poly", type, 1, count, stored, storedOffsets);
        }
        int fn = 0;
        QVERIFY2(Cgns::Open(path, &fn) == Cgns::CG_OK, qPrintable(Cgns::GetError()));
        float version = 0;
        QCOMPARE(Cgns::Version(fn, &version), int(Cgns::CG_OK));
        QCOMPARE(version, 4.2f);
        qint64 size[9];
        // The name is not wanted here; the layer accepts null for it. An unstructured zone fills
        // three sizes: vertices, cells and boundary vertices.
        QCOMPARE(Cgns::ZoneRead(fn, 1, 1, nullptr, size), int(Cgns::CG_OK));
        QCOMPARE(size[0], qint64(9));
        QCOMPARE(size[1], count);
        bool hasOffsets = false;
        QCOMPARE(Cgns::SectionHasStartOffsets(fn, 1, 1, 1, &hasOffsets), int(Cgns::CG_OK));
        QCOMPARE(hasOffsets, !storedOffsets.empty());
        qint64 dataSize = 0;
        QCOMPARE(Cgns::ElementDataSize(fn, 1, 1, 1, &dataSize), int(Cgns::CG_OK));
        // The size is that of the delivered form, not of the stored array: 10 for the NGON_n row
        // that stores 13. Callers size their buffer with it, as the next lines do.
        QCOMPARE(dataSize, qint64(elements.size()));
        // -99 occurs in none of the rows, so an entry that is not written shows up as a
        // difference.
        std::vector<qint64> gotElements(size_t(dataSize), -99), gotOffsets(offsets.size(), -99);
        QVERIFY2(Cgns::PolyElementsRead(fn, 1, 1, 1, gotElements.data(), gotOffsets.data()) == Cgns::CG_OK,
                 qPrintable(Cgns::GetError()));
        QCOMPARE(gotElements, elements);
        QCOMPARE(gotOffsets, offsets);
        // Elements of varying length mean nothing without their offsets, so the call that returns
        // none must refuse them.
        QCOMPARE(Cgns::ElementsRead(fn, 1, 1, 1, gotElements.data()), int(Cgns::CG_ERROR));
        QVERIFY(Cgns::GetError().contains("fixed size"));
        // Each row writes the same path again, so the handle must not stay open into the next one.
        Cgns::Close(fn);
    }

    void nodesPerElementAsTheLibrary()
    {
        for (int type = 0; type <= 56; ++type) {
            // The two start values differ on purpose: if neither call wrote a result, the
            // comparison would still fail.
            int expected = -1, got = -2;
            // Types that the library itself refuses have no reference answer and are passed over.
            if (cg_npe(CGNS_ENUMT(ElementType_t)(type), &expected) != kLibOk)
                continue;
            QCOMPARE(Cgns::Npe(type, &got), int(Cgns::CG_OK));
            QVERIFY2(got == expected, qPrintable(QString("type %1: %2 vs %3").arg(type).arg(got).arg(expected)));
        }
        int npe = 0;
        QCOMPARE(Cgns::Npe(57, &npe), int(Cgns::CG_ERROR));
    }

    void indexErrors_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("base 0") << "base0" << int(Cgns::CG_ERROR) << "Base number 0 invalid";
        QTest::newRow("base 3") << "base3" << int(Cgns::CG_ERROR) << "Base number 3 invalid";
        QTest::newRow("zone 9") << "zone9" << int(Cgns::CG_ERROR) << "Zone number 9 invalid";
        QTest::newRow("coord 4") << "coord4" << int(Cgns::CG_ERROR) << "coord number 4 invalid";
        QTest::newRow("solution 3") << "sol3" << int(Cgns::CG_ERROR) << "FlowSolution index number 3 invalid";
        // The zone used here is structured and has no sections, so even the first number is out of
        // range.
        QTest::newRow("section 1 of a structured zone") << "section1" << int(Cgns::CG_ERROR) << "Section number 1 invalid";
        // The one row that expects CG_NODE_NOT_FOUND: a name that is absent is told apart from a
        // number or a range that is not valid.
        QTest::newRow("missing coordinate") << "coordW" << int(Cgns::CG_NODE_NOT_FOUND) << "Coordinate CoordinateW not found";
        QTest::newRow("range beyond the array") << "range" << int(Cgns::CG_ERROR) << "Invalid range 1..4";
        QTest::newRow("closed file") << "closed" << int(Cgns::CG_ERROR) << "is not an open CGNS file";
    }

    void indexErrors()
    {
        QFETCH(QString, call);
        QFETCH(int, code);
        QFETCH(QString, message);
        const QString path = m_dir.filePath("index.cgns");
        WriteLibraryMixedFile(path);
        int fn = 0;
        QCOMPARE(Cgns::Open(path, &fn), int(Cgns::CG_OK));
        int n = 0;
        qint64 size[9];
        Cgns::DataType_e type;
        QString name;
        double values[64];
        // zone10 has three vertices in the first direction, so a range to 4 passes its end. The
        // "coordW" call uses the same range and still expects "not found", so the name must be
        // looked up before the range is checked.
        const qint64 rmin[3] = {1, 1, 1}, rmax[3] = {4, 2, 2};
        int result = -1;
        if (call == "base0") result = Cgns::NZones(fn, 0, &n);
        if (call == "base3") result = Cgns::BaseRead(fn, 3, &name, &n, &n);
        if (call == "zone9") result = Cgns::ZoneRead(fn, 1, 9, &name, size);
        // Zone 2 of base 1 is zone10, although it was written first: zones count by name, and
        // "Unst" sorts before it. It has three coordinates and two solutions, which makes 4 and 3
        // the first numbers out of range.
        if (call == "coord4") result = Cgns::CoordInfo(fn, 1, 2, 4, &type, &name);
        if (call == "sol3") result = Cgns::NFields(fn, 1, 2, 3, &n);
        if (call == "section1") result = Cgns::ElementDataSize(fn, 1, 2, 1, size);
        if (call == "coordW") result = Cgns::CoordRead(fn, 1, 2, "CoordinateW", Cgns::RealDouble, rmin, rmax, values);
        if (call == "range") result = Cgns::CoordRead(fn, 1, 2, "CoordinateX", Cgns::RealDouble, rmin, rmax, values);
        if (call == "closed") {
            // The number keeps its old value after closing; the layer has to notice that it no
            // longer stands for an open file.
            Cgns::Close(fn);
            result = Cgns::NBases(fn, &n);
        } else {
            Cgns::Close(fn);
        }
        QCOMPARE(result, code);
        // In most rows the file has been closed since the failing call, so a successful Close must
        // leave the error text as it was.
        QVERIFY2(Cgns::GetError().contains(message), qPrintable(Cgns::GetError()));
    }

    void badFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << "missing" << "cannot be opened";
        QTest::newRow("empty") << "empty" << "no HDF5 signature";
        QTest::newRow("garbage") << "garbage" << "no HDF5 signature";
        QTest::newRow("truncated") << "truncated" << "truncated or damaged";
        QTest::newRow("ADF storage") << "adf" << "old ADF storage";
        QTest::newRow("HDF5 without CGNS") << "noversion" << "no CGNSLibraryVersion";
        QTest::newRow("self-referencing link") << "linkloop" << "nested too deep";
        QTest::newRow("link to a missing file") << "linkmissing" << "cannot be followed";
    }

    void badFiles()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = m_dir.filePath("bad-" + kind + ".cgns");
        // No branch handles "missing": nothing is written, and Open gets a path that does not
        // exist.
        if (kind == "empty" || kind == "garbage") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The pattern is the same on each run. At 0, 512, 1024 and 2048, where a signature
            // could begin in a file of this length, it yields 0, 192, 128 and 0, not the 137 that
            // starts the HDF5 signature.
            if (kind == "garbage")
                for (int i = 0; i < 4096; ++i)
                    file.putChar(char((i * 7919) >> 3));
        } else if (kind == "truncated") {
            const QString whole = m_dir.filePath("whole.cgns");
            WriteLibraryMixedFile(whole);
            QFile in(whole);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray bytes = in.readAll();
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            // The first half keeps the signature, so the file is recognised as HDF5 and fails
            // later, with another message than garbage.
            out.write(bytes.left(bytes.size() / 2));
        } else if (kind == "adf") {
            const QString tool = QStandardPaths::findExecutable("hdf2adf");
            if (tool.isEmpty())
                QSKIP("hdf2adf is not installed");
            const QString whole = m_dir.filePath("toadf.cgns");
            WriteLibraryMixedFile(whole);
            QProcess process;
            process.start(tool, {whole, path});
            QVERIFY(process.waitForFinished());
            // The converter's result is judged by the file it leaves, not by its exit code.
            QVERIFY(QFile::exists(path));
        } else if (kind == "noversion") {
            CHdfCgnsWriter w(path, 0.0f, false);
            w.Base("Base", 3, 3);
        } else if (kind == "linkloop") {
            CHdfCgnsWriter w(path);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
            // The link's target contains the zone that holds the link, so following it leads
            // through Base, Zone and Loop again without end. Open must stop at a depth limit.
            w.Link(zone, "Loop", "", "/Base");
        } else if (kind == "linkmissing") {
            CHdfCgnsWriter w(path);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
            // No file of that name is written. The error is expected from Open itself, so links
            // have to be resolved while opening and not at the first read of the coordinates.
            w.Link(zone, "GridCoordinates", "nowhere.cgns", "/Base/Zone/GridCoordinates");
        }
        int fn = 0;
        QCOMPARE(Cgns::Open(path, &fn), int(Cgns::CG_ERROR));
        QVERIFY2(Cgns::GetError().contains(message), qPrintable(Cgns::GetError()));
        // The refusal names the file it is about, not only what failed.
        QVERIFY2(Cgns::GetError().contains(QStringLiteral("'%1'").arg(path)), qPrintable(Cgns::GetError()));
    }

    // Name, label and type attributes exactly as long as their text and NUL
    // padded, as h5py and other HDF5 writers store them, are read whole: on
    // such a copy of a file the library wrote, the layer answers as the
    // library does on the file itself. (The library, 3.4, cannot read the
    // copy: it reads such a type attribute past its end.)
    void attributeStrings_data()
    {
        QTest::addColumn<bool>("exact");
        QTest::newRow("NUL terminated, as the library writes") << false;
        QTest::newRow("exact length, NUL padded") << true;
    }

    void attributeStrings()
    {
        QFETCH(bool, exact);
        const QString path = m_dir.filePath("strings.cgns");
        WriteLibraryMixedFile(path);
        const QString copy = m_dir.filePath("strings-copy.cgns");
        // QFile::copy does not overwrite, and the row before has left its copy behind.
        QFile::remove(copy);
        QVERIFY(QFile::copy(path, copy));
        // The row without this change is the control: it shows that copying alone makes no
        // difference, so a failure in the other row is due to the strings.
        if (exact)
            QVERIFY(MakeAttributeStringsExact(copy));
        CompareWithLibrary(path, copy);
    }

    // Files that open but whose declared sizes do not match what they store:
    // the failing call says so and nothing is allocated from the claim.
    void inconsistentSizes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("zone larger than its arrays") << "zone" << "the zone declares 1000000";
        QTest::newRow("array declared huge, stored empty") << "sparse" << "stores only";
        QTest::newRow("section claims more elements") << "section" << "declares elements 1..2000000000";
        QTest::newRow("MIXED element of unknown type") << "mixedtype" << "invalid type 99";
        QTest::newRow("MIXED stream longer than its elements") << "mixedlong" << "its elements use 4";
        QTest::newRow("start offsets out of step") << "offsets" << "does not fit";
        QTest::newRow("NGON count beyond the data") << "ngon" << "does not fit";
        QTest::newRow("rind of the wrong length") << "rind" << "Rind of 'GridCoordinates' holds 2 values";
    }

    void inconsistentSizes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, message);
        const QString path = m_dir.filePath("sizes-" + kind + ".cgns");
        bool structured = kind == "zone" || kind == "sparse" || kind == "rind";
        {
            CHdfCgnsWriter w(path);
            const QByteArray base = w.Base("Base", 3, 3);
            if (structured) {
                // The "sparse" zone and its array agree on 1000000 x 1000000 x 2, so comparing the
                // declared shapes finds nothing; the missing data must be noticed. For "zone" just
                // the first size is raised, against an array of 2 x 2 x 2.
                const qint64 n = kind == "sparse" ? 1000000 : 2;
                const QByteArray zone = w.Zone(base, "Zone", "Structured", 3,
                                               {kind == "zone" ? 1000000 : n, n, 2, n - 1, n - 1, 1, 0, 0, 0});
                const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
                if (kind == "rind")
                    w.Int4(grid, "Rind", "Rind_t", {2}, {1, 1});
                if (kind == "sparse") {
                    // A chunked array of 2e12 doubles with no chunk written.
                    const QByteArray x = w.Empty(grid, "CoordinateX", "DataArray_t");
                    hid_t g = H5Gopen2(w.File(), x.constData(), H5P_DEFAULT);
                    // HDF5 lists the slowest direction first and CGNS the fastest, so the zone's
                    // sizes appear here in reverse. No storage is taken for chunks that are not
                    // written, which keeps a file that declares 16 TB small.
                    hsize_t dims[3] = {2, hsize_t(n), hsize_t(n)};
                    hsize_t chunk[3] = {1, 64, 64};
                    hid_t dcpl = H5Pcreate(H5P_DATASET_CREATE);
                    H5Pset_chunk(dcpl, 3, chunk);
                    hid_t space = H5Screate_simple(3, dims, nullptr);
                    hid_t ds = H5Dcreate2(g, " data", H5T_IEEE_F64LE, space, H5P_DEFAULT, dcpl, H5P_DEFAULT);
                    H5Dclose(ds);
                    H5Sclose(space);
                    H5Pclose(dcpl);
                    H5Gclose(g);
                } else {
                    w.Real8(grid, "CoordinateX", "DataArray_t", {2, 2, 2}, std::vector<double>(8, 1.0));
                }
            } else {
                const QByteArray zone = w.Zone(base, "Zone", "Unstructured", 1, {4, 1, 0});
                if (kind == "section")
                    w.Section(zone, "S", 10, 1, 2000000000, {1, 2, 3, 4});
                if (kind == "mixedtype")
                    w.Section(zone, "S", 20, 1, 1, {99, 1, 2, 3});
                if (kind == "mixedlong")
                    w.Section(zone, "S", 20, 1, 1, {5, 1, 2, 3, 5, 1, 2, 4});
                if (kind == "offsets")
                    w.Section(zone, "S", 20, 1, 2, {5, 1, 2, 3, 5, 1, 2, 4}, {0, 3, 8});
                if (kind == "ngon")
                    w.Section(zone, "S", 22, 1, 2, {3, 1, 2, 3, 7, 1, 2});
            }
        }
        int fn = 0;
        // Opening must succeed in every row: sizes are checked against the stored data by the read
        // calls, so one bad array does not make the whole file unreadable.
        QVERIFY2(Cgns::Open(path, &fn) == Cgns::CG_OK, qPrintable(Cgns::GetError()));
        int result = Cgns::CG_OK;
        if (structured) {
            const qint64 rmin[3] = {1, 1, 1};
            double value = 0;
            // Asks for a single point that lies inside the claimed range. It must still be
            // refused, because the array as a whole does not match the zone.
            result = Cgns::CoordRead(fn, 1, 1, "CoordinateX", Cgns::RealDouble, rmin, rmin, &value);
        } else {
            int type = 0, nbndry = 0, parent = 0;
            qint64 start = 0, end = 0, dataSize = 0;
            result = Cgns::SectionRead(fn, 1, 1, 1, nullptr, &type, &start, &end, &nbndry, &parent);
            // The calls run in the order a reader needs them, and each runs if the one before
            // succeeded. A row does not fix which call refuses, just that one does and what it
            // says.
            if (result == Cgns::CG_OK)
                result = Cgns::ElementDataSize(fn, 1, 1, 1, &dataSize);
            if (result == Cgns::CG_OK) {
                // Stops the test before it allocates from a size that the layer should have
                // refused.
                QVERIFY(dataSize < 100);
                std::vector<qint64> elements(static_cast<size_t>(dataSize)), offsets(static_cast<size_t>(end - start + 2));
                result = Cgns::PolyElementsRead(fn, 1, 1, 1, elements.data(), offsets.data());
            }
        }
        Cgns::Close(fn);
        // Compared after closing the file, so GetError() below must still hold the text of the
        // failed read.
        QCOMPARE(result, int(Cgns::CG_ERROR));
        QVERIFY2(Cgns::GetError().contains(message), qPrintable(Cgns::GetError()));
    }

    // Links inside the file and to another file are followed; the node keeps
    // the link's name and shows the target's data.
    void followsLinks()
    {
        const QString target = m_dir.filePath("coords.cgns");
        const QString path = m_dir.filePath("linked.cgns");
        {
            CHdfCgnsWriter w(target);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 1, 1, 1, 0, 0, 0, 0, 0});
            const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
            w.Real8(grid, "CoordinateX", "DataArray_t", {2, 1, 1}, {3.5, 4.5});
            w.Real4(grid, "CoordinateY", "DataArray_t", {2, 1, 1}, {0.25, -0.5});
        }
        {
            CHdfCgnsWriter w(path);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 1, 1, 1, 0, 0, 0, 0, 0});
            // The file name has no directory. Both files lie in the same one, and the target is
            // found from there.
            w.Link(zone, "GridCoordinates", "coords.cgns", "/Base/Zone/GridCoordinates");
            const QByteArray sol = w.Empty(zone, "Sol", "FlowSolution_t");
            // The link is made before its target is written two lines down. HDF5 allows that; the
            // target has to exist when the link is followed.
            w.Link(sol, "Pressure", "", "/Base/Zone/Stored");
            w.Real8(zone, "Stored", "DataArray_t", {2, 1, 1}, {101325.0, 99000.5});
        }
        int fn = 0;
        QVERIFY2(Cgns::Open(path, &fn) == Cgns::CG_OK, qPrintable(Cgns::GetError()));
        int ncoords = 0;
        QCOMPARE(Cgns::NCoords(fn, 1, 1, &ncoords), int(Cgns::CG_OK));
        // The zone stores no coordinates of its own, so the count comes from the other file.
        QCOMPARE(ncoords, 2);
        const qint64 rmin[3] = {1, 1, 1}, rmax[3] = {2, 1, 1};
        double x[2] = {}, y[2] = {}, p[2] = {};
        QCOMPARE(Cgns::CoordRead(fn, 1, 1, "CoordinateX", Cgns::RealDouble, rmin, rmax, x), int(Cgns::CG_OK));
        QCOMPARE(Cgns::CoordRead(fn, 1, 1, "CoordinateY", Cgns::RealDouble, rmin, rmax, y), int(Cgns::CG_OK));
        // The array is stored as "Stored" directly below the zone; the solution shows it under the
        // link's name, and that is the name to ask for.
        QCOMPARE(Cgns::FieldRead(fn, 1, 1, 1, "Pressure", Cgns::RealDouble, rmin, rmax, p), int(Cgns::CG_OK));
        QCOMPARE(x[0], 3.5);
        QCOMPARE(x[1], 4.5);
        // The Y values 0.25 and -0.5 are exact in single precision, so they can be compared
        // directly after widening.
        QCOMPARE(y[0], 0.25);
        QCOMPARE(y[1], -0.5);
        QCOMPARE(p[0], 101325.0);
        QCOMPARE(p[1], 99000.5);
        Cgns::Close(fn);
    }

    // Array counts, shapes, values as doubles and units at a position, as
    // the library answers them on the same file.
    void arraysAndUnitsAsTheLibrary()
    {
        const QString path = m_dir.filePath("arrays.cgns");
        WriteLibraryArrays(path);
        int lib = 0;
        const int opened = cg_open(QFile::encodeName(path).constData(), CG_MODE_READ, &lib);
        QVERIFY2(opened == kLibOk, cg_get_error());
        int ours = 0;
        QCOMPARE(Cgns::Open(path, &ours), int(Cgns::CG_OK));
        for (const char *label : {"ReferenceState_t", "ConvergenceHistory_t"}) {
            const Cgns::SPathStep state{QLatin1String(label), 1};
            // Array and unit calls take no file number but act on a current position. Library and
            // layer keep one each, so the two must be moved together.
            QCOMPARE(cg_goto(lib, 1, label, 1, "end"), kLibOk);
            QCOMPARE(Cgns::Goto(ours, 1, &state, 1), int(Cgns::CG_OK));
            int libCount = 0, ourCount = 0;
            QCOMPARE(cg_narrays(&libCount), kLibOk);
            QCOMPARE(Cgns::NArrays(&ourCount), int(Cgns::CG_OK));
            QCOMPARE(ourCount, libCount);
            for (int a = 1; a <= libCount; ++a) {
                // Room for 32 characters and the closing NUL.
                char libName[33] = {};
                DataType_t libType;
                int libDims = 0;
                cgsize_t libSize[12] = {};
                QCOMPARE(cg_array_info(a, libName, &libType, &libDims, libSize), kLibOk);
                QString name;
                Cgns::DataType_e type;
                int dims = 0;
                qint64 size[12] = {};
                QCOMPARE(Cgns::ArrayInfo(a, &name, &type, &dims, size), int(Cgns::CG_OK));
                QCOMPARE(name, QString::fromLatin1(libName));
                QCOMPARE(int(type), int(libType));
                QCOMPARE(dims, libDims);
                qint64 count = 1;
                for (int d = 0; d < dims; ++d) {
                    QCOMPARE(size[d], qint64(libSize[d]));
                    count *= size[d];
                }
                // The product of the sizes, so arrays of more than one dimension would be compared
                // whole as well.
                std::vector<double> expected(static_cast<size_t>(count));
                std::vector<double> values(expected.size());
                QCOMPARE(cg_array_read_as(a, CGNS_ENUMV(RealDouble), expected.data()), kLibOk);
                QCOMPARE(Cgns::ArrayReadAsDouble(a, values.data()), int(Cgns::CG_OK));
                QCOMPARE(values, expected);

                // Units belong to the array, so the position goes one level down to read them. The
                // end of the loop moves it back up, because the next ArrayInfo counts from the
                // parent node.
                QCOMPARE(cg_goto(lib, 1, label, 1, "DataArray_t", a, "end"), kLibOk);
                const Cgns::SPathStep toArray[2] = {state, {QStringLiteral("DataArray_t"), a}};
                QCOMPARE(Cgns::Goto(ours, 1, toArray, 2), int(Cgns::CG_OK));
                MassUnits_t libMass;
                LengthUnits_t libLength;
                TimeUnits_t libTime;
                TemperatureUnits_t libTemperature;
                AngleUnits_t libAngle;
                const int libUnits = cg_units_read(&libMass, &libLength, &libTime, &libTemperature, &libAngle);
                Cgns::MassUnits_e mass;
                Cgns::LengthUnits_e length;
                Cgns::TimeUnits_e time;
                Cgns::TemperatureUnits_e temperature;
                Cgns::AngleUnits_e angle;
                const int ourUnits = Cgns::UnitsRead(&mass, &length, &time, &temperature, &angle);
                // Just success is compared, as an array without units may fail in both with
                // different codes. The variables are not initialised, so they are looked at only
                // after a successful read.
                QCOMPARE(ourUnits == int(Cgns::CG_OK), libUnits == kLibOk);
                if (libUnits == kLibOk) {
                    QCOMPARE(int(mass), int(libMass));
                    QCOMPARE(int(length), int(libLength));
                    QCOMPARE(int(time), int(libTime));
                    QCOMPARE(int(temperature), int(libTemperature));
                    QCOMPARE(int(angle), int(libAngle));
                }
                QCOMPARE(cg_goto(lib, 1, label, 1, "end"), kLibOk);
                QCOMPARE(Cgns::Goto(ours, 1, &state, 1), int(Cgns::CG_OK));
            }
            // One past the last array must fail; the null arguments show that outputs can be left
            // out.
            QVERIFY(Cgns::ArrayInfo(libCount + 1, nullptr, nullptr, nullptr, nullptr) != int(Cgns::CG_OK));
        }
        cg_close(lib);
        Cgns::Close(ours);
        // Closing the file forgets the position.
        int n = 0;
        QVERIFY(Cgns::NArrays(&n) != int(Cgns::CG_OK));
        double value = 0;
        QVERIFY(Cgns::ArrayReadAsDouble(1, &value) != int(Cgns::CG_OK));
    }

    // Units that are not five names of 32 characters are refused, not read
    // past; an unknown name counts as user defined.
    void malformedUnits_data()
    {
        QTest::addColumn<std::vector<qint64>>("dims");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("temperature");
        QByteArray names;
        for (const char *name : {"Kilogram", "Meter", "Second", "Kelvinish", "Radian"})
            names += QByteArray(name).leftJustified(32, '\0');
        QTest::newRow("NUL padded, unknown temperature") << std::vector<qint64>{32, 5} << names << true << 1;
        // 4 * 32 = 128 bytes. The last column has no meaning in the refused rows.
        QTest::newRow("four names") << std::vector<qint64>{32, 4} << names.left(128) << false << 0;
        // The same 160 bytes as in the first row but in one dimension, so the shape itself must be
        // checked and not just the length.
        QTest::newRow("one line") << std::vector<qint64>{160} << names << false << 0;
    }
    void malformedUnits()
    {
        QFETCH(std::vector<qint64>, dims);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, ok);
        QFETCH(int, temperature);
        const QString path = m_dir.filePath("units.cgns");
        {
            CHdfCgnsWriter writer(path, 4.3f);
            const QByteArray base = writer.Base("Base", 3, 3);
            const QByteArray state = writer.Empty(base, "ReferenceState", "ReferenceState_t");
            const QByteArray mach = writer.Real8(state, "Mach", "DataArray_t", {1}, {0.5});
            // Units hang below the array they describe, so the path returned for the array serves
            // as the parent.
            writer.Characters(mach, "DimensionalUnits", "DimensionalUnits_t", dims, bytes);
        }
        int fn = 0;
        QCOMPARE(Cgns::Open(path, &fn), int(Cgns::CG_OK));
        const Cgns::SPathStep steps[2] = {{QStringLiteral("ReferenceState_t"), 1}, {QStringLiteral("DataArray_t"), 1}};
        QCOMPARE(Cgns::Goto(fn, 1, steps, 2), int(Cgns::CG_OK));
        Cgns::MassUnits_e mass;
        Cgns::LengthUnits_e length;
        Cgns::TimeUnits_e time;
        Cgns::TemperatureUnits_e units;
        Cgns::AngleUnits_e angle;
        QCOMPARE(Cgns::UnitsRead(&mass, &length, &time, &units, &angle) == int(Cgns::CG_OK), ok);
        // After a refusal the unit variables hold nothing defined, so they are read in the
        // accepted row alone.
        if (ok) {
            QCOMPARE(int(units), temperature);
            QCOMPARE(angle, Cgns::Radian);
            QCOMPARE(mass, Cgns::Kilogram);
        }
        Cgns::Close(fn);
    }

    // Rind planes: found by navigation, counted in the stored array's shape,
    // and the stored array read with indices from 1 including them.
    void rindAndNavigation()
    {
        const QString path = m_dir.filePath("rind.cgns");
        {
            CHdfCgnsWriter w(path);
            const QByteArray base = w.Base("Base", 3, 3);
            const QByteArray zone = w.Zone(base, "Zone", "Structured", 3, {2, 2, 2, 1, 1, 1, 0, 0, 0});
            const QByteArray grid = w.Empty(zone, "GridCoordinates", "GridCoordinates_t");
            w.Real8(grid, "CoordinateX", "DataArray_t", {2, 2, 2}, std::vector<double>(8, 2.0));
            const QByteArray sol = w.Empty(zone, "Sol", "FlowSolution_t");
            w.Text(sol, "GridLocation", "GridLocation_t", "CellCenter");
            // Two values per direction, low side then high side: one plane on both sides in i,
            // none in j, two on the high side in k.
            w.Int4(sol, "Rind", "Rind_t", {6}, {1, 1, 0, 0, 0, 2});
            // The zone has one cell. With the rind the array is 1 + 1 + 1 = 3 by 1 by 1 + 0 + 2 =
            // 3, so 9 values. The cell itself holds 5, the second value; the others are rind.
            w.Real8(sol, "Density", "DataArray_t", {3, 1, 3}, {-1, 5, -2, -3, 6, -4, -5, 7, -6});
            w.Real8(sol, "Short", "DataArray_t", {1, 1, 1}, {1});
        }
        int fn = 0;
        QVERIFY2(Cgns::Open(path, &fn) == Cgns::CG_OK, qPrintable(Cgns::GetError()));
        const Cgns::SPathStep toSolution[] = {{"Zone_t", 1}, {"FlowSolution_t", 1}};
        QCOMPARE(Cgns::Goto(fn, 1, toSolution, 2), int(Cgns::CG_OK));
        // The nines show whether RindRead writes all six entries.
        int rind[6] = {9, 9, 9, 9, 9, 9};
        QCOMPARE(Cgns::RindRead(rind), int(Cgns::CG_OK));
        QCOMPARE(std::vector<int>(rind, rind + 6), (std::vector<int>{1, 1, 0, 0, 0, 2}));
        // With number 0 a step is matched by the node's name, not by its label and position as
        // above.
        const Cgns::SPathStep toGrid[] = {{"Zone", 0}, {"GridCoordinates", 0}};
        QCOMPARE(Cgns::Goto(fn, 1, toGrid, 2), int(Cgns::CG_OK));
        QCOMPARE(Cgns::RindRead(rind), int(Cgns::CG_OK));
        // A node without a Rind reads as six zeros, not as an error. The array still held the
        // solution's values, so they must have been overwritten.
        QCOMPARE(std::vector<int>(rind, rind + 6), std::vector<int>(6, 0));
        const Cgns::SPathStep missing[] = {{"Zone_t", 1}, {"FlowSolution_t", 2}};
        QCOMPARE(Cgns::Goto(fn, 1, missing, 2), int(Cgns::CG_NODE_NOT_FOUND));
        // A failed Goto leaves no position. Otherwise this call would answer for the grid visited
        // before.
        QCOMPARE(Cgns::RindRead(rind), int(Cgns::CG_ERROR));

        const qint64 rmin[3] = {1, 1, 1}, rmax[3] = {3, 1, 3};
        double values[9] = {};
        QVERIFY2(Cgns::FieldRead(fn, 1, 1, 1, "Density", Cgns::RealDouble, rmin, rmax, values) == Cgns::CG_OK,
                 qPrintable(Cgns::GetError()));
        // The first index runs fastest, so values[1] is i = 2, k = 1, and values[8] is the far
        // corner i = 3, k = 3.
        QCOMPARE(values[1], 5.0);
        QCOMPARE(values[8], -6.0);
        // Indices count from the first stored value, rind included. One low plane in i moves the
        // zone's own cell from 1 to 2.
        const qint64 core[3] = {2, 1, 1};
        double one = 0;
        QCOMPARE(Cgns::FieldRead(fn, 1, 1, 1, "Density", Cgns::RealDouble, core, core, &one), int(Cgns::CG_OK));
        QCOMPARE(one, 5.0);
        // The point asked for is stored, yet the read must fail: the array has 1 value in i where
        // the cell and its two rind planes make 3, the number the message names.
        QCOMPARE(Cgns::FieldRead(fn, 1, 1, 1, "Short", Cgns::RealDouble, rmin, rmin, &one), int(Cgns::CG_ERROR));
        QVERIFY2(Cgns::GetError().contains("the zone declares 3"), qPrintable(Cgns::GetError()));
        Cgns::Close(fn);
    }

private:
    // Shared by all tests. Several write the same name again for each data row, so files are
    // closed before a row ends.
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestCgnsLib)
#include "tst_cgnslib.moc"
