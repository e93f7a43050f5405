/*
 * Puts a flat, single-coloured rectangle on the screen so that tests can check real pixels. The
 * constructor fixes the geometry, colour and bounds and makes no GL calls. The first Draw creates
 * the model and uploads its vertices, and later draws reuse them, so a GL context must be current
 * whenever Draw runs.
 */
#pragma once
// A drawable that draws a real square through a raw model and the surface
// program, for the GL tests.

#include "viewdoubles.h"

#include "view/rawmodel.h"
#include "view/shadermanager.h"
#include "view/shaderprogram.h"

#include <QColor>
#include <QRectF>

#include <memory>

// A square from (x0, y0) to (x1, y1) at depth z, drawn in one constant
// colour through a raw model and the surface program, whatever its display
// type.
class CSquareDrawable : public CLoggedDrawable
{
public:
    CSquareDrawable(const QString &name, qint64 viewerId, qint64 simulationId, QVector<SDrawRecord> *log, QRectF square, float z,
                    QColor color)
        : CLoggedDrawable(name, viewerId, simulationId, log, nullptr), m_square(square), m_z(z), m_fill(color)
    {
        SetBounds(DVector3D(square.left(), square.top(), z), DVector3D(square.right(), square.bottom(), z));
    }

    void Draw(bool overlay) override
    {
        // The base class runs first, so it sees the call before the GL work starts.
        CLoggedDrawable::Draw(overlay);
        auto *program =
            qobject_cast<CSurfaceShaderProgram *>(CShaderManager::Instance()->GetProgram(ShaderProgram_Surface));
        // Created here rather than in the constructor, so a test can build the drawable before it
        // has a context.
        if (!m_model) {
            m_model = std::make_unique<CSurfaceRawModel>();
            Upload();
        }
        // A QMatrix3x3 starts as the identity, so it has to be cleared to hold zeros.
        QMatrix3x3 noThreshold;
        noThreshold.fill(0.0f);
        // Uniforms keep their values in a program between draws, and this one comes from the
        // shared manager, so each draw sets them again.
        program->SetModelMatrix(QMatrix4x4());
        program->SetThresholdMatrix(noThreshold);
        program->SetColorMap(false, 0.0, 1.0);
        program->SetSelected(false);
        program->SetHighlighted(false);
        program->SetIsPreview(false);
        program->SetEnableLight(0.0f);
        program->SetConstColor(m_fill);
        program->SetAlphaValue(float(m_alpha));
        m_model->Bind();
        m_model->DrawTriangles();
        m_model->Release();
    }

private:
    void Upload()
    {
        const float x0 = float(m_square.left());
        const float x1 = float(m_square.right());
        const float y0 = float(m_square.top());
        const float y1 = float(m_square.bottom());
        // QRectF's top is its smaller y, so corners run counter-clockwise from (x0, y0) with y up.
        const QVector<float> positions = {x0, y0, m_z, x1, y0, m_z, x1, y1, m_z, x0, y1, m_z};
        const QVector<float> normals = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
        // Twelve zeros cover three floats for each of four vertices; the one-float attributes read
        // the first four.
        const QVector<float> zeros(12, 0.0f);
        m_model->UploadAttribute(0, 3, 12, 4, positions.constData(), GL_FLOAT, GL_STATIC_DRAW);
        m_model->UploadAttribute(1, 3, 12, 4, normals.constData(), GL_FLOAT, GL_STATIC_DRAW);
        m_model->UploadAttribute(2, 1, 4, 4, zeros.constData(), GL_FLOAT, GL_STATIC_DRAW);
        m_model->UploadAttribute(3, 3, 12, 4, zeros.constData(), GL_FLOAT, GL_STATIC_DRAW);
        m_model->UploadAttribute(4, 1, 4, 4, zeros.constData(), GL_FLOAT, GL_STATIC_DRAW);
        // Both triangles share the diagonal from corner 0 to corner 2 and wind the same way.
        const QVector<quint32> triangles = {0, 1, 2, 0, 2, 3};
        m_model->UploadIndices(triangles, 1);
        m_model->SetIndexCount(1, triangles.size());
    }

    QRectF m_square;
    float m_z;
    QColor m_fill;
    std::unique_ptr<CSurfaceRawModel> m_model;
};

