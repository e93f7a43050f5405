#pragma once
// The CGNS access layer: reading CGNS files stored in HDF5 through a small
// call set modelled on the mid-level library (1-based indices, a return
// code per call, the text of the last error from GetError). Every call
// takes GetCgnsMutex itself; callers that chain calls on one open file hold
// it across the chain.
//
// Conventions beyond the library's:
// - sizes, ranges and element numbers are 64-bit;
// - ranges of CoordRead/FieldRead index the stored array from 1, rind planes
//   included (the core starts at 1 + lower rind);
// - connectivity is returned in the 4.x form whatever the file's layout:
//   MIXED streams hold (type, nodes...) per element, NGON_n/NFACE_n hold the
//   nodes only, and the start offsets are available for every polytopal
//   section, computed when the file stores none.

#include "grid/cgns/cgnstypes.h"

#include <QString>
#include <QtGlobal>

namespace Cgns {

// Opens an HDF5-stored CGNS file for reading. Files of the ADF back end,
// non-HDF5 files and HDF5 files without CGNS structure are refused.
int Open(const QString &fileName, int *fileIndex);
// How many times Open was called in this process (successful or not).
qint64 OpenCount();
int Close(int fileIndex);
// The library version the file was written with (its CGNSLibraryVersion).
int Version(int fileIndex, float *version);
// The text of the last failing call; "no CGNS error reported" after none.
QString GetError();

int NBases(int fileIndex, int *nbases);
int BaseRead(int fileIndex, int B, QString *name, int *cellDim, int *physDim);

// Zones are numbered in the order of their names (byte-wise comparison).
int NZones(int fileIndex, int B, int *nzones);
int ZoneType(int fileIndex, int B, int Z, ZoneType_e *type);
// size holds 3 x index dimension values: vertex sizes, cell sizes, boundary
// vertex sizes (structured 3-D: 9 values; unstructured: 3).
int ZoneRead(int fileIndex, int B, int Z, QString *name, qint64 size[9]);
int IndexDim(int fileIndex, int B, int Z, int *indexDim);

int NCoords(int fileIndex, int B, int Z, int *ncoords);
int CoordInfo(int fileIndex, int B, int Z, int C, DataType_e *type, QString *name);
// Reads the range rmin..rmax (index dimension values each) of a coordinate
// array, converted to memType (RealDouble, RealSingle, Integer, LongInteger).
int CoordRead(int fileIndex, int B, int Z, const QString &name, DataType_e memType,
              const qint64 *rmin, const qint64 *rmax, void *data);

int NSols(int fileIndex, int B, int Z, int *nsols);
int SolInfo(int fileIndex, int B, int Z, int S, QString *name, GridLocation_e *location);
int NFields(int fileIndex, int B, int Z, int S, int *nfields);
int FieldInfo(int fileIndex, int B, int Z, int S, int F, DataType_e *type, QString *name);
int FieldRead(int fileIndex, int B, int Z, int S, const QString &name, DataType_e memType,
              const qint64 *rmin, const qint64 *rmax, void *data);

int NSections(int fileIndex, int B, int Z, int *nsections);
int SectionRead(int fileIndex, int B, int Z, int S, QString *name, int *type,
                qint64 *start, qint64 *end, int *nbndry, int *parentFlag);
// Number of connectivity values PolyElementsRead/ElementsRead deliver.
int ElementDataSize(int fileIndex, int B, int Z, int S, qint64 *size);
// Fixed-size element types only: (end - start + 1) x nodes per element.
int ElementsRead(int fileIndex, int B, int Z, int S, qint64 *elements);
// Any section; offsets (end - start + 2 values) may be null.
int PolyElementsRead(int fileIndex, int B, int Z, int S, qint64 *elements, qint64 *offsets);
// True when the section stores its element start offsets (4.x layout).
int SectionHasStartOffsets(int fileIndex, int B, int Z, int S, bool *stored);
// The section's element type; for a MIXED section the type of its first
// element (MIXED itself when it holds none), read without the rest.
int FirstElementType(int fileIndex, int B, int Z, int S, int *type);
// Nodes per element of a type; 0 for MIXED, NGON_n and NFACE_n.
int Npe(int type, int *npe);

int NBocos(int fileIndex, int B, int Z, int *nbocos);
// ElementRange and ElementList point sets are reported as PointRange and
// PointList located at FaceCenter.
int BocoInfo(int fileIndex, int B, int Z, int BC, QString *name, int *bocoType,
             PointSetType_e *ptsetType, qint64 *npnts, int *ndataset);
int BocoGridLocationRead(int fileIndex, int B, int Z, int BC, GridLocation_e *location);
// npnts x index dimension values.
int BocoRead(int fileIndex, int B, int Z, int BC, qint64 *points);

// Families (Family_t children of a base, in stored order) and their family
// boundary conditions (FamilyBC_t children; the type is the stored name).
int NFamilies(int fileIndex, int B, int *nfamilies);
int FamilyRead(int fileIndex, int B, int F, QString *name, int *nboco, int *ngeos);
int FamBCRead(int fileIndex, int B, int F, int BC, QString *name, int *bocoType);

// The standard names of a BC type and of a point-set type; "<invalid>" for
// a number outside the list.
QString BCTypeName(int type);
QString PointSetTypeName(int type);

// Navigation: from base B down a path of (label, index) steps; index > 0
// picks the index-th child with that label, index 0 the child of that name.
// Sets the current position that RindRead reads at.
struct SPathStep
{
    QString labelOrName;
    int index;
};
int Goto(int fileIndex, int B, const SPathStep *steps, int nsteps);
// Rind planes at the current position: 2 x index dimension values, the rest
// of the six set to 0; all 0 where no Rind node is stored.
int RindRead(int rind[6]);
// The family name (FamilyName_t) at the current position; CG_NODE_NOT_FOUND
// when it holds none.
int FamNameRead(QString *name);

// Data arrays (DataArray_t children) at the current position, numbered in
// stored order.
int NArrays(int *narrays);
// dims receives ndims values; arrays of more than 12 dimensions, and
// arrays whose stored bytes cannot hold their declared size, are refused.
int ArrayInfo(int A, QString *name, DataType_e *type, int *ndims, qint64 dims[12]);
// The whole array converted to doubles (numeric types only).
int ArrayReadAsDouble(int A, double *data);
// The units stored at the current position (its DimensionalUnits_t);
// CG_NODE_NOT_FOUND when it holds none.
int UnitsRead(MassUnits_e *mass, LengthUnits_e *length, TimeUnits_e *time,
              TemperatureUnits_e *temperature, AngleUnits_e *angle);

} // namespace Cgns
