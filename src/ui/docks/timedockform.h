#pragma once
// The controls of the time dock, shared by its form and its playback.

#include "ui/docks/timedock.h"

class CLineEdit;
class CRangeCurrentSlider;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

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
