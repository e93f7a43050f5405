#pragma once
// Return codes and enumerations of the CGNS access layer (the standard's
// numeric values, so codes read from files and written by others agree).

#include <QtGlobal>

namespace Cgns {

enum ReturnCode_e {
    CG_OK = 0,
    CG_ERROR = 1,
    CG_NODE_NOT_FOUND = 2,
    CG_INCORRECT_PATH = 3
};

enum DataType_e {
    DataTypeNull = 0,
    DataTypeUserDefined = 1,
    Integer = 2,
    RealSingle = 3,
    RealDouble = 4,
    Character = 5,
    LongInteger = 6
};

enum ZoneType_e {
    ZoneTypeNull = 0,
    ZoneTypeUserDefined = 1,
    Structured = 2,
    Unstructured = 3
};

enum GridLocation_e {
    GridLocationNull = 0,
    GridLocationUserDefined = 1,
    Vertex = 2,
    CellCenter = 3,
    FaceCenter = 4,
    IFaceCenter = 5,
    JFaceCenter = 6,
    KFaceCenter = 7,
    EdgeCenter = 8
};

enum PointSetType_e {
    PointSetTypeNull = 0,
    PointSetTypeUserDefined = 1,
    PointList = 2,
    PointListDonor = 3,
    PointRange = 4,
    PointRangeDonor = 5,
    ElementRange = 6,
    ElementList = 7,
    CellListDonor = 8
};

// Element types; the values between are the higher-order kinds.
enum ElementType_e {
    ElementTypeNull = 0,
    ElementTypeUserDefined = 1,
    NODE = 2,
    BAR_2 = 3,
    TRI_3 = 5,
    QUAD_4 = 7,
    TETRA_4 = 10,
    PYRA_5 = 12,
    PENTA_6 = 14,
    HEXA_8 = 17,
    MIXED = 20,
    NGON_n = 22,
    NFACE_n = 23,
    HEXA_125 = 56
};

// Units, by their standard number.
enum MassUnits_e { MassUnitsNull = 0, MassUnitsUserDefined = 1, Kilogram = 2, Gram = 3, Slug = 4, PoundMass = 5 };
enum LengthUnits_e {
    LengthUnitsNull = 0, LengthUnitsUserDefined = 1, Meter = 2, Centimeter = 3, Millimeter = 4, Foot = 5, Inch = 6
};
enum TimeUnits_e { TimeUnitsNull = 0, TimeUnitsUserDefined = 1, Second = 2 };
enum TemperatureUnits_e {
    TemperatureUnitsNull = 0, TemperatureUnitsUserDefined = 1, Kelvin = 2, Celsius = 3, Rankine = 4, Fahrenheit = 5
};
enum AngleUnits_e { AngleUnitsNull = 0, AngleUnitsUserDefined = 1, Degree = 2, Radian = 3 };

// Boundary condition types by their standard number; the name table in
// cgnslib.cpp maps the stored text to these.
enum BCType_e {
    BCTypeNull = 0,
    BCTypeUserDefined = 1,
    BCFarfield = 7,
    BCSymmetryPlane = 16,
    BCWall = 20,
    BCWallInviscid = 21,
    BCWallViscous = 22,
    FamilySpecified = 25
};

} // namespace Cgns
