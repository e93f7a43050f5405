/*
 * Copies the inner grid's index extents once and frees arrays a layer owns.
 */
#include "grid/gridlayer.h"

CGridLayer::CGridLayer(IGrid *inner) : m_inner(inner)
{
    m_dims = inner->GetDimensions();
    m_minIndex = inner->GetMinIndex();
}

void CGridLayer::ReleaseOwnArrays()
{
    m_arrays.Release();
    ReleaseRevolvedArrays();
}
