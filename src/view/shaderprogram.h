#pragma once
// The GLSL programs every view draws with: the surface program for faces,
// lines and points, the vector program for arrows and the silhouette program
// for the selection outline. Uniform uploads go through the GL facade.

#include <QColor>
#include <QGenericMatrix>
#include <QMatrix4x4>
#include <QOpenGLShaderProgram>
#include <QString>

#include <array>
#include <limits>
#include <memory>

class CContextGLFunctions;
class IGLFunctions;

// Ids under which the shader manager keeps the programs.
enum ShaderProgramId_e
{
    ShaderProgram_Vector = 1,     // vector arrows
    ShaderProgram_Surface = 2,    // faces, lines and points
    ShaderProgram_Silhouette = 3  // screen-space selection outline
};

// A program built from source files of the resource bundle; it registers
// itself with the shader manager under its id when constructed.
class CShaderProgram : public QOpenGLShaderProgram
{
    Q_OBJECT

public:
    // Empty paths mean the stage is absent.
    CShaderProgram(int id, const QString &vertexPath, const QString &geometryPath, const QString &fragmentPath,
                   QObject *parent = nullptr);
    ~CShaderProgram() override;

    CShaderProgram(const CShaderProgram &) = delete;
    CShaderProgram &operator=(const CShaderProgram &) = delete;

    int GetId() const { return m_id; }

    // Compiles the stages from their files (vertex, geometry, fragment),
    // binds the attribute locations and links; on success resolves the
    // uniform locations. False at the first stage that fails or when the
    // link fails (the driver's message stays in log()). Needs a current
    // context.
    bool Build();

    virtual void BindAttributeLocations() {}
    virtual void ResolveUniformLocations() {}

    // Where the program's own GL calls go (not owned). Without one set, the
    // functions of the context current at Build serve it and the contexts
    // that share with it.
    void SetGLFunctions(IGLFunctions *functions) { m_gl = functions; }
    IGLFunctions *GLFunctions() const { return m_gl; }

    // Makes the program the current one.
    void Use();
    // Makes the program current when it is linked; false, with nothing
    // changed, when it is not.
    virtual bool Bind();

    // The "a_value" last set as a current attribute while compiling display
    // lists: true, with the cache updated, when value must be sent (it
    // differs, or either side is NaN).
    bool TakeCurrentValue(float value);
    // Forgets that value, so the next one is sent whatever it is.
    void ForgetCurrentValue() { m_currentValue = std::numeric_limits<float>::quiet_NaN(); }
    // That value; NaN while unknown.
    float GetCurrentValue() const { return m_currentValue; }

protected:
    // Binds the program, then reads the location of each name in order; -1
    // where the linker left a uniform out.
    template <std::size_t N>
    void ReadLocations(const std::array<const char *, N> &names, std::array<GLint, N> &locations);

private:
    int m_id;
    QString m_vertexPath;
    QString m_geometryPath;
    QString m_fragmentPath;
    IGLFunctions *m_gl = nullptr;
    std::unique_ptr<CContextGLFunctions> m_ownFunctions;
    float m_currentValue = std::numeric_limits<float>::quiet_NaN();
};

// The uniforms of the surface and vector programs, in location order.
enum SurfaceUniform_e
{
    // Set for the whole program.
    SurfaceUniform_NanColor,
    SurfaceUniform_HighlightColor,
    SurfaceUniform_SelectColor,
    SurfaceUniform_OutlineColor,
    SurfaceUniform_PreviewColor,
    SurfaceUniform_HighlightOutlineOnly,
    SurfaceUniform_UseOutlineColor,
    SurfaceUniform_MaskMode,
    SurfaceUniform_MaskColor,
    SurfaceUniform_OutlineSelectMode,
    SurfaceUniform_ViewMatrix,
    SurfaceUniform_ProjectionMatrix,
    SurfaceUniform_NormalMatrix,
    // Set per model.
    SurfaceUniform_ModelMatrix,
    SurfaceUniform_ConstColor,
    SurfaceUniform_AlphaValue,
    SurfaceUniform_EnableLight,
    SurfaceUniform_ColorMap,
    SurfaceUniform_ThresholdMatrix,
    SurfaceUniform_Selected,
    SurfaceUniform_Highlighted,
    SurfaceUniform_IsPreview,
    SurfaceUniform_VecPlane,
    SurfaceUniform_VecHeadScale,
    SurfaceUniform_VecBodyScale,
    SurfaceUniform_VecSkip,
    SurfaceUniform_Count
};

// The surface program, with a cache of every uniform set per draw: a value
// equal to the last one sent is not sent again.
class CSurfaceShaderProgram : public CShaderProgram
{
    Q_OBJECT

public:
    explicit CSurfaceShaderProgram(QObject *parent = nullptr);

    void BindAttributeLocations() override;
    void ResolveUniformLocations() override;

    // Forgets every location and cached value; the next value of each
    // uniform is sent whatever it is.
    void ResetUniformCache();
    GLint GetLocation(SurfaceUniform_e uniform) const { return m_locations[uniform]; }

