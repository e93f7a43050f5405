#include "ui/mainwindow/maindocks.h"

#include "core/selectableinterface.h"


namespace
{
void SetUpDock(CDockWidget *dock, const QString &objectName, const QString &title)
{
    dock->setObjectName(objectName);
    dock->setWindowTitle(title);
    dock->setWidget(new QWidget(dock));
}
} // namespace

CTransformDataDock::CTransformDataDock(const QString &objectName, const QString &title, QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, objectName, title);
}

void CTransformDataDock::CloseDock()
{
    m_selectableIds.clear();
    hide();
}

void CTransformDataDock::SetSelectables(const QVector<ISelectable *> &selectables)
{
    m_selectableIds.clear();
    for (const ISelectable *selectable : selectables)
        m_selectableIds.append(selectable->GetSelectableId());
}

CTranslateDataDock::CTranslateDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("TranslateDataDock"), tr("Translate Items"), parent)
{
}

CRotateDataDock::CRotateDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("RotateDataDock"), tr("Rotate Items"), parent)
{
}

CScaleDataDock::CScaleDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("ScaleDataDock"), tr("Scale Items"), parent)
{
}

CMirrorDataDock::CMirrorDataDock(QWidget *parent)
    : CTransformDataDock(QStringLiteral("MirrorDataDock"), tr("Mirror Items"), parent)
{
}

CAnalyzeItemPropertyDock::CAnalyzeItemPropertyDock(QWidget *parent)
    : CDockWidget(parent)
{
    SetUpDock(this, QStringLiteral("AnalyzeItemPropertyDock"), tr("Properties"));
}

void CAnalyzeItemPropertyDock::CloseDock()
{
    m_itemId = -1;
    hide();
}

void CAnalyzeItemPropertyDock::SlotAnalyzeItemActivated(qint64 itemId)
{
    // Item ids are never negative; -1 stands for none.
    if (itemId == m_itemId || itemId < 0)
        return;
    m_itemId = itemId;
    show();
}
