#pragma once
// Growing a selection of block faces to the faces that continue it: the
// faces connected to the seeds through chains of matching faces
// (CSurfaceSelectable::MatchesFaceOf, two block faces whose grids meet along
// a common edge). Only faces whose boundary boxes touch are compared, since
// a match needs the boxes of the two edges to overlap; the result is the
// list the pairwise walk gives, in its order.

#include "core/selectableinterface.h"

#include <QList>

#include <functional>

// The seeds, then each candidate that passes accept and matches a face
// already in the list, found as the pairwise walk finds them: every list
// entry in turn, against the candidates in their order. Entries and
// candidates that are no surface selectables match nothing.
QList<ISelectable *> GrowMatchingFaces(const QList<ISelectable *> &seeds, const QList<ISelectable *> &candidates,
                                       const std::function<bool(const ISelectable &)> &accept);
