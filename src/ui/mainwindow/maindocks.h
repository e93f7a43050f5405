#pragma once
// The main window's own docks: the rotate and scale editors (the surface,
// coordinate-surface, ISO-surface, extreme-point and streamline editors, the
// time dock and the terminal live in ui/docks, the analysis-item properties
// in ui/analysis). Each is the
// least the window needs of it: its title, area, whether it follows the
// selectables, how it closes and what it edits.

#include "ui/dock/dockwidget.h"
#include "ui/docks/transformdatadock.h"

#include <QVector>


// The rotate and scale docks until their forms exist: they hold the
// selection they are opened with and move nothing.
class CRotateDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CRotateDataDock(QWidget *parent);

protected:
    STransform BuildTransform() const override { return STransform(); }
    bool ChangesPlacement() const override { return false; }
    void ResetForm() override {}
    QByteArray WriteForm() const override { return QByteArray(); }
};

class CScaleDataDock : public CTransformDataDock
{
    Q_OBJECT
public:
    explicit CScaleDataDock(QWidget *parent);

protected:
    STransform BuildTransform() const override { return STransform(); }
    bool ChangesPlacement() const override { return false; }
    void ResetForm() override {}
    QByteArray WriteForm() const override { return QByteArray(); }
};

