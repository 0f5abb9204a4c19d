#include "settings/datapacketreader.h"

#include "platform/codepage.h"
#include "settings/changelog.h"

#include <algorithm>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

namespace settings {

namespace {

// What the text of a file is, found from its byte-order mark or declaration. A
// declaration without an encoding means the 8-bit Windows code page.
struct DecodedPacket {
    QString text;             // used when decodedByUs
    bool decodedByUs = false; // otherwise the XML reader decodes the bytes
    PacketEncoding flavour = PacketEncoding::Ansi;
    QString error;
};

DecodedPacket decodePacket(const QByteArray& bytes) {
    DecodedPacket packet;
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        packet.flavour = PacketEncoding::Utf8;
        return packet;
    }

    QString encoding;
    if (bytes.startsWith("<?xml")) {
        const qsizetype end = bytes.indexOf("?>");
        const QString declaration = QString::fromLatin1(bytes.left(end < 0 ? 256 : end));
        static const QRegularExpression kEncoding(QStringLiteral("\\bencoding\\s*=\\s*[\"']([^\"']*)[\"']"));
        const QRegularExpressionMatch match = kEncoding.match(declaration);
        if (match.hasMatch())
            encoding = match.captured(1).trimmed();
    }

    if (encoding.isEmpty()) {
        packet.text = platform::fromAnsi(bytes);
        packet.decodedByUs = true;
        return packet;
    }
    if (sameName(encoding, u"UTF-8") || sameName(encoding, u"UTF8")) {
        packet.flavour = PacketEncoding::Utf8;
        return packet;
    }
    // Qt without ICU (as on Windows) knows no Windows code page by name.
    if (sameName(encoding, u"windows-1252") || sameName(encoding, u"cp1252")) {
        packet.text = platform::fromWindows1252(bytes);
        packet.decodedByUs = true;
        return packet;
    }
    QStringDecoder decoder(encoding.toLatin1().constData());
    if (!decoder.isValid()) {
        packet.error = QStringLiteral("codificação \"%1\" desconhecida").arg(encoding);
        return packet;
    }
    packet.text = decoder.decode(bytes);
    packet.decodedByUs = true;
    // Single-byte code pages are the 8-bit flavour; wider ones are written back as UTF-8.
    packet.flavour =
        encoding.startsWith(u"UTF", Qt::CaseInsensitive) || encoding.startsWith(u"UCS", Qt::CaseInsensitive)
            ? PacketEncoding::Utf8
            : PacketEncoding::Ansi;
    return packet;
}

// The element's attributes as written back. A prefixed name takes its namespace
// declaration along (it may have been made on an ancestor that is not written back
// as read), so the element reads again on its own.
Attributes attributesOf(const QXmlStreamReader& reader) {
    Attributes list;
    QStringList declared;
    const QXmlStreamAttributes attributes = reader.attributes();
    list.reserve(attributes.size());
    for (const QXmlStreamAttribute& attribute : attributes) {
        const QString prefix = attribute.prefix().toString();
        if (!prefix.isEmpty() && prefix != u"xml" && !declared.contains(prefix)) {
            list.append({QStringLiteral("xmlns:") + prefix, attribute.namespaceUri().toString()});
            declared.append(prefix);
        }
        list.append({attribute.qualifiedName().toString(), attribute.value().toString()});
    }
    return list;
}

// What the elements of a packet hold, before the versions are resolved.
struct PacketElements {
    QList<PacketColumn> columns;
    Attributes params;
    QList<RowVersion> versions;
};

class PacketParser {
public:
    explicit PacketParser(QXmlStreamReader& reader) : m_reader(reader) {}

    // The packet's elements, or the reason it is none (with the reader's place).
    std::optional<PacketElements> parse(QString* error);

private:
    QString failure(const QString& reason) const {
        return QStringLiteral("%1 (linha %2, coluna %3)")
            .arg(reason)
            .arg(m_reader.lineNumber())
            .arg(m_reader.columnNumber());
    }
    QString readerFailure() const {
        // The whole file is here: running out of data is an error, not a pause.
        if (m_reader.error() == QXmlStreamReader::PrematureEndOfDocumentError)
            return failure(QStringLiteral("o arquivo termina antes do fim do documento"));
        return failure(m_reader.errorString());
    }
    bool readFields(PacketElements& elements, QString* error);
    void readRows(PacketElements& elements);

