/*
 * Compiles and links the view's GLSL programs and sends their uniforms through an IGLFunctions
 * facade. Constructing a program only registers it; Build then compiles, binds attribute
 * locations, links and calls the subclass's ResolveUniformLocations, which fills a location table
 * indexed by the uniform enum. Setters look up their location there and do nothing while it is -1
 * or no facade is set. They write to whichever program is current, so Use or Bind has to come
 * first. The surface and vector programs also compare each per-draw value with a cache and skip
 * the call when nothing changed.
 */
#include "view/shaderprogram.h"

#include "view/contextglfunctions.h"
#include "view/shadermanager.h"

#include <utility>

namespace
{
// Marker for "nothing sent yet" in the float and matrix caches.
constexpr float kUnsetFloat = 999999.0f;

// The position in this list is the enum value: entry 10, "u_viewMatrix", is read through
// SurfaceUniform_ViewMatrix. A new uniform goes into the enum and this list at the same place;
// otherwise later setters write to the wrong uniform.
const std::array<const char *, SurfaceUniform_Count> kSurfaceUniformNames = {
    "u_nanColor",         "u_highlightColor", "u_selectColor",    "u_outlineColor",     "u_previewColor",
    "u_highlightOutlineOnly", "u_useOutlineColor", "u_maskMode",  "u_maskColor",        "u_outlineSelectMode",
    "u_viewMatrix",       "u_projectionMatrix", "u_normalMatrix", "u_modelMatrix",      "u_constColor",
    "u_alphaValue",       "u_enableLight",    "u_colorMap",       "u_thresholdMatrix",  "u_selected",
    "u_highlighted",      "u_isPreview",      "u_vecPlane",       "u_vecHeadScale",     "u_vecBodyScale",
    "u_vecSkip"};

// Same pairing by position, with SilhouetteUniform_e.
const std::array<const char *, SilhouetteUniform_Count> kSilhouetteUniformNames = {
    "u_maskTexture", "u_texelSize", "u_thickness", "u_highlightColor", "u_selectColor"};

// Switches are sent as float uniforms, which lets them share SetCachedFloat and its cache with the
// real numbers.
float FlagValue(bool flag)
{
    return flag ? 1.0f : 0.0f;
}

// Sends the colour as four floats from 0 to 1: QColor(255, 102, 178, 255) goes out as about 1.0,
// 0.4, 0.698, 1.0.
void UploadColorTo(IGLFunctions *gl, GLint location, const QColor &color)
{
    if (gl && location != -1)
        gl->glUniform4f(location, float(color.redF()), float(color.greenF()), float(color.blueF()),
                        float(color.alphaF()));
}
} // namespace

// The manager only stores the pointer here, which matters because the derived part of the object
// is not constructed yet. Nothing is compiled, so no GL context is needed.
CShaderProgram::CShaderProgram(int id, const QString &vertexPath, const QString &geometryPath,
                               const QString &fragmentPath, QObject *parent)
    : QOpenGLShaderProgram(parent), m_id(id), m_vertexPath(vertexPath), m_geometryPath(geometryPath),
      m_fragmentPath(fragmentPath)
{
    CShaderManager::Instance()->Register(id, this);
}

// The manager looks the program up by pointer, so destroying one whose id was already taken leaves
// the registered program in place.
CShaderProgram::~CShaderProgram()
{
    CShaderManager::Instance()->Unregister(this);
}

bool CShaderProgram::Build()
{
    // Falls back to functions of the current context only when SetGLFunctions gave none. If
    // Initialize fails, m_gl stays null: linking may still succeed, but every location stays -1
    // and Bind returns false.
    if (!m_gl) {
        auto functions = std::make_unique<CContextGLFunctions>();
        if (functions->Initialize()) {
            m_ownFunctions = std::move(functions);
            m_gl = m_ownFunctions.get();
        }
    }
    // A build that failed half-way left its compiled stages behind; a second
    // attempt would link them twice.
    removeAllShaders();
    // Points at the path members instead of copying them; an empty path, such as the geometry path
    // of the programs below, is skipped in the loop.
    const std::array<std::pair<QOpenGLShader::ShaderTypeBit, const QString *>, 3> stages = {{
        {QOpenGLShader::Vertex, &m_vertexPath},
        {QOpenGLShader::Geometry, &m_geometryPath},
        {QOpenGLShader::Fragment, &m_fragmentPath},
    }};
    for (const auto &stage : stages)
        if (!stage.second->isEmpty() && !addShaderFromSourceFile(stage.first, *stage.second))
            return false;
    // Has to come before link(): attribute bindings take effect only at the next link.
    BindAttributeLocations();
    // Uniform locations exist only after a successful link, and a relink may move them, so they
    // are read again each time.
    const bool linked = link();
    if (linked)
        ResolveUniformLocations();
    return linked;
}

