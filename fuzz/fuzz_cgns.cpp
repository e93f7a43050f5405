// libFuzzer target for the CGNS access layer: the input is written to a
// temporary file, opened through the layer and every node the calls reach
// is read. Any crash, sanitizer report, hang or huge allocation is a fault.

#include "fuzzfiles.h"
#include "grid/cgns/cgnslib.h"

#include <QByteArray>
#include <QTemporaryFile>

#include <cstdint>
#include <vector>

namespace {

// Reads are capped so the fuzzer itself never allocates from a size that
// the layer accepted as consistent but that is merely large.
constexpr qint64 kMaxValues = 1 << 20;

// Reads one zone the way a caller would: sizes first, then coordinates, solutions, element
// sections and boundary conditions, with each buffer sized from what the layer reported. Only a
// zone whose sizes or index dimension cannot be read ends the walk; a later failure skips just
// that entry, so the rest of a damaged zone is still reached.
void WalkZone(int fn, int B, int Z)
{
    Cgns::ZoneType_e type;
    Cgns::ZoneType(fn, B, Z, &type);
    qint64 size[9] = {};
    QString name;
    int indexDim = 0;
    if (Cgns::ZoneRead(fn, B, Z, &name, size) != Cgns::CG_OK || Cgns::IndexDim(fn, B, Z, &indexDim) != Cgns::CG_OK)
        return;
    const qint64 rmin[3] = {1, 1, 1};
    // Unused dimensions stay at 1, so the same three-entry range serves zones of one, two or three
    // index dimensions.
    qint64 rmax[3] = {1, 1, 1};
    qint64 points = 1;
    for (int i = 0; i < indexDim; ++i) {
        rmax[i] = qMax<qint64>(size[i], 1);
        // Dividing before multiplying keeps the product from overflowing. For 2000 by 2000
        // vertices, the second step finds 2000 > 1048576 / 2000 = 524 and sets points to
        // kMaxValues + 1, which stays over the cap through any further dimension.
        points = points > kMaxValues / rmax[i] ? kMaxValues + 1 : points * rmax[i];
    }
    // The count starts at 0, so a call that fails without setting it gives no passes; CGNS indices
    // run from 1 to the count inclusive.
    int ncoords = 0;
    Cgns::NCoords(fn, B, Z, &ncoords);
    for (int c = 1; c <= ncoords; ++c) {
        Cgns::DataType_e dt;
        if (Cgns::CoordInfo(fn, B, Z, c, &dt, &name) != Cgns::CG_OK)
            continue;
        double one = 0;
        // With rmin as both ends this reads a single value, so a zone over the cap still exercises
        // the read before the full range is skipped.
        if (Cgns::CoordRead(fn, B, Z, name, Cgns::RealDouble, rmin, rmin, &one) != Cgns::CG_OK || points > kMaxValues)
            continue;
        std::vector<double> values(static_cast<size_t>(points));
        Cgns::CoordRead(fn, B, Z, name, Cgns::RealDouble, rmin, rmax, values.data());
    }
    int nsols = 0;
    Cgns::NSols(fn, B, Z, &nsols);
    for (int s = 1; s <= nsols; ++s) {
        Cgns::GridLocation_e location;
        Cgns::SolInfo(fn, B, Z, s, &name, &location);
        int nfields = 0;
        Cgns::NFields(fn, B, Z, s, &nfields);
        for (int f = 1; f <= nfields; ++f) {
            Cgns::DataType_e dt;
            if (Cgns::FieldInfo(fn, B, Z, s, f, &dt, &name) != Cgns::CG_OK)
                continue;
            double one = 0;
            if (Cgns::FieldRead(fn, B, Z, s, name, Cgns::RealDouble, rmin, rmin, &one) != Cgns::CG_OK
                || points > kMaxValues)
                continue;
            std::vector<double> values(static_cast<size_t>(points));
            Cgns::FieldRead(fn, B, Z, s, name, Cgns::RealDouble, rmin, rmax, values.data());
        }
        const Cgns::SPathStep steps[] = {{"Zone_t", Z}, {"FlowSolution_t", s}};
        int rind[6];
        // RindRead takes no path and reads at the node Goto selected, so it runs only when Goto
        // succeeded.
        if (Cgns::Goto(fn, B, steps, 2) == Cgns::CG_OK)
            Cgns::RindRead(rind);
    }
    int nsections = 0;
    Cgns::NSections(fn, B, Z, &nsections);
    for (int s = 1; s <= nsections; ++s) {
        int et = 0, nbndry = 0, parent = 0;
        qint64 start = 0, end = 0, dataSize = 0;
        if (Cgns::SectionRead(fn, B, Z, s, &name, &et, &start, &end, &nbndry, &parent) != Cgns::CG_OK
            || Cgns::ElementDataSize(fn, B, Z, s, &dataSize) != Cgns::CG_OK
            || dataSize > kMaxValues || end - start + 2 > kMaxValues)
            continue;
        std::vector<qint64> elements(static_cast<size_t>(dataSize));
        // One offset per element plus a closing one: elements 5 to 8 need 8 - 5 + 2 = 5 entries.
        std::vector<qint64> offsets(static_cast<size_t>(end - start + 2));
        Cgns::PolyElementsRead(fn, B, Z, s, elements.data(), offsets.data());
        Cgns::ElementsRead(fn, B, Z, s, elements.data());
        int npe = 0;
        Cgns::Npe(et, &npe);
    }
    int nbocos = 0;
    Cgns::NBocos(fn, B, Z, &nbocos);
    for (int bc = 1; bc <= nbocos; ++bc) {
        int bocoType = 0, ndataset = 0;
        Cgns::PointSetType_e ptset;
        qint64 npnts = 0;
        Cgns::GridLocation_e location;
        Cgns::BocoGridLocationRead(fn, B, Z, bc, &location);
        if (Cgns::BocoInfo(fn, B, Z, bc, &name, &bocoType, &ptset, &npnts, &ndataset) != Cgns::CG_OK
            || npnts * indexDim > kMaxValues)
            continue;
        // Each point holds one index per dimension, so 10 points in a three-dimensional zone take
        // 30 values.
        std::vector<qint64> points(static_cast<size_t>(npnts * indexDim));
        Cgns::BocoRead(fn, B, Z, bc, points.data());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTemporaryFile file;
    if (!file.open())
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    // The layer opens the file by name, so buffered bytes must reach the disk first.
    file.flush();
    int fn = 0;
    if (Cgns::Open(file.fileName(), &fn) != Cgns::CG_OK) {
        Cgns::GetError();
        FuzzFiles::AbortIfHdf5ObjectOpen();
        return 0;
    }
    float version = 0;
    Cgns::Version(fn, &version);
    int nbases = 0;
    Cgns::NBases(fn, &nbases);
    for (int B = 1; B <= nbases; ++B) {
        int cellDim = 0, physDim = 0, nzones = 0;
        Cgns::BaseRead(fn, B, nullptr, &cellDim, &physDim);
        Cgns::NZones(fn, B, &nzones);
        for (int Z = 1; Z <= nzones; ++Z)
            WalkZone(fn, B, Z);
    }
    // Closing comes before the check for open HDF5 objects, which would otherwise count those of
    // this file.
    Cgns::Close(fn);
    FuzzFiles::AbortIfHdf5ObjectOpen();
    return 0;
}
