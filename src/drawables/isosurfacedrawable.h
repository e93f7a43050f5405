#pragma once
// CISOSurface: the drawable of the surface on which one variable takes one
// value over the subject items of its owner. It turns the owner's extracted
// triangles into positions, normals, values, threshold triples, arrows or
// contour lines, and draws one family of them at a time.

#include "drawables/surfacelikedrawable.h"

#include <functional>
#include <memory>

class CSurfaceRawModel;
class CSurfaceShaderProgram;
class IDrawableSubjects;

class CISOSurface : public CSurfaceLikeDrawable
{
public:
    // Which arrays the drawable draws: one family at a time, in this order
    // of precedence, since the families share the arrays.
    enum Family_e
    {
        Family_None,
        Family_Surface,
        Family_Vector,
        Family_Contour
    };
    // Where each subject's vertices lie among all ISO vertices, as a stage
    // walks them.
    struct SStageLayout;

    CISOSurface(qint64 simulationId, qint64 viewerId, qint64 itemId);
    ~CISOSurface() override;

    // The owner's subjects and their extraction (not owned); null while
    // there is none.
    void SetSubjects(IDrawableSubjects *subjects) { m_subjects = subjects; }
    IDrawableSubjects *GetSubjects() const { return m_subjects; }
    // The variable the surface is cut on (-1 none); its location is where
    // the hole mask is looked up. Both setters make every stage due.
    virtual void SetIsoVariableId(qint64 variableId);
    virtual qint64 GetIsoVariableId() const { return m_isoVariableId; }
    virtual void SetIsoValue(double value);
    virtual double GetIsoValue() const { return m_isoValue; }

    // Display state: the base's, then the ISO variable (by description in
    // the record, by name in JSON) and value.
    QByteArray SaveState() const override;
    bool LoadState(const QByteArray &state, double version) override;
    QJsonObject ToJson(QJsonObject &object) const override;
    bool FromJson(const QJsonObject &object, double version) override;

    bool IsPrepareForced() const override;
    bool IsDirty() const override;
    void Prepare() override;
    // Uploads the due stages of the active family (or rebuilds its lists)
    // and draws it; a later pass draws nothing.
    void Draw(bool laterPass) override;
    void ExtendProjectedBounds(DVector3D &min, DVector3D &max, const QMatrix4x4 &view) const override;
    // The point, the colouring variable's name and its value at a picked
    // ISO vertex; ijk and the text are left alone.
    void GetLegendText(const CGLItem *item, DVector3D &point, IVector3D &ijk, QString &variableName, double &value,
                       QString &valueText) override;

    Family_e GetActiveFamily() const;
    // The family the arrays were last built for.
    Family_e GetArraysFamily() const { return m_arraysFamily; }
    qint64 GetVerticesPerNode() const { return m_verticesPerNode; }

    // Uniforms of the program; thresholds and holes asked on every subject
    // item.
    void ApplyUniforms();

    // Display lists. The contour lines take the line width current when
    // the list is replayed; each arrow carries its own normal.
    void BuildNodeList();
    void BuildWireframeList();
    void BuildShadedList();
    void BuildContourList();
    void BuildVectorList();

protected:
    // The stages, run from Prepare only; they fill the arrays, and Draw
    // marks them up to date once uploaded. copies is the number of entries
    // per ISO vertex (5 for arrows on vertex buffers, else 1).
    void BuildGeometry();
    void BuildVectorGeometry();
    void BuildValues(qint64 copies);
    void BuildThresholds(qint64 copies);
    void BuildVectors(qint64 copies);
    void BuildContours();

private:
    // Empties the positions and indices, keeping their capacity.
    void ClearGeometry();
    // Starts a stage that lays the arrays out for family: the item matrix
    // taken, the bounds emptied; returns the item transform.
    STransform BeginArrays(Family_e family);
    // The picking tree emptied, over the bounds mapped by transform.
    SGLPickNode &StartPickTree(const STransform &transform);
    // The layout of the subjects' vertices a stage walks.
    SStageLayout ReadLayout() const;
    bool IsModelMissing(Family_e family) const;
    bool IsFullRefreshDue(double time) const;
    void FileGeometryPicks(const SStageLayout &layout, const QVector<char> &holes, const STransform &transform);
    void DrawBuffers(CSurfaceShaderProgram &program, Family_e family);
    void DrawLists(CSurfaceShaderProgram &program, Family_e family);
    // Sets each picture's uniforms and has draw(slot) draw it, by the
    // display-list slot it has.
    void DrawPictures(CSurfaceShaderProgram &program, Family_e family, const std::function<void(int)> &draw);
    // The model of family, made on first use; null without GL functions.
    CSurfaceRawModel *Model(Family_e family);

    IDrawableSubjects *m_subjects = nullptr;
    qint64 m_isoVariableId = -1;
    double m_isoValue = 0.0;
    Family_e m_arraysFamily = Family_None;
    std::unique_ptr<CSurfaceRawModel> m_surfaceModel;
    std::unique_ptr<CSurfaceRawModel> m_vectorModel;
    std::unique_ptr<CSurfaceRawModel> m_contourModel;
};
