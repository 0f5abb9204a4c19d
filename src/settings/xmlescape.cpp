/*
 * Decides which characters XML 1.0 can carry and escapes values for the hand-built documents.
 * xmlCharLength steps through UTF-16 one character at a time, taking a valid surrogate pair as one
 * character, and isXmlText walks the text with it.
 */
#include "settings/xmlescape.h"

namespace settings {

namespace {

void appendCharacterReference(QString& out, char16_t c, int digits) {
    out += u"&#";
    // rightJustified only pads with zeros and never shortens, so a line feed gives "&#010;" with 3
    // digits and "&#10;" with 0.
    out += QString::number(c).rightJustified(digits, u'0');
    out += u';';
}

} // namespace

bool isXmlChar(char32_t codePoint) {
    return codePoint == 0x9 || codePoint == 0xA || codePoint == 0xD ||
           (codePoint >= 0x20 && codePoint <= 0xD7FF) || (codePoint >= 0xE000 && codePoint <= 0xFFFD) ||
           (codePoint >= 0x10000 && codePoint <= 0x10FFFF);
}

qsizetype xmlCharLength(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
        return isXmlChar(QChar::surrogateToUcs4(c, text[i + 1])) ? 2 : 0;
    // A surrogate alone falls outside every range isXmlChar takes.
    return isXmlChar(c.unicode()) ? 1 : 0;
}

bool isXmlText(QStringView text) {
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = xmlCharLength(text, i);
        if (length == 0)
            return false;
        i += length;
    }
    return true;
}

void appendXmlEscaped(QString& out, QStringView value, XmlEscape escape) {
    const bool attribute = escape == XmlEscape::PacketAttribute;
    // Each UTF-16 unit is handled on its own, so a surrogate pair passes through as its two units.
    // In attributes every control character becomes a three-digit reference; in character data
    // only CR and LF do, and other control characters stay raw.
    for (const QChar character : value) {
        const char16_t c = character.unicode();
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else if (attribute && c == u'"')
            out += u"&quot;";
        else if (attribute && c == u'\'')
            out += u"&apos;";
        else if (attribute && (c < 0x20 || c == u'\\'))
            appendCharacterReference(out, c, 3);
        else if (!attribute && (c == u'\r' || c == u'\n'))
            appendCharacterReference(out, c, 0);
        else
            out += character;
    }
}

} // namespace settings
