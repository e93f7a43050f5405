#pragma once
// The separate top-level window that hosts analysis items; it starts hidden
// and holds nothing until analysis items exist.

#include <QMainWindow>

class CAnalysisWindow : public QMainWindow
{
    Q_OBJECT

public:
    CAnalysisWindow();
};
