#pragma once
// The point and sum items of a Kelvo simulation: an integrator asks the
// solver to sum forces, mass flow or heat flux over face regions of zones,
// its subjects (kind 7); a vertex is a named point other solver options
// refer to (kind 8).

#include "core/geometry.h"
#include "modules/kelvo/items/kelvoitem.h"

class CZone;

class CIntegrator : public CKelvoItem
{
public:
    CIntegrator();

    // Index into the integrator-type tables: 0 force, 1 mass flow, 2 heat
    // flux.
    qint64 GetIntegratorType() const;
    void SetIntegratorType(qint64 type);
    // Wall treatment of a force: 0 impermeable, 2 by the equation set,
    // anything else no-slip.
    qint64 GetIntegratorSubType() const;
    void SetIntegratorSubType(qint64 subType);

    // Subjects in sub-pack order. Their zone ids stay as stored when the
    // zone is deleted (the writer copes) and move with the item ids when a
    // load offsets them.
    QVector<qint64> GetSubjectIds() const;
    // An id above every subject id the integrator held (1 for the first
    // subject); -1 when none is left.
    qint64 AddSubject();
    // Nothing for an id that is not a subject.
    void RemoveSubject(qint64 subjectId);
    qint64 GetSubjectZoneId(qint64 subjectId) const;
    // 0 imin, 1 imax, 2 jmin, 3 jmax, 4 kmin, 5 kmax.
    qint64 GetSubjectFace(qint64 subjectId) const;
    // Inclusive 1-based range on the whole zone.
    IVector3D GetSubjectIJKMin(qint64 subjectId) const;
    IVector3D GetSubjectIJKMax(qint64 subjectId) const;
    // Null without a simulation or when the id names no zone.
    CZone *GetSubjectZone(qint64 subjectId) const;
    // Nothing when the subject already names the zone (face and range stay
    // too) or without a simulation.
    void SetSubject(qint64 subjectId, qint64 zoneId, qint64 face, const IVector3D &minimum,
                    const IVector3D &maximum);
    // A new zone brings its whole range; the face stays.
    void SetSubjectZone(qint64 subjectId, qint64 zoneId);
    void SetSubjectFace(qint64 subjectId, qint64 face);
    void SetSubjectRange(qint64 subjectId, const IVector3D &minimum, const IVector3D &maximum);

    // The integrator's line and one line per subject region. A subject
    // without its zone is left out with a debug-log line; a subject on a
    // cropped zone is written once per crop its range meets, in the crop's
    // indices. False without a simulation.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
    // Whether the input file gets the integrator's line with no region to
    // sum over under it: the solver knows its quantity, but no subject names
    // a zone and a face.
    bool WritesNoRegion() const;
    bool OffsetItemIds(qint64 delta) override;

private:
    void WriteSubjectLines(QTextStream &stream, qint64 subjectId) const;
};

class CVertex : public CKelvoItem
{
public:
    CVertex();

    // "1D.XYZ", (0, 0, 0) when not stored. The selectables follow on
    // RefreshSelectables.
    DVector3D GetXYZ() const;
    void SetXYZ(const DVector3D &xyz);

    // One vertex selectable per viewer (-1: every viewer showing the
    // simulation), placed at the point and hung under the parent's.
    void CreateSelectables(qint64 viewerId) override;
    // Moves every selectable of the vertex to the stored point.
    void RefreshSelectables();

    // "-vertex"; nothing when the vertex is excluded. Never fails.
    bool WriteInputSection(QTextStream &stream, const QVector<qint64> &excludedIds) override;
};
