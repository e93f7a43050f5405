// Remote code that includes a widget header: the layer check must refuse it.

#include <QMessageBox>
