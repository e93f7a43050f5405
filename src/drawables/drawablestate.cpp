// The drawable's display state as a binary record and as a JSON object.

#include "drawables/drawable.h"
#include "drawables/statevariables.h"

#include "core/boundedread.h"
#include "core/colormaps/colormapnames.h"
#include "solution/variables/variablemanager.h"

#include <QDataStream>
#include <QPointF>

#include <algorithm>

namespace
{
const QString AnnotationComment = QStringLiteral("binary data - do not edit manually");
// The colormap dialog's largest count: a count from a file is held to it, so
// that a damaged or hand-edited one cannot make the contour stages run away.
constexpr qint64 MaxContourCount = 512;

IVariable *ListedVariable(qint64 variableId)
{
    if (variableId == -1)
        return nullptr;
    const CVariableManager *manager = CVariableManager::Instance();
    return manager->GetVariableAt(manager->IndexOfVariable(variableId));
}

// Only the predefined maps have colour tables; another index from a file is
// ignored, as an unknown name is.
bool IsColormapIndex(int index)
{
    return index >= 0 && index < GetColormapNames().size();
}

double NumberAt(const QJsonArray &array, int index)
{
    return array.at(index).toDouble(0.0);
}

void ReadBool(const QJsonObject &object, const QString &key, bool &value)
{
    value = object.value(key).toBool(value);
}

void ReadDouble(const QJsonObject &object, const QString &key, double &value)
{
    value = object.value(key).toDouble(value);
}

template <typename Integer> void ReadInteger(const QJsonObject &object, const QString &key, Integer &value)
{
    value = Integer(object.value(key).toInt(int(value)));
}

void WritePoint(QDataStream &out, const DVector3D &point)
{
    out << point.x << point.y << point.z;
}

void ReadPoint(QDataStream &in, DVector3D &point)
{
    in >> point.x >> point.y >> point.z;
}
} // namespace

QByteArray VariableDescription(qint64 variableId)
{
    const IVariable *variable = ListedVariable(variableId);
    return variable ? variable->Serialize() : QByteArray();
}

QString VariableName(qint64 variableId)
{
    const IVariable *variable = ListedVariable(variableId);
    return variable ? variable->GetName() : QString();
}

qint64 VariableIdOfDescription(const QByteArray &description)
{
    return CVariableManager::Instance()->FindVariableId(description);
}

qint64 VariableIdOfName(qint64 simulationId, const QString &name)
{
    if (name.isEmpty())
        return -1;
    const CVariableManager *manager = CVariableManager::Instance();
    for (int location : {0, 1, 2}) {
        const qint64 id = manager->FindVariable(simulationId, name, location);
        if (id != -1)
            return id;
    }
    return -1;
}

