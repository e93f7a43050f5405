#pragma once
// Closed-form eigenvalues and eigenvectors of real symmetric 3x3 matrices,
// without iteration or allocation: they run once or twice per node of a field.
// Matrices are nine doubles row by row (element (i, j) at 3i + j).

// The three eigenvalues, largest first; true when all three are finite. The
// matrix is scaled by a power of two of its largest element first, so huge
// entries neither overflow nor pass for a diagonal matrix; a non-finite
// element gives false (and NaN values).
bool SymmetricEigenvalues3x3(const double *a, double *values);

// A unit eigenvector for the eigenvalue lambda; false when no direction can
// be found.
bool SymmetricEigenvector3x3(const double *a, double lambda, double *vector);

// Eigenvalues and orthonormal eigenvectors from the sorted eigenvalues
// (largest first): the value farthest from the other two with its vector,
// then the two in the plane normal to it (values not re-sorted). vectors
// holds three vectors of three doubles each.
bool SymmetricEigenpairs3x3(const double *a, const double *sortedValues, double *values, double *vectors);
