/*
 * Reads and writes go through one key builder, so toggle 3 is stored and looked up under the same
 * text, AdvanceButton.3.
 */
#include "modules/kelvo/model/advancebutton.h"

#include "core/datapack.h"

#include <QString>

namespace
{
QString AdvanceButtonKey(qint64 toggle)
{
    return QStringLiteral("AdvanceButton.%1").arg(toggle);
}
} // namespace

bool IsAdvanceButtonOn(const CDataPack &record, qint64 toggle)
{
    return record.GetBool(AdvanceButtonKey(toggle), false);
}

void SetAdvanceButtonOn(CDataPack &record, qint64 toggle, bool on)
{
    record.SetBool(AdvanceButtonKey(toggle), on, false);
}
