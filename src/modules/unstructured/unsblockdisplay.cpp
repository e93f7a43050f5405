// The unstructured block's display in one viewer: the state of each
// boundary condition's selectable, as bytes and as the display file's JSON.

#include "modules/unstructured/unsblock.h"

#include "core/boundedread.h"
#include "core/documenthost.h"
#include "core/geometryjson.h"
#include "modules/unstructured/unstructuredbcselectable.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonArray>
#include <QSet>

namespace
{
// A boundary condition's id and its state bytes take at least this much.
constexpr qint64 kMinPairBytes = 8 + 4;

bool IsAnyViewer(qint64 viewerId)
{
    return viewerId == -1 || viewerId == -2;
}

// The first selectable of the boundary condition, null when it has none.
CUnstructuredBCSelectable *FindBCSelectable(const QList<CUnstructuredBCSelectable *> &selectables, qint64 bcId)
{
    for (CUnstructuredBCSelectable *s : selectables) {
        if (s->GetBCIndex() == bcId)
            return s;
    }
    return nullptr;
}

// Deletes, with notification, the selectables not in kept.
void DeleteUnmatched(const QList<CUnstructuredBCSelectable *> &selectables,
                     const QSet<CUnstructuredBCSelectable *> &kept)
{
    IDocumentHost *host = DocumentHost::Get();
    if (!host)
        return;
    for (CUnstructuredBCSelectable *s : selectables) {
        if (!kept.contains(s))
            host->DeleteSelectable(s, true);
    }
}

struct SBCState
{
    qint64 bcId = 0;
    QByteArray state;
};
} // namespace

QByteArray CUnsBlock::SaveDisplayState(qint64 viewerId) const
{
    if (IsAnyViewer(viewerId))
        return QByteArray();
    const QList<CUnstructuredBCSelectable *> selectables = BCSelectablesOf(viewerId);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(selectables.size());
    for (const CUnstructuredBCSelectable *s : selectables)
        out << s->GetBCIndex() << s->SaveState();
    return bytes;
}

bool CUnsBlock::LoadDisplayState(const QByteArray &bytes, qint64 viewerId, double version)
{
    if (IsAnyViewer(viewerId))
        return false;
    // The bytes come from files: every pair is read and checked before any
    // selectable changes, and the count is bounded by the bytes there are.
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    const qint64 left = in.device() ? in.device()->bytesAvailable() : 0;
    if (in.status() != QDataStream::Ok || count < 0 || count > left / kMinPairBytes)
        return false;
    QVector<SBCState> pairs(static_cast<int>(count));
    for (SBCState &pair : pairs) {
        in >> pair.bcId;
        if (in.status() != QDataStream::Ok || !BoundedRead::Bytes(in, pair.state))
            return false;
    }

    const QList<CUnstructuredBCSelectable *> selectables = BCSelectablesOf(viewerId);
    QSet<CUnstructuredBCSelectable *> loaded;
    for (const SBCState &pair : qAsConst(pairs)) {
        CUnstructuredBCSelectable *s = FindBCSelectable(selectables, pair.bcId);
        if (!s)
            continue;
        if (!s->LoadState(pair.state, version))
            return false;
        loaded.insert(s);
    }
    DeleteUnmatched(selectables, loaded);
    return true;
}

QJsonObject CUnsBlock::ToJson(qint64 viewerId) const
{
    QJsonObject object;
    if (IsAnyViewer(viewerId))
        return object;
    QJsonArray bcs;
    for (const CUnstructuredBCSelectable *s : BCSelectablesOf(viewerId)) {
        QJsonObject bc;
        bc.insert(QStringLiteral("bcIndex"), double(s->GetBCIndex()));
        bc.insert(QStringLiteral("drawables"), s->DrawablesToJson());
        bcs.append(bc);
    }
    object.insert(QStringLiteral("bcs"), bcs);
    return object;
}

bool CUnsBlock::FromJson(const QJsonObject &json, qint64 viewerId, double version)
{
    if (viewerId == -1)
        return false;
    const QList<CUnstructuredBCSelectable *> selectables = BCSelectablesOf(viewerId);
    QSet<CUnstructuredBCSelectable *> matched;
    for (const QJsonValue &value : json.value(QStringLiteral("bcs")).toArray()) {
        const QJsonObject element = value.toObject();
        const qint64 bcId = TruncatedJsonNumber(element.value(QStringLiteral("bcIndex")).toDouble(0.0));
        CUnstructuredBCSelectable *s = FindBCSelectable(selectables, bcId);
        if (!s)
            continue;
        if (!s->DrawablesFromJson(element.value(QStringLiteral("drawables")).toArray(), version))
            return false;
        matched.insert(s);
    }
    DeleteUnmatched(selectables, matched);
    return true;
}