// Goes through the facade instead of Qt's own bind(), and does not check that the program is
// linked; Bind does.
void CShaderProgram::Use()
{
    if (m_gl)
        m_gl->glUseProgram(programId());
}

bool CShaderProgram::Bind()
{
    if (!isLinked() || !m_gl)
        return false;
    Use();
    return true;
}

// Filling with -1 first means that without GL functions no stale location survives and the setters
// stay silent. The program is left current afterwards.
template <std::size_t N>
void CShaderProgram::ReadLocations(const std::array<const char *, N> &names, std::array<GLint, N> &locations)
{
    locations.fill(-1);
    if (!m_gl)
        return;
    Use();
    for (std::size_t i = 0; i < N; ++i)
        locations[i] = m_gl->glGetUniformLocation(programId(), names[i]);
}

CSurfaceShaderProgram::CSurfaceShaderProgram(QObject *parent)
    : CSurfaceShaderProgram(ShaderProgram_Surface, QStringLiteral(":/shaders/surfaceVertexShader.glsl"),
                            QStringLiteral(":/shaders/surfaceFragmentShader.glsl"), parent)
{
}

// Shared with the vector program, which passes its own id and shader files. The reset matters
// because the location table starts as zeros, and 0 is a valid location; -1 keeps setters quiet
// until Build.
CSurfaceShaderProgram::CSurfaceShaderProgram(int id, const QString &vertexPath, const QString &fragmentPath,
                                             QObject *parent)
    : CShaderProgram(id, vertexPath, QString(), fragmentPath, parent)
{
    ResetUniformCache();
}

// Fixed indices let vertex data be set up the same way for the surface and the vector program,
// without asking either for its locations.
void CSurfaceShaderProgram::BindAttributeLocations()
{
    bindAttributeLocation("a_position", 0);
    bindAttributeLocation("a_normal", 1);
    bindAttributeLocation("a_value", 2);
    bindAttributeLocation("a_threshold", 3);
    bindAttributeLocation("a_isOutline", 4);
    bindAttributeLocation("a_vector", 5);
    bindAttributeLocation("a_ij", 6);
}

void CSurfaceShaderProgram::ResolveUniformLocations()
{
    // Linking sets every uniform back to zero: what the cache remembers was
    // sent to the program before.
    ResetUniformCache();
    ReadLocations(kSurfaceUniformNames, m_locations);
}

