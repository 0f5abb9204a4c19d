#pragma once

#include <optional>
#include <QList>
#include <QString>
#include <QStringView>
#include <utility>

// Parametros.xml is a client-dataset XML data packet:
//
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname=… fieldtype=… WIDTH=…/>…</FIELDS>
//   <PARAMS CHANGE_LOG="…"/></METADATA><ROWDATA><ROW RowState="4" name="value" …/>…</ROWDATA></DATAPACKET>
//
// These are the packet's contents as the store holds them between its reader
// (datapacketreader.h) and its writer (datapacketwriter.h).
namespace settings {

// What a column holds, from its declared type.
enum class FieldKind {
    Text,     // "string": 8-bit text, width in characters
    WideText, // "string.uni": any text, WIDTH in bytes (two per character)
    Memo,     // "bin.hex" holding text (SUBTYPE "Text" or "WideText"): no width limit
    Integer,  // "i4" and the other integer types
    Other,    // any other declared type: kept and written back as read
};

struct Field {
    QString name;
    FieldKind kind = FieldKind::Text;
    int width = 0; // largest number of characters kept; 0 = no limit
};

// Which flavour of packet a file is: no encoding in the declaration means the 8-bit
// Windows code page.
enum class PacketEncoding { Ansi, Utf8 };

// An element's attributes in file order, names as written.
using Attributes = QList<std::pair<QString, QString>>;

struct PacketColumn {
    Field field;
    Attributes declared; // the FIELD element's attributes, written back as read
};

using PacketValue = std::optional<QString>; // nullopt is a null field
using PacketRecord = QList<PacketValue>;    // one value per column, in column order

struct DataPacket {
    QList<PacketColumn> columns;
    QList<PacketRecord> records; // the current records only, in file order
    Attributes params;           // the PARAMS attributes as read; the writer makes CHANGE_LOG anew
    PacketEncoding encoding = PacketEncoding::Ansi;

    // The column of that name, matched without regard to case; -1 when there is none.
    qsizetype columnIndex(QStringView name) const;
};

// Names in a packet match without regard to case.
bool sameName(QStringView a, QStringView b);
QString attributeValue(const Attributes& attributes, QStringView name);
bool hasAttribute(const Attributes& attributes, QStringView name);

// The column a FIELD element declares. A text column without a usable WIDTH keeps the
// standard width when it is one of ours, so its values stay cut.
PacketColumn declaredColumn(const QString& name, const Attributes& declared);

// The 23 standard columns, declared as the default packet declares them.
QList<PacketColumn> standardColumns();

// Whether a value of that column can be written as a ROW attribute: its name must be an
// XML name, and RowState is the row's own.
bool isWritableColumnName(QStringView name);

} // namespace settings
