#pragma once
// The main window's own docks: the transform editors, the time dock, the
// analysis-item properties, the item editors and the terminal (the surface,
// coordinate-surface, ISO-surface and extreme-point editors live in
// ui/docks). Each is the
// least the window needs of it: its title, area, whether it follows the
// selectables, how it closes and what it edits.

#include "ui/dock/dockwidget.h"

#include <QVector>

class QDoubleSpinBox;
class QPlainTextEdit;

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

// Stays open when the other docks close.
class CTimeDock : public CDockWidget
{
    Q_OBJECT

public:
    explicit CTimeDock(QWidget *parent);

    void CloseDock() override {}
    bool HandlesSelectables() override { return false; }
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

// Edits one selectable; lets it go when the dock closes or the selectable is
// deleted.
class CItemDataDock : public CDockWidget
{
    Q_OBJECT

public:
    CItemDataDock(const QString &objectName, const QString &title, QWidget *parent);

    void CloseDock() override;
    void SetSelectable(ISelectable *selectable);
    // -1 when it edits nothing.
    qint64 GetSelectableId() const { return m_selectableId; }

public slots:
    void SlotSelectableDeleted(ISelectable *selectable);

private:
    qint64 m_selectableId = -1;
};

// An item dock with a line-thickness field.
class CLineItemDataDock : public CItemDataDock
{
    Q_OBJECT

public:
    CLineItemDataDock(const QString &objectName, const QString &title, QWidget *parent);

    // Shows the line thickness of the preferences again.
    void RefreshLineThickness();
    double GetShownLineThickness() const;

private:
    QDoubleSpinBox *m_thickness = nullptr;
};

class CStreamlineDataDock : public CLineItemDataDock
{
    Q_OBJECT
public:
    explicit CStreamlineDataDock(QWidget *parent);
};

// The output of a simulation's solver process; stays open when the other
// docks close.
class CTerminalDockWidget : public CDockWidget
{
    Q_OBJECT

public:
    explicit CTerminalDockWidget(QWidget *parent);

    void CloseDock() override {}
    // Shows the buffered output of another simulation; the same id does nothing.
    void ShowSimulationOutput(qint64 simulationId);
    qint64 GetShownSimulationId() const { return m_simulationId; }
    QString GetText() const;

private:
    qint64 m_simulationId = -1;
    QPlainTextEdit *m_view = nullptr;
};
