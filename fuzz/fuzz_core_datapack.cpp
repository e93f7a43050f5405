// Fuzzes the record's byte reader: bytes that do not load leave the record as
// it was; bytes that load save and load again to the same bytes, in typed and
// in text mode, and the text forms of every loaded string parse safely.

#include "fuzz_core_checks.h"
#include "core/datapack.h"

#include <limits>

namespace
{
using FuzzCore::Require;

// Reaches the string keys that the typed getters read as text in text mode.
class CRecordProbe : public CDataPack
{
public:
    QStringList StringKeys() const { return Values<QString>().keys; }
};

void ReadEveryTextForm(const CRecordProbe &record)
{
    for (const QString &key : record.StringKeys()) {
        record.GetDouble(key, 0.0);
        record.GetInt64(key, 0);
        record.GetBool(key, false);
        record.GetPoint(key, QPoint());
        record.GetPointF(key, QPointF());
        record.GetColor(key, QColor());
        record.GetFont(key, QFont());
        record.GetInt64List(key, {});
        record.GetIVector3D(key, IVector3D());
        record.GetDVector3D(key, DVector3D());
        record.GetStringList(key, {});
        record.GetMatrix(key, DMatrix4x4());
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = FuzzCore::Input(data, size);
    for (const bool textMode : {false, true}) {
        CRecordProbe record;
        record.SetTextMode(textMode);
        record.SetString(QStringLiteral("Kept"), QStringLiteral("value"), QString());
        record.SetInt64(QStringLiteral("Sub.3.Count"), 3, 0);
        const QByteArray before = record.Save();
        if (!record.Load(bytes, -1.0)) {
            Require(record.Save() == before);
            continue;
        }
        const QByteArray saved = record.Save();
        CDataPack again;
        again.SetTextMode(textMode);
        Require(again.Load(saved, -1.0));
        Require(again.Save() == saved);
        Require(CDataPack(record).Save() == saved);
        if (textMode)
            ReadEveryTextForm(record);
        // Walks over loaded names and values with arithmetic on them.
        record.GetSubPackIds(QString());
        record.OffsetSubPackIds(QStringLiteral("*.*"), std::numeric_limits<qint64>::max());
        record.ClampInt64(QStringLiteral("*.*"), -5, 5, 0);
        record.ClampIVector3D(QStringLiteral("*"), IVector3D(0, 0, 0), IVector3D(9, 9, 9), IVector3D(1, 1, 1));
    }
    return 0;
}
