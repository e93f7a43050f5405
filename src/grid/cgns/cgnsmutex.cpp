#include "grid/cgns/cgnsmutex.h"

#include <QRecursiveMutex>

QRecursiveMutex &GetCgnsMutex()
{
    // A function-local static is initialised once, thread-safely, and
    // deliberately never destroyed so late users at exit still find it.
    static QRecursiveMutex *mutex = new QRecursiveMutex;
    return *mutex;
}