QJsonArray ColorToJson(const QColor &color)
{
    return QJsonArray{color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

QColor ColorFromJson(const QJsonArray &array)
{
    if (array.size() < 4)
        return QColor();
    return QColor::fromRgbF(NumberAt(array, 0), NumberAt(array, 1), NumberAt(array, 2), NumberAt(array, 3));
}

QJsonArray PairToJson(const QPair<double, double> &pair)
{
    return QJsonArray{pair.first, pair.second};
}

QPair<double, double> PairFromJson(const QJsonArray &array)
{
    if (array.size() < 2)
        return qMakePair(0.0, 0.0);
    return qMakePair(NumberAt(array, 0), NumberAt(array, 1));
}

QJsonArray VectorToJson(const DVector3D &point)
{
    return QJsonArray{point.x, point.y, point.z};
}

DVector3D VectorFromJson(const QJsonArray &array)
{
    if (array.size() < 3)
        return DVector3D();
    return DVector3D(NumberAt(array, 0), NumberAt(array, 1), NumberAt(array, 2));
}

QByteArray CDrawable::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    const QPair<double, double> range = GetEffectiveColormapRange();
    out << m_stateVersion << m_visible << m_forceInvisible << m_nodeVisible << m_displayOnNodes
        << qint64(m_displayType) << m_drawWireframe << m_drawShaded << m_drawNodes << m_drawOutlines << m_showHoles
        << m_drawContours << m_contourCount << m_geometricColor << m_thresholdEnable
        << QPointF(m_thresholdRange.first, m_thresholdRange.second) << m_shadeColor << m_lineThickness
        << m_wireframeColor << m_alphaValue << m_vectorPlane << m_vectorSkip << m_vectorHeadScale
        << m_vectorBodyScale << qint64(m_colormap.index) << QPointF(range.first, range.second)
        << m_colormap.bindToLocal << m_annotation.Save() << VariableDescription(m_scalarVariableId)
        << VariableDescription(m_vectorVariableId) << VariableDescription(m_thresholdVariableId) << m_timeCode
        << m_minValue;
    WritePoint(out, m_minPoint);
    out << m_maxValue;
    WritePoint(out, m_maxPoint);
    return bytes;
}

bool CDrawable::LoadState(const QByteArray &state, double version)
{
    // The legend's form carries its own version.
    Q_UNUSED(version)
    QDataStream in(state);
    qint64 revision = 0;
    bool visible = false, forceInvisible = false, nodeVisible = false, displayOnNodes = false;
    qint64 displayType = 0;
    bool drawWireframe = false, drawShaded = false, drawNodes = false, drawOutlines = false, showHoles = false;
    bool drawContours = false;
    qint64 contourCount = 0;
    bool geometricColor = false, thresholdEnable = false;
    QPointF thresholdRange;
    QColor shadeColor, wireframeColor;
    double lineThickness = 0.0, alphaValue = 0.0;
    qint64 vectorPlane = 0, vectorSkip = 0;
    double vectorHeadScale = 0.0, vectorBodyScale = 0.0;
    qint64 colormapIndex = 0;
    QPointF colormapRange;
    bool bindToLocal = false;
    QByteArray legendState, scalarDescription, vectorDescription, thresholdDescription;
    double timeCode = 0.0, minValue = 0.0, maxValue = 0.0;
    DVector3D minPoint, maxPoint;

    in >> revision >> visible >> forceInvisible >> nodeVisible >> displayOnNodes >> displayType >> drawWireframe
        >> drawShaded >> drawNodes >> drawOutlines >> showHoles >> drawContours >> contourCount >> geometricColor
        >> thresholdEnable >> thresholdRange;
    if (!BoundedRead::Color(in, shadeColor))
        return false;
    in >> lineThickness;
    if (!BoundedRead::Color(in, wireframeColor))
        return false;
    in >> alphaValue >> vectorPlane >> vectorSkip >> vectorHeadScale >> vectorBodyScale >> colormapIndex
        >> colormapRange >> bindToLocal;
    if (!BoundedRead::Bytes(in, legendState) || !BoundedRead::Bytes(in, scalarDescription)
        || !BoundedRead::Bytes(in, vectorDescription) || !BoundedRead::Bytes(in, thresholdDescription))
        return false;
    in >> timeCode >> minValue;
    ReadPoint(in, minPoint);
    in >> maxValue;
    ReadPoint(in, maxPoint);
    // A record cut short or corrupt changes nothing.
    if (in.status() != QDataStream::Ok)
        return false;

    m_stateVersion = revision;
    m_visible = visible;
    m_forceInvisible = forceInvisible;
    m_nodeVisible = nodeVisible;
    m_displayOnNodes = displayOnNodes;
    m_displayType = int(displayType);
    m_drawWireframe = drawWireframe;
    m_drawShaded = drawShaded;
    m_drawNodes = drawNodes;
    m_drawOutlines = drawOutlines;
    m_showHoles = showHoles;
    m_drawContours = drawContours;
    m_contourCount = std::min(contourCount, MaxContourCount);
    m_geometricColor = geometricColor;
    m_thresholdEnable = thresholdEnable;
    m_thresholdRange = qMakePair(thresholdRange.x(), thresholdRange.y());
    m_shadeColor = shadeColor;
    m_lineThickness = lineThickness;
    m_wireframeColor = wireframeColor;
    m_alphaValue = alphaValue;
    m_vectorPlane = vectorPlane;
    m_vectorSkip = vectorSkip;
    m_vectorHeadScale = vectorHeadScale;
    m_vectorBodyScale = vectorBodyScale;
    if (IsColormapIndex(int(colormapIndex)))
        m_colormap.index = int(colormapIndex);
    m_colormap.SetRange(qMakePair(colormapRange.x(), colormapRange.y()));
    m_colormap.bindToLocal = bindToLocal;
    // A legend that refuses its part keeps its state; the rest still applies.
    const bool legendLoaded = m_annotation.Load(legendState);
    m_annotation.SetDrawableId(m_id);
    m_scalarVariableId = VariableIdOfDescription(scalarDescription);
    m_vectorVariableId = VariableIdOfDescription(vectorDescription);
    m_thresholdVariableId = VariableIdOfDescription(thresholdDescription);
    m_timeCode = timeCode;
    m_minValue = minValue;
    m_minPoint = minPoint;
    m_maxValue = maxValue;
    m_maxPoint = maxPoint;
    InvalidateAll();
    return legendLoaded;
}

QJsonObject CDrawable::ToJson(QJsonObject &object) const
{
    object.insert(QStringLiteral("visible"), m_visible);
    object.insert(QStringLiteral("forceInvisible"), m_forceInvisible);
    object.insert(QStringLiteral("nodeVisible"), m_nodeVisible);
    object.insert(QStringLiteral("displayOnNodes"), m_displayOnNodes);
    object.insert(QStringLiteral("displayType"), m_displayType);
    object.insert(QStringLiteral("drawWireframe"), m_drawWireframe);
    object.insert(QStringLiteral("drawShaded"), m_drawShaded);
    object.insert(QStringLiteral("drawNodes"), m_drawNodes);
    object.insert(QStringLiteral("drawOutlines"), m_drawOutlines);
    object.insert(QStringLiteral("showHoles"), m_showHoles);
    object.insert(QStringLiteral("drawContours"), m_drawContours);
    object.insert(QStringLiteral("contourCount"), int(m_contourCount));
    object.insert(QStringLiteral("geometricColor"), m_geometricColor);
    object.insert(QStringLiteral("thresholdEnable"), m_thresholdEnable);
    object.insert(QStringLiteral("thresholdRange"), PairToJson(m_thresholdRange));
    object.insert(QStringLiteral("shadeColor"), ColorToJson(m_shadeColor));
    object.insert(QStringLiteral("lineThickness"), m_lineThickness);
    object.insert(QStringLiteral("wireframeColor"), ColorToJson(m_wireframeColor));
    object.insert(QStringLiteral("alphaValue"), m_alphaValue);
    object.insert(QStringLiteral("vectorPlane"), int(m_vectorPlane));
    object.insert(QStringLiteral("vectorSkip"), int(m_vectorSkip));
    object.insert(QStringLiteral("vectorHeadScale"), m_vectorHeadScale);
    object.insert(QStringLiteral("vectorBodyScale"), m_vectorBodyScale);
    const QStringList &names = GetColormapNames();
    if (m_colormap.index >= 0 && m_colormap.index < names.size())
        object.insert(QStringLiteral("colormapName"), names.at(m_colormap.index));
    else
        object.insert(QStringLiteral("colormapName"), m_colormap.index);
    object.insert(QStringLiteral("colormapRange"), PairToJson(GetEffectiveColormapRange()));
    object.insert(QStringLiteral("colormapBindToLocal"), m_colormap.bindToLocal);
    object.insert(QStringLiteral("annotationColor_comment"), AnnotationComment);
    object.insert(QStringLiteral("annotationColormap"), QString::fromLatin1(m_annotation.Save().toBase64()));
    object.insert(QStringLiteral("scalarVariable"), VariableName(m_scalarVariableId));
    object.insert(QStringLiteral("vectorVariable"), VariableName(m_vectorVariableId));
    object.insert(QStringLiteral("thresholdVariable"), VariableName(m_thresholdVariableId));
    object.insert(QStringLiteral("timeCode"), m_timeCode);
    object.insert(QStringLiteral("minValue"), m_minValue);
    object.insert(QStringLiteral("minPoint"), VectorToJson(m_minPoint));
    object.insert(QStringLiteral("maxValue"), m_maxValue);
    object.insert(QStringLiteral("maxPoint"), VectorToJson(m_maxPoint));
    return object;
}

bool CDrawable::FromJson(const QJsonObject &object, double version)
{
    Q_UNUSED(version)
    ReadBool(object, QStringLiteral("visible"), m_visible);
    ReadBool(object, QStringLiteral("forceInvisible"), m_forceInvisible);
    ReadBool(object, QStringLiteral("nodeVisible"), m_nodeVisible);
    ReadBool(object, QStringLiteral("displayOnNodes"), m_displayOnNodes);
    ReadInteger(object, QStringLiteral("displayType"), m_displayType);
    ReadBool(object, QStringLiteral("drawWireframe"), m_drawWireframe);
    ReadBool(object, QStringLiteral("drawShaded"), m_drawShaded);
    ReadBool(object, QStringLiteral("drawNodes"), m_drawNodes);
    ReadBool(object, QStringLiteral("drawOutlines"), m_drawOutlines);
    ReadBool(object, QStringLiteral("showHoles"), m_showHoles);
    ReadBool(object, QStringLiteral("drawContours"), m_drawContours);
    qint64 contourCount = m_contourCount;
    ReadInteger(object, QStringLiteral("contourCount"), contourCount);
    if (contourCount != m_contourCount)
        m_contourCount = std::min(contourCount, MaxContourCount);
    ReadBool(object, QStringLiteral("geometricColor"), m_geometricColor);
    ReadBool(object, QStringLiteral("thresholdEnable"), m_thresholdEnable);
    if (object.contains(QStringLiteral("thresholdRange")))
        m_thresholdRange = PairFromJson(object.value(QStringLiteral("thresholdRange")).toArray());
    if (object.contains(QStringLiteral("shadeColor")))
        m_shadeColor = ColorFromJson(object.value(QStringLiteral("shadeColor")).toArray());
    ReadDouble(object, QStringLiteral("lineThickness"), m_lineThickness);
    if (object.contains(QStringLiteral("wireframeColor")))
        m_wireframeColor = ColorFromJson(object.value(QStringLiteral("wireframeColor")).toArray());
    ReadDouble(object, QStringLiteral("alphaValue"), m_alphaValue);
    ReadInteger(object, QStringLiteral("vectorPlane"), m_vectorPlane);
    ReadInteger(object, QStringLiteral("vectorSkip"), m_vectorSkip);
    ReadDouble(object, QStringLiteral("vectorHeadScale"), m_vectorHeadScale);
    ReadDouble(object, QStringLiteral("vectorBodyScale"), m_vectorBodyScale);
    const QJsonValue name = object.value(QStringLiteral("colormapName"));
    if (name.isString()) {
        const int index = GetColormapNames().indexOf(name.toString());
        if (index != -1)
            m_colormap.index = index;
    } else if (!name.isUndefined()) {
        const int index = name.toInt(m_colormap.index);
        if (IsColormapIndex(index))
            m_colormap.index = index;
    }
    if (object.contains(QStringLiteral("colormapRange")))
        m_colormap.SetRange(PairFromJson(object.value(QStringLiteral("colormapRange")).toArray()));
    ReadBool(object, QStringLiteral("colormapBindToLocal"), m_colormap.bindToLocal);
    if (object.contains(QStringLiteral("annotationColormap"))) {
        // A legend that refuses the bytes keeps its state; the file is read on.
        const QString text = object.value(QStringLiteral("annotationColormap")).toString();
        m_annotation.Load(QByteArray::fromBase64(text.toLatin1()));
        m_annotation.SetDrawableId(m_id);
    }
    // A missing or empty name clears its variable.
    m_scalarVariableId = VariableIdOfName(m_simulationId, object.value(QStringLiteral("scalarVariable")).toString());
    m_vectorVariableId = VariableIdOfName(m_simulationId, object.value(QStringLiteral("vectorVariable")).toString());
    m_thresholdVariableId =
        VariableIdOfName(m_simulationId, object.value(QStringLiteral("thresholdVariable")).toString());
    ReadDouble(object, QStringLiteral("timeCode"), m_timeCode);
    ReadDouble(object, QStringLiteral("minValue"), m_minValue);
    if (object.contains(QStringLiteral("minPoint")))
        m_minPoint = VectorFromJson(object.value(QStringLiteral("minPoint")).toArray());
    ReadDouble(object, QStringLiteral("maxValue"), m_maxValue);
    if (object.contains(QStringLiteral("maxPoint")))
        m_maxPoint = VectorFromJson(object.value(QStringLiteral("maxPoint")).toArray());
    InvalidateAll();
    return true;
}
