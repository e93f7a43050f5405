#pragma once
// The time dock's form, shared by the files that make up the dock.

#include "ui/docks/timedock.h"
#include "ui/widgets/lineedit.h"
#include "ui/widgets/rangesliders.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

struct CTimeDock::SForm
{
    // Rows by unit, columns start, current, end.
    CLineEdit *edits[3][3] = {};
    CRangeCurrentSlider *slider = nullptr;
    QPushButton *back = nullptr;
    QPushButton *pause = nullptr;
    QPushButton *play = nullptr;
    QPushButton *forward = nullptr;
    QPushButton *record = nullptr;
    QGroupBox *options = nullptr;
    CLineEdit *skip = nullptr;
    QComboBox *unit = nullptr;
    QCheckBox *interpolate = nullptr;
    QCheckBox *transient = nullptr;
};
