#include "selectables/selectable.h"

#include "core/boundedread.h"
#include "frame/drawable.h"

#include <QDataStream>
#include <QIODevice>
#include <QJsonObject>
#include <QVector>

QByteArray CSelectable::SaveState() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << qint64(m_drawables.size());
    for (const IDrawable *drawable : m_drawables)
        out << drawable->SaveState();
    return bytes;
}

bool CSelectable::LoadState(const QByteArray &bytes, double version)
{
    // The virtual writer, so that a kind compares its own record.
    if (SaveState() == bytes)
        return true;
    QDataStream in(bytes);
    qint64 count = 0;
    in >> count;
    if (in.status() != QDataStream::Ok || count != m_drawables.size())
        return false;
    // Every record is read before any is applied: a cut record changes nothing.
    QVector<QByteArray> records;
    records.reserve(int(count));
    for (qint64 n = 0; n < count; ++n) {
        QByteArray record;
        if (!BoundedRead::Bytes(in, record))
            return false;
        records.append(record);
    }
    for (int n = 0; n < records.size(); ++n) {
        if (!m_drawables.at(n)->LoadState(records.at(n), version))
            return false;
    }
    return true;
}

QJsonArray CSelectable::DrawablesToJson() const
{
    QJsonArray array;
    for (const IDrawable *drawable : m_drawables) {
        QJsonObject object;
        array.append(drawable->ToJson(object));
    }
    return array;
}

bool CSelectable::DrawablesFromJson(const QJsonArray &array, double version)
{
    if (array.size() != m_drawables.size())
        return false;
    for (int n = 0; n < array.size(); ++n) {
        if (!m_drawables.at(n)->FromJson(array.at(n).toObject(), version))
            return false;
    }
    return true;
}
