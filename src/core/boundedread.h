#pragma once
// Length-prefixed reads whose declared length is checked against the bytes
// left in the stream before anything is allocated: a corrupt length fails the
// read, and sets the stream's status, instead of having Qt reserve memory for
// data that is not there.

class QByteArray;
class QDataStream;
class QString;

namespace BoundedRead
{
// A QString in QDataStream's form: null, or an even count of UTF-16 bytes.
bool String(QDataStream &in, QString &text);
// A QByteArray in QDataStream's form: null, or a count of bytes.
bool Bytes(QDataStream &in, QByteArray &bytes);
} // namespace BoundedRead
