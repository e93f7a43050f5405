#pragma once
// The foot of the small Kelvo dialogs: a vertical spacer, then a row with
// "Cancel" and the default button "OK" on the right. The buttons carry the
// object names the dialogs' slots are connected by.

class QBoxLayout;
class QPushButton;

struct SCancelOKRow
{
    QPushButton *cancel = nullptr;
    QPushButton *ok = nullptr;
};

// Appends the spacer and the row to layout; layout's widget owns them.
SCancelOKRow AddCancelOKRow(QBoxLayout &layout);
