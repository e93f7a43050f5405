/*
 * Translates between positions in a code list and the codes stored for them.
 */
#include "modules/dorva/model/dorvaoffering.h"

qint64 DorvaOfferedValue(const QVector<int> &codes, int position, bool *found)
{
    return OptionValueAtPosition(codes, position, found);
}

int DorvaOfferedPosition(const QVector<int> &codes, qint64 value)
{
    // In {0, 2, 1}, value 2 gives position 1.
    for (int position = 0; position < codes.size(); ++position) {
        if (codes.at(position) == value)
            return position;
    }
    return -1;
}
