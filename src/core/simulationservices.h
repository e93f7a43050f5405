#pragma once
// Per-viewer colour-bar legends owned by a simulation.

#include <QtGlobal>

#include <map>
#include <memory>

class CAnnotationColormap;

class CColormapAnnotations
{
public:
    CColormapAnnotations();
    ~CColormapAnnotations();

    CColormapAnnotations(const CColormapAnnotations &) = delete;
    CColormapAnnotations &operator=(const CColormapAnnotations &) = delete;

    // The viewer's legend, null when there is none.
    CAnnotationColormap *Find(qint64 viewerId) const;
    // The viewer's legend, made hidden at (200, 50) when there is none yet.
    CAnnotationColormap *FindOrCreate(qint64 viewerId);

private:
    std::map<qint64, std::unique_ptr<CAnnotationColormap>> m_annotations;
};
