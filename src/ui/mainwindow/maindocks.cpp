#include "ui/mainwindow/maindocks.h"

namespace
{
void SetUpDock(CDockWidget *dock, const QString &objectName, const QString &title)
{
    dock->setObjectName(objectName);
    dock->setWindowTitle(title);
    dock->setWidget(new QWidget(dock));
}
} // namespace

CRotateDataDock::CRotateDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Rotate, parent)
{
    SetUpDock(this, QStringLiteral("RotateDataDock"), tr("Rotate Items"));
}

CScaleDataDock::CScaleDataDock(QWidget *parent)
    : CTransformDataDock(FormKey_Scale, parent)
{
    SetUpDock(this, QStringLiteral("ScaleDataDock"), tr("Scale Items"));
}
