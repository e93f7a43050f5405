/*
 * Builds the grid by moving its reader factory into the base.
 */
#include "grid/starcdgrid.h"

CGridStarCDASCII::CGridStarCDASCII(UnstructuredGridReaderFactory readerFactory)
    : CUnstructuredPointGrid(std::move(readerFactory))
{
}