// Locations drop to -1 as well, so nothing is sent until ResolveUniformLocations has read them
// again.
void CSurfaceShaderProgram::ResetUniformCache()
{
    m_locations.fill(-1);
    // Values no caller sends, so that the first real value always goes out.
    const QMatrix4x4 unsetMatrix(kUnsetFloat, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    QMatrix3x3 unsetMatrix3;
    unsetMatrix3.fill(kUnsetFloat);
    m_cache.view = unsetMatrix;
    m_cache.projection = unsetMatrix;
    m_cache.model = unsetMatrix;
    m_cache.normal = unsetMatrix3;
    m_cache.threshold = unsetMatrix3;
    // An invalid QColor differs from every valid one, so the first valid constant colour goes out.
    m_cache.constColor = QColor();
    for (float *value : {&m_cache.alpha, &m_cache.enableLight, &m_cache.selected, &m_cache.highlighted,
                         &m_cache.isPreview, &m_cache.vecPlane, &m_cache.vecHeadScale, &m_cache.vecBodyScale,
                         &m_cache.vecSkip, &m_cache.highlightOutlineOnly, &m_cache.maskMode,
                         &m_cache.outlineSelectMode})
        *value = kUnsetFloat;
    m_cache.colorMap.fill(kUnsetFloat);
}

void CSurfaceShaderProgram::UploadColor(SurfaceUniform_e uniform, const QColor &color)
{
    UploadColorTo(GLFunctions(), m_locations[uniform], color);
}

// Not cached: each call reaches GL.
void CSurfaceShaderProgram::SetUseOutlineColor(bool use)
{
    const GLint location = m_locations[SurfaceUniform_UseOutlineColor];
    if (GLFunctions() && location != -1)
        GLFunctions()->glUniform1f(location, FlagValue(use));
}

// The cache is updated only after a real upload, so a value set before Build is not mistaken for
// one already sent. Alpha 0.5 set twice after a link goes out once: it differs from the marker
// first, then equals the cache. The program must be current, or the cache records a value that
// another program received.
void CSurfaceShaderProgram::SetCachedFloat(SurfaceUniform_e uniform, float &cached, float value)
{
    const GLint location = m_locations[uniform];
    if (!GLFunctions() || location == -1 || value == cached)
        return;
    GLFunctions()->glUniform1f(location, value);
    cached = value;
}

void CSurfaceShaderProgram::SetCachedMatrix(SurfaceUniform_e uniform, QMatrix4x4 &cached, const QMatrix4x4 &value)
{
    const GLint location = m_locations[uniform];
    if (!GLFunctions() || location == -1 || value == cached)
        return;
    // GL_FALSE because Qt's matrices already store their elements column by column, as GL expects.
    GLFunctions()->glUniformMatrix4fv(location, 1, GL_FALSE, value.constData());
    cached = value;
}

void CSurfaceShaderProgram::SetCachedMatrix(SurfaceUniform_e uniform, QMatrix3x3 &cached, const QMatrix3x3 &value)
{
    const GLint location = m_locations[uniform];
    if (!GLFunctions() || location == -1 || value == cached)
        return;
    GLFunctions()->glUniformMatrix3fv(location, 1, GL_FALSE, value.constData());
    cached = value;
}

// The copy is kept even when the upload is skipped, so GetViewMatrix also works before the program
// is built.
void CSurfaceShaderProgram::SetViewMatrix(const QMatrix4x4 &matrix)
{
    m_viewMatrix = matrix;
    SetCachedMatrix(SurfaceUniform_ViewMatrix, m_cache.view, matrix);
}

void CSurfaceShaderProgram::SetProjectionMatrix(const QMatrix4x4 &matrix)
{
    SetCachedMatrix(SurfaceUniform_ProjectionMatrix, m_cache.projection, matrix);
}

// With keep false only the uniform and its cache change. Going back to the kept matrix afterwards
// therefore differs from the cache and is sent again.
void CSurfaceShaderProgram::SetNormalMatrix(const QMatrix3x3 &matrix, bool keep)
{
    if (keep)
        m_normalMatrix = matrix;
    SetCachedMatrix(SurfaceUniform_NormalMatrix, m_cache.normal, matrix);
}

void CSurfaceShaderProgram::SetModelMatrix(const QMatrix4x4 &matrix)
{
    SetCachedMatrix(SurfaceUniform_ModelMatrix, m_cache.model, matrix);
}

void CSurfaceShaderProgram::SetThresholdMatrix(const QMatrix3x3 &matrix)
{
    SetCachedMatrix(SurfaceUniform_ThresholdMatrix, m_cache.threshold, matrix);
}

// QColor equality also compares the colour spec, so the same shade given once as RGB and once as
// HSV is sent twice.
void CSurfaceShaderProgram::SetConstColor(const QColor &color)
{
    const GLint location = m_locations[SurfaceUniform_ConstColor];
    if (!GLFunctions() || location == -1 || color == m_cache.constColor)
        return;
    UploadColorTo(GLFunctions(), location, color);
    m_cache.constColor = color;
}

void CSurfaceShaderProgram::SetAlphaValue(float alpha)
{
    SetCachedFloat(SurfaceUniform_AlphaValue, m_cache.alpha, alpha);
}

void CSurfaceShaderProgram::SetEnableLight(float mode)
{
    SetCachedFloat(SurfaceUniform_EnableLight, m_cache.enableLight, mode);
}

void CSurfaceShaderProgram::SetColorMap(bool use, double minimum, double maximum)
{
    // Switch and range travel as one vec3 and are compared together: (true, 0, 10) becomes {1, 0,
    // 10}, and changing one part resends all three. Comparing after the narrowing to float ignores
    // differences the shader could not see.
    const std::array<float, 3> value = {FlagValue(use), float(minimum), float(maximum)};
    const GLint location = m_locations[SurfaceUniform_ColorMap];
    if (!GLFunctions() || location == -1 || value == m_cache.colorMap)
        return;
    GLFunctions()->glUniform3f(location, value[0], value[1], value[2]);
    m_cache.colorMap = value;
}

void CSurfaceShaderProgram::SetSelected(bool selected)
{
    SetCachedFloat(SurfaceUniform_Selected, m_cache.selected, FlagValue(selected));
}

void CSurfaceShaderProgram::SetHighlighted(bool highlighted)
{
    SetCachedFloat(SurfaceUniform_Highlighted, m_cache.highlighted, FlagValue(highlighted));
}

void CSurfaceShaderProgram::SetIsPreview(bool preview)
{
    SetCachedFloat(SurfaceUniform_IsPreview, m_cache.isPreview, FlagValue(preview));
}

void CSurfaceShaderProgram::SetVecPlane(float plane)
{
    SetCachedFloat(SurfaceUniform_VecPlane, m_cache.vecPlane, plane);
}

void CSurfaceShaderProgram::SetVecHeadScale(float scale)
{
    SetCachedFloat(SurfaceUniform_VecHeadScale, m_cache.vecHeadScale, scale);
}

void CSurfaceShaderProgram::SetVecBodyScale(float scale)
{
    SetCachedFloat(SurfaceUniform_VecBodyScale, m_cache.vecBodyScale, scale);
}

void CSurfaceShaderProgram::SetVecSkip(float skip)
{
    SetCachedFloat(SurfaceUniform_VecSkip, m_cache.vecSkip, skip);
}

void CSurfaceShaderProgram::SetHighlightOutlineOnly(bool outlineOnly)
{
    SetCachedFloat(SurfaceUniform_HighlightOutlineOnly, m_cache.highlightOutlineOnly, FlagValue(outlineOnly));
}

// Like any uniform, this stays set in the program until it is changed, so a mask pass has to
// switch it off again before normal drawing.
void CSurfaceShaderProgram::SetMaskMode(bool mask)
{
    SetCachedFloat(SurfaceUniform_MaskMode, m_cache.maskMode, FlagValue(mask));
}

void CSurfaceShaderProgram::SetOutlineSelectMode(bool outlineSelect)
{
    SetCachedFloat(SurfaceUniform_OutlineSelectMode, m_cache.outlineSelectMode, FlagValue(outlineSelect));
}

// Locations and cache belong to each object, so a matrix sent to the surface program still has to
// be sent here.
CVectorShaderProgram::CVectorShaderProgram(QObject *parent)
    : CSurfaceShaderProgram(ShaderProgram_Vector, QStringLiteral(":/shaders/vectorVertex120Shader.glsl"),
                            QStringLiteral(":/shaders/vectorFragment120Shader.glsl"), parent)
{
}

CSilhouetteShaderProgram::CSilhouetteShaderProgram(QObject *parent)
    : CShaderProgram(ShaderProgram_Silhouette, QStringLiteral(":/shaders/silhouetteVertexShader.glsl"), QString(),
                     QStringLiteral(":/shaders/silhouetteFragmentShader.glsl"), parent)
{
    // The member has no initialiser, so without this the setters would read indeterminate
    // locations before Build.
    m_locations.fill(-1);
}

void CSilhouetteShaderProgram::BindAttributeLocations()
{
    bindAttributeLocation("a_position", 0);
    bindAttributeLocation("a_texCoord", 1);
}

void CSilhouetteShaderProgram::ResolveUniformLocations()
{
    ReadLocations(kSilhouetteUniformNames, m_locations);
}

// Takes the unit's index, not the GL enum: 0 stands for GL_TEXTURE0. Samplers need glUniform1i; a
// float call would be a GL error.
void CSilhouetteShaderProgram::SetMaskTexture(int unit)
{
    const GLint location = m_locations[SilhouetteUniform_MaskTexture];
    if (GLFunctions() && location != -1)
        GLFunctions()->glUniform1i(location, unit);
}

void CSilhouetteShaderProgram::SetTexelSize(float width, float height)
{
    const GLint location = m_locations[SilhouetteUniform_TexelSize];
    if (GLFunctions() && location != -1)
        GLFunctions()->glUniform2f(location, width, height);
}

void CSilhouetteShaderProgram::SetThickness(float pixels)
{
    const GLint location = m_locations[SilhouetteUniform_Thickness];
    if (GLFunctions() && location != -1)
        GLFunctions()->glUniform1f(location, pixels);
}

void CSilhouetteShaderProgram::SetHighlightColor(const QColor &color)
{
    UploadColorTo(GLFunctions(), m_locations[SilhouetteUniform_HighlightColor], color);
}

void CSilhouetteShaderProgram::SetSelectColor(const QColor &color)
{
    UploadColorTo(GLFunctions(), m_locations[SilhouetteUniform_SelectColor], color);
}

// Starting from NaN, the values 2, 2, 3 return true, false, true. The cache changes before the
// caller has sent anything, so a caller that gets true must send the value.
bool CShaderProgram::TakeCurrentValue(float value)
{
    // NaN never equals anything, itself included.
    if (value == m_currentValue)
        return false;
    m_currentValue = value;
    return true;
}
