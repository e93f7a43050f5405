// The module library above its model may use widgets: the layer check must let it.

#include <QComboBox>