    QXmlStreamReader& m_reader;
};

std::optional<PacketElements> PacketParser::parse(QString* error) {
    if (!m_reader.readNextStartElement()) {
        *error = m_reader.hasError() ? readerFailure()
                                     : failure(QStringLiteral("o arquivo não contém nenhum elemento XML"));
        return std::nullopt;
    }
    if (m_reader.name() != u"DATAPACKET") {
        *error = failure(
            QStringLiteral("o elemento principal é <%1>, não <DATAPACKET>").arg(m_reader.name().toString()));
        return std::nullopt;
    }

    PacketElements elements;
    bool declaresFields = false;
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() == u"METADATA") {
            while (m_reader.readNextStartElement()) {
                if (m_reader.name() == u"FIELDS") {
                    declaresFields = true;
                    if (!readFields(elements, error))
                        return std::nullopt;
                } else if (m_reader.name() == u"PARAMS") {
                    elements.params = attributesOf(m_reader);
                    m_reader.skipCurrentElement();
                } else {
                    m_reader.skipCurrentElement();
                }
            }
        } else if (m_reader.name() == u"ROWDATA") {
            readRows(elements);
        } else {
            m_reader.skipCurrentElement();
        }
    }
    while (!m_reader.hasError() && !m_reader.atEnd())
        m_reader.readNext();
    if (m_reader.hasError()) {
        *error = readerFailure();
        return std::nullopt;
    }
    if (!declaresFields) {
        *error = failure(QStringLiteral("o pacote de dados não declara seus campos (METADATA/FIELDS)"));
        return std::nullopt;
    }
    return elements;
}

bool PacketParser::readFields(PacketElements& elements, QString* error) {
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() == u"FIELD") {
            const Attributes declared = attributesOf(m_reader);
            const QString name = attributeValue(declared, u"attrname");
            if (name.isEmpty()) {
                *error = failure(QStringLiteral("campo sem nome (FIELD sem attrname)"));
                return false;
            }
            elements.columns.append(declaredColumn(name, declared));
        }
        m_reader.skipCurrentElement();
    }
    return true;
}

void PacketParser::readRows(PacketElements& elements) {
    while (m_reader.readNextStartElement()) {
        if (m_reader.name() == u"ROW") {
            RowVersion version;
            for (auto& [name, value] : attributesOf(m_reader)) {
                if (sameName(name, u"RowState"))
                    version.state = value.trimmed().toInt();
                else if (isWritableColumnName(name)) // what could not be written back is not read either
                    version.attributes.append({name, value});
            }
            elements.versions.append(version);
        }
        m_reader.skipCurrentElement();
    }
}

// A row attribute names its column exactly, or else without regard to case.
qsizetype columnNamed(const DataPacket& packet, const QString& name) {
    for (qsizetype c = 0; c < packet.columns.size(); ++c) {
        if (packet.columns[c].field.name == name)
            return c;
    }
    return packet.columnIndex(name);
}

} // namespace

DataPacketRead readDataPacket(const QByteArray& bytes) {
    const DecodedPacket decoded = decodePacket(bytes);
    if (!decoded.error.isEmpty())
        return {std::nullopt, decoded.error + QStringLiteral(" (linha 1, coluna 1)")};

    QXmlStreamReader reader;
    if (decoded.decodedByUs)
        reader.addData(decoded.text);
    else
        reader.addData(bytes);
    QString error;
    std::optional<PacketElements> elements = PacketParser(reader).parse(&error);
    if (!elements)
        return {std::nullopt, error};

    DataPacket packet;
    packet.columns = std::move(elements->columns);
    packet.params = std::move(elements->params);
    packet.encoding = decoded.flavour;

    // Our columns that the file does not declare are added, so every operation finds
    // its fields; they are null unless a row carries a value under that name.
    for (PacketColumn& standard : standardColumns()) {
        if (packet.columnIndex(standard.field.name) < 0)
            packet.columns.append(std::move(standard));
    }

    // Each current record takes its values from its versions, oldest first; a later
    // version carries the fields it changed, so an absent attribute there keeps the
    // earlier value.
    const QList<RowVersion>& versions = elements->versions;
    for (const QList<qsizetype>& chain :
         currentRecordVersions(versions, attributeValue(packet.params, u"CHANGE_LOG"))) {
        PacketRecord record(packet.columns.size());
        for (const qsizetype v : chain) {
            for (const auto& [name, value] : versions[v].attributes) {
                const qsizetype column = columnNamed(packet, name);
                if (column >= 0)
                    record[column] = value;
            }
        }
        packet.records.append(std::move(record));
    }
    return {std::move(packet), QString()};
}

} // namespace settings
