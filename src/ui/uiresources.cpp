#include "ui/uiresources.h"

#include <QtGlobal>

void InitializeUiResources()
{
    Q_INIT_RESOURCE(vorna);
}
