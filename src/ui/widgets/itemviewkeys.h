#pragma once
// The key-release signals shared by the program's tree and table.

#include <Qt>
#include <QtGlobal>

// Delete or Backspace with a selection asks the owner to delete the selected
// rows or cells; Return (never the keypad's Enter) is the owner's enter. The
// caller skips this while a cell is being edited.
template <typename View>
void EmitReleasedKeySignals(View &view, int key, qint64 viewId)
{
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const auto selected = view.selectedItems();
        if (!selected.isEmpty())
            emit view.SignalDeleteItem(selected, viewId);
    } else if (key == Qt::Key_Return) {
        emit view.SignalEnterPressed();
    }
}
