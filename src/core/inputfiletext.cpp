/*
 * Refuses text at its first control character, tabs included, or Unicode line or paragraph
 * separator; empty text passes.
 */
#include "core/inputfiletext.h"

bool IsInputFileLineText(const QString &text)
{
    for (const QChar c : text) {
        switch (c.category()) {
        case QChar::Other_Control:
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
            return false;
        default:
            break;
        }
    }
    return true;
}
