#pragma once
// Reads of QDataStream forms whose lengths and counts are checked against the
// bytes left in the stream before anything is allocated: a corrupt length
// fails the read, and sets the stream's status, instead of having Qt reserve
// memory for data that is not there.

#include <QtGlobal>

class QBrush;
class QByteArray;
class QColor;
class QDataStream;
class QFont;
class QString;

namespace BoundedRead
{
// A QString in QDataStream's form: null, or an even count of UTF-16 bytes.
bool String(QDataStream &in, QString &text);
// A QByteArray in QDataStream's form: null, or a count of bytes.
bool Bytes(QDataStream &in, QByteArray &bytes);
// The same form read as a view on source, the array in reads, without a
// copy: the view is good while source lives unchanged.
bool Slice(QDataStream &in, const QByteArray &source, QByteArray &view);
// A 32-bit count of elements that take at least minBytes each.
bool Count(QDataStream &in, qint64 minBytes, int &count);
// A QColor of one of Qt's colour models.
bool Color(QDataStream &in, QColor &color);
// A QFont in the form of the stream's default version.
bool Font(QDataStream &in, QFont &font);
// A QBrush of a colour and a fill pattern; gradients and image textures,
// which no caller writes, are refused.
bool PatternBrush(QDataStream &in, QBrush &brush);
} // namespace BoundedRead
