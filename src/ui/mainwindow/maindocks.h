#pragma once
// The main window's own docks: the transform editors, the
// analysis-item properties and the item editors (the surface,
// coordinate-surface, ISO-surface, extreme-point and streamline editors, the
// time dock and the terminal live in ui/docks). Each is the
// least the window needs of it: its title, area, whether it follows the
// selectables, how it closes and what it edits.

#include "ui/dock/dockwidget.h"

#include <QVector>


// Translate, rotate, scale and mirror: edit the selectables handed to them.
class CTransformDataDock : public CDockWidget
{
    Q_OBJECT

public:
    CTransformDataDock(const QString &objectName, const QString &title, QWidget *parent);

    void CloseDock() override;
    bool HandlesSelectables() override { return false; }
    // The selectables the dock transforms, by selectable id.
    void SetSelectables(const QVector<ISelectable *> &selectables);
    const QVector<qint64> &GetSelectableIds() const { return m_selectableIds; }

private:
    QVector<qint64> m_selectableIds;
};

class CTranslateDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CTranslateDataDock(QWidget *parent);
};

class CRotateDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CRotateDataDock(QWidget *parent);
};

class CScaleDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CScaleDataDock(QWidget *parent);
};

class CMirrorDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CMirrorDataDock(QWidget *parent);
};


class CAnalyzeItemPropertyDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CAnalyzeItemPropertyDock(QWidget *parent);

    void CloseDock() override;
    bool HandlesSelectables() override { return false; }
    // -1 when it shows no item.
    qint64 GetAnalyzeItemId() const { return m_itemId; }

public slots:
    // Shows the dock for the item when it is another, existing one.
    void SlotAnalyzeItemActivated(qint64 itemId);

private:
    qint64 m_itemId = -1;
};
