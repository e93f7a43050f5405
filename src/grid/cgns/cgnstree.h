#pragma once
// The node tree of one CGNS file as stored in HDF5: each node a group with
// name, label and type attributes, its data in the " data" dataset, link
// nodes replaced by what they point at. Only the shape of the data is read
// when the tree is built; values are read on request, after their declared
// size has been checked.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <vector>

struct SCgnsNode
{
    QString name;
    QString label;
    QByteArray type;             // "MT", "I4", "I8", "R4", "R8", "C1", ...
    int fileSlot = -1;           // which HDF5 file of the tree holds the group
    QByteArray path;             // HDF5 path of the group
    bool hasData = false;
    std::vector<qint64> dims;    // CGNS order: the fastest index first
    std::vector<std::unique_ptr<SCgnsNode>> children;

    const SCgnsNode *Child(const QString &childName) const;
    const SCgnsNode *ChildWithLabel(const QString &childLabel) const;
    std::vector<const SCgnsNode *> ChildrenWithLabel(const QString &childLabel) const;
    // Number of stored values; -1 without data or on overflow.
    qint64 ValueCount() const;
};

class CCgnsTree
{
public:
    CCgnsTree() = default;
    ~CCgnsTree();
    CCgnsTree(const CCgnsTree &) = delete;
    CCgnsTree &operator=(const CCgnsTree &) = delete;

    // Opens the file and builds the tree; false with error set on failure.
    bool Load(const QString &fileName, QString *error);
    const SCgnsNode *Root() const { return m_root.get(); }

    // False, with error set, when the node's data is not stored in bytes that
    // could hold its declared values; a size to allocate from passes this first.
    bool CheckStored(const SCgnsNode &node, QString *error) const;
    // Whole data of a node converted to 64-bit integers; refused when the
    // node holds more than maxCount values or no numeric data.
    bool ReadIntegers(const SCgnsNode &node, qint64 maxCount, std::vector<qint64> *values,
                      QString *error) const;
    bool ReadIntegersInto(const SCgnsNode &node, qint64 *values, QString *error) const;
    // Character data of a node, trailing NULs and blanks removed.
    bool ReadText(const SCgnsNode &node, QString *text, QString *error) const;
    // Character data of a node as stored, NULs and blanks kept.
    bool ReadCharacters(const SCgnsNode &node, QByteArray *bytes, QString *error) const;
    bool ReadReal(const SCgnsNode &node, double *value, QString *error) const;
    // Reads the 1-based range rmin..rmax (CGNS order, one value per stored
    // dimension) converted to memType (an HDF5 native type id).
    bool ReadRange(const SCgnsNode &node, qint64 memType, const qint64 *rmin, const qint64 *rmax,
                   void *buffer, QString *error) const;

private:
    struct SBuild;
    // The group is opened as name from the open group parent, or from the
    // file's root when parent is -1; path is where it lies in its file.
    std::unique_ptr<SCgnsNode> BuildNode(SBuild &build, int slot, qint64 parent, const QByteArray &name,
                                         const QByteArray &path,
                                         const QString &linkName, int depth, int linkDepth,
                                         QString *error);
    int OpenSlot(const QString &fileName, QString *error);
    bool ReadNumeric(const SCgnsNode &node, qint64 memType, void *buffer, QString *error) const;
    qint64 OpenData(const SCgnsNode &node, QString *error) const;

    std::vector<qint64> m_files;  // HDF5 file ids (hid_t), slot 0 the main file
    std::vector<QString> m_fileNames;
    std::unique_ptr<SCgnsNode> m_root;
};
