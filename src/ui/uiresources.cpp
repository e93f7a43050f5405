#include "ui/uiresources.h"

#include <QtGlobal>

void InitializeUiResources()
{
    Q_INIT_RESOURCE(vorna);
    // The main window's actions share these icons with the colormap dialog.
    Q_INIT_RESOURCE(colormapdialog);
}
