#include "ui/mainwindow/analysiswindow.h"

CAnalysisWindow::CAnalysisWindow()
    : QMainWindow(nullptr)
{
    setObjectName(QStringLiteral("CAnalysisWindow"));
    setWindowTitle(tr("Analyze Window"));
    setCentralWidget(new QWidget(this));
    hide();
}
