/*
 * Turns a DataPacket into client-dataset XML text and then into bytes. dataPacketText writes the
 * declaration, one FIELD per column from its declared attributes, PARAMS with a fresh CHANGE_LOG,
 * and one inserted ROW per record, escaping each value through appendAttribute. encodeDataPacket
 * keeps the 8-bit code page only when the packet came in that flavour and the text survives a
 * round trip, and uses UTF-8 otherwise.
 */
#include "settings/datapacketwriter.h"

#include "platform/codepage.h"
#include "settings/changelog.h"
#include "settings/xmlescape.h"

namespace settings {

namespace {

// Writes ` name="value"` with its leading space so it can follow an element name directly; only
// the value is escaped, never the name.
void appendAttribute(QString& out, QStringView name, QStringView value) {
    out += u' ';
    out += name;
    out += u"=\"";
    appendXmlEscaped(out, value, XmlEscape::PacketAttribute);
    out += u'"';
}

} // namespace

QString dataPacketText(const DataPacket& packet, PacketEncoding encoding) {
    QString out;
    out += u"<?xml version=\"1.0\"";
    if (encoding == PacketEncoding::Utf8)
        out += u" encoding=\"UTF-8\"";
    out += u" standalone=\"yes\"?>  <DATAPACKET Version=\"2.0\"><METADATA><FIELDS>";
    for (const PacketColumn& column : packet.columns) {
        out += u"<FIELD";
        for (const auto& [name, value] : column.declared)
            appendAttribute(out, name, value);
        out += u"/>";
    }
    out += u"</FIELDS><PARAMS";

    // The log takes the place of the one read, or comes first when there was none.
    const QString changeLog = insertedChangeLog(packet.records.size());
    // An empty log means no CHANGE_LOG at all: logWritten starts true, so a CHANGE_LOG found in
    // the params is dropped too.
    bool logWritten = changeLog.isEmpty();
    if (!logWritten && !hasAttribute(packet.params, u"CHANGE_LOG")) {
        appendAttribute(out, u"CHANGE_LOG", changeLog);
        logWritten = true;
    }
    for (const auto& [name, value] : packet.params) {
        if (sameName(name, u"CHANGE_LOG")) {
            if (!logWritten)
                appendAttribute(out, name, changeLog);
            logWritten = true;
        } else {
            appendAttribute(out, name, value);
        }
    }
    out += u"/></METADATA><ROWDATA>";

    for (const PacketRecord& record : packet.records) {
        out += u"<ROW RowState=\"";
        out += QString::number(kRowInserted);
        out += u'"';
        // Both bounds are checked, so a record shorter than the columns writes only the values it
        // has.
        for (qsizetype c = 0; c < packet.columns.size() && c < record.size(); ++c) {
            const QString& name = packet.columns[c].field.name;
            if (record[c] && isWritableColumnName(name))
                appendAttribute(out, name, *record[c]);
        }
        out += u"/>";
    }
    out += u"</ROWDATA></DATAPACKET>\r\n";
    return out;
}

EncodedDataPacket encodeDataPacket(const DataPacket& packet) {
    if (packet.encoding == PacketEncoding::Ansi) {
        const QString text = dataPacketText(packet, PacketEncoding::Ansi);
        QByteArray bytes = platform::toAnsi(text);
        // A character the code page lacks does not come back the same from fromAnsi, so the text
        // then falls through to UTF-8.
        if (platform::fromAnsi(bytes) == text)
            return {PacketEncoding::Ansi, bytes};
    }
    return {PacketEncoding::Utf8, dataPacketText(packet, PacketEncoding::Utf8).toUtf8()};
}

} // namespace settings
