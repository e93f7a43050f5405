#pragma once
// The echo file an unstructured solver run leaves ("*.echo"): where its plot
// and log files went, which boundary conditions are walls and which blocks
// the run had with their CGNS file prefixes.

#include <QList>
#include <QString>

// One "--log" section.
struct SEchoLog
{
    QString name;   // "-name"
    QString prefix; // "-prefix"
    QString path;   // the prefix made absolute; empty without a prefix
};

// One "--bc" section.
struct SEchoBoundaryCondition
{
    QString name; // "-name"
    QString type; // "-type" as written, trimmed
    bool isWall = false;
};

// One "--uns" section.
struct SEchoBlock
{
    QString name;       // "-name"
    QString cgnsPrefix; // "-prefix.cgns"
};

// What the program takes from an echo file. The file is written in the
// section syntax of the solver input: a line starting with "--" opens a
// section, the lines after it are its options ("-name value").
struct SEchoFile
{
    QString filePath;  // the echo file read
    QString directory; // absolute folder of the echo file
    QString plotPrefix; // "-prefix" of "--plot"; empty when none
    QList<SEchoLog> logs;
    QList<SEchoBoundaryCondition> boundaryConditions;
    QList<SEchoBlock> blocks;

    // Reads the file and appends what its sections give to the lists, in
    // file order. False, with the record unchanged, when the file does not
    // exist, is not a regular file or does not open.
    bool Read(const QString &path);

    // A path the echo file names, made absolute: a relative one (a leading
    // "./" dropped) lies under the parent of the echo file's folder, the run
    // directory; an absolute one stays as written. Unchanged while directory
    // is empty.
    QString ResolvePath(const QString &relativePath) const;

    // The folder the plot files go to: the directory part of the resolved
    // plot prefix, which names files. Empty without a plot prefix.
    QString GetPlotDirectory() const;
};

// The newest "*.echo" file (letter case ignored) directly in the folder, as
// an absolute path; empty when there is none or the folder does not exist.
QString FindEchoFileInDirectory(const QString &directory);

// The echo file of a run: the newest one in the run directory, else the
// newest one of the first immediate subfolder (by name) that has one; empty
// when none has.
QString FindNewestEchoFile(const QString &runDirectory);