    // Program-wide colours and switches, sent every time.
    void SetNanColor(const QColor &color) { UploadColor(SurfaceUniform_NanColor, color); }
    void SetHighlightColor(const QColor &color) { UploadColor(SurfaceUniform_HighlightColor, color); }
    void SetSelectColor(const QColor &color) { UploadColor(SurfaceUniform_SelectColor, color); }
    void SetOutlineColor(const QColor &color) { UploadColor(SurfaceUniform_OutlineColor, color); }
    void SetPreviewColor(const QColor &color) { UploadColor(SurfaceUniform_PreviewColor, color); }
    void SetMaskColor(const QColor &color) { UploadColor(SurfaceUniform_MaskColor, color); }
    void SetUseOutlineColor(bool use);

    // Per-draw values, sent only when they differ from the cached ones.
    // Also held as the view matrix drawables combine with their model.
    void SetViewMatrix(const QMatrix4x4 &matrix);
    const QMatrix4x4 &GetViewMatrix() const { return m_viewMatrix; }
    void SetProjectionMatrix(const QMatrix4x4 &matrix);
    // keep: also becomes the kept normal matrix that drawables without a
    // model transform fall back to (the view's call keeps, a drawable's
    // own does not).
    void SetNormalMatrix(const QMatrix3x3 &matrix, bool keep = true);
    const QMatrix3x3 &GetNormalMatrix() const { return m_normalMatrix; }
    void SetModelMatrix(const QMatrix4x4 &matrix);
    // The model and projection matrices last sent (a marker value before).
    const QMatrix4x4 &GetModelMatrix() const { return m_cache.model; }
    const QMatrix4x4 &GetProjectionMatrix() const { return m_cache.projection; }
    // Column k: enabled flag, minimum, maximum of threshold component k.
    void SetThresholdMatrix(const QMatrix3x3 &matrix);
    void SetConstColor(const QColor &color);
    void SetAlphaValue(float alpha);
    // 0 unlit, 1 surfaces, 2 seed spheres.
    void SetEnableLight(float mode);
    void SetColorMap(bool use, double minimum, double maximum);
    void SetSelected(bool selected);
    void SetHighlighted(bool highlighted);
    void SetIsPreview(bool preview);
    // 0 none, 1 XY, 2 XZ, 3 YZ, 4 the surface's own plane.
    void SetVecPlane(float plane);
    void SetVecHeadScale(float scale);
    void SetVecBodyScale(float scale);
    void SetVecSkip(float skip);
    void SetHighlightOutlineOnly(bool outlineOnly);
    void SetMaskMode(bool mask);
    void SetOutlineSelectMode(bool outlineSelect);

protected:
    CSurfaceShaderProgram(int id, const QString &vertexPath, const QString &fragmentPath, QObject *parent);

private:
    struct SUniformCache
    {
        QMatrix4x4 view;
        QMatrix4x4 projection;
        QMatrix4x4 model;
        QMatrix3x3 normal;
        QMatrix3x3 threshold;
        QColor constColor;
        float alpha = 0.0f;
        float enableLight = 0.0f;
        std::array<float, 3> colorMap{};
        float selected = 0.0f;
        float highlighted = 0.0f;
        float isPreview = 0.0f;
        float vecPlane = 0.0f;
        float vecHeadScale = 0.0f;
        float vecBodyScale = 0.0f;
        float vecSkip = 0.0f;
        float highlightOutlineOnly = 0.0f;
        float maskMode = 0.0f;
        float outlineSelectMode = 0.0f;
    };

    void UploadColor(SurfaceUniform_e uniform, const QColor &color);
    void SetCachedFloat(SurfaceUniform_e uniform, float &cached, float value);
    void SetCachedMatrix(SurfaceUniform_e uniform, QMatrix4x4 &cached, const QMatrix4x4 &value);
    void SetCachedMatrix(SurfaceUniform_e uniform, QMatrix3x3 &cached, const QMatrix3x3 &value);

    std::array<GLint, SurfaceUniform_Count> m_locations{};
    SUniformCache m_cache;
    QMatrix4x4 m_viewMatrix;
    QMatrix3x3 m_normalMatrix;
};

// The vector program: the surface program's uniforms, cache and attributes
// with the arrow shaders.
class CVectorShaderProgram : public CSurfaceShaderProgram
{
    Q_OBJECT

public:
    explicit CVectorShaderProgram(QObject *parent = nullptr);
};

enum SilhouetteUniform_e
{
    SilhouetteUniform_MaskTexture,
    SilhouetteUniform_TexelSize,
    SilhouetteUniform_Thickness,
    SilhouetteUniform_HighlightColor,
    SilhouetteUniform_SelectColor,
    SilhouetteUniform_Count
};

// The silhouette program: draws the outline around the covered pixels of a
// mask texture (red selected, green highlighted). No cache.
class CSilhouetteShaderProgram : public CShaderProgram
{
    Q_OBJECT

public:
    explicit CSilhouetteShaderProgram(QObject *parent = nullptr);

    void BindAttributeLocations() override;
    void ResolveUniformLocations() override;
    GLint GetLocation(SilhouetteUniform_e uniform) const { return m_locations[uniform]; }

    void SetMaskTexture(int unit);
    // One pixel of the mask in texture coordinates.
    void SetTexelSize(float width, float height);
    // Outline radius in pixels; the search never reaches beyond 6.
    void SetThickness(float pixels);
    void SetHighlightColor(const QColor &color);
    void SetSelectColor(const QColor &color);

private:
    std::array<GLint, SilhouetteUniform_Count> m_locations;
};
