#pragma once
// The entries of a structured solver's help text: a text of lines, each
// normally "#", a tab and text, divided into sections by lines holding
// "# Log Options", "# Post Processing Options" and "# Run-Time Options", in
// this order. Inside the log and post-processing sections an entry is a line
// that, with every tab, "#" and line feed removed and its ends trimmed,
// reads name " - " description, with exactly one " - ". A post-processing
// entry ends with its output file suffix between "<<<" and ">>>".

#include <QStringList>

class QIODevice;

struct SSolverHelpEntries
{
    QStringList names;
    QStringList descriptions;
    QStringList fileSuffixes; // post-processing entries only
};

// The entries between the first line holding "# Log Options" and the next
// line holding "# Post Processing Options". Names keep what stands before
// " - " as it is.
SSolverHelpEntries ReadLogOptionsHelp(QIODevice &device);

// The entries between the first line holding "# Post Processing Options" and
// the next line holding "# Run-Time Options". The name is trimmed; the
// description is the text before "<<<", trimmed, and the suffix the text
// between "<<<" and ">>>". An entry without a suffix has its whole text as
// description and its name, untrimmed, as suffix.
SSolverHelpEntries ReadPostProcessingOptionsHelp(QIODevice &device);
