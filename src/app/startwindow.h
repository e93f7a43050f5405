#pragma once
// The top-level window of the interactive road.

#include "app/vornamain.h"

#include <QMainWindow>

class CStartWindow : public QMainWindow, public IEntryWindow
{
    Q_OBJECT

public:
    explicit CStartWindow(QWidget *parent = nullptr);

    void ShowRestored() override;
    void SlotOpenSimulation(const QString &path) override;
};
