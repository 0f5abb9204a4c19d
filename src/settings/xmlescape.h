#pragma once

#include <QString>
#include <QStringView>

// Writing text into the console's XML documents by hand: Parametros.xml and ConfRede.xml
// must come out byte for byte as the original programs write them, which no general XML
// writer does, so both writers build their text themselves and escape it here.
namespace settings {

// Whether XML 1.0 can carry the character at all, even as a character reference: tab,
// line feed, carriage return, and everything from the blank up but surrogates and the
// two non-characters U+FFFE and U+FFFF.
bool isXmlChar(char32_t codePoint);

// How many UTF-16 units the character at text[i] takes (2 for a surrogate pair), or 0
// when XML cannot carry it (half a pair among them).
qsizetype xmlCharLength(QStringView text, qsizetype i);

// Whether XML can carry every character of text.
bool isXmlText(QStringView text);

// The two ways the documents escape a value.
enum class XmlEscape {
    // An attribute value of a data packet: "&", "<", ">", '"' and "'" as named entities,
    // every control character and the backslash as a three-digit character reference
    // ("&#010;", "&#092;"), as the client dataset writes them.
    PacketAttribute,
    // Character data of the network document: only "&", "<" and ">" as entities, quotes
    // as they stand (as a key or a password was typed), and a line break as a character
    // reference ("&#13;", "&#10;"): the document is read back for sending with its line
    // breaks dropped, and a raw one would vanish from the value.
    CharacterData,
};

// Appends value to out, escaped in that way. It does not check the characters: a value
// that isXmlText refuses gives no document a reader accepts.
void appendXmlEscaped(QString& out, QStringView value, XmlEscape escape);

} // namespace settings
