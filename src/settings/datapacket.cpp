/*
 * Builds the column descriptions of a data packet and answers the name lookups used on its
 * attributes and columns. declaredColumn turns a FIELD element's attributes into a Field. It takes
 * the kind from the declared type and subtype, and the width from WIDTH, or from the standard
 * table when WIDTH is unusable. standardColumns runs the same path over kStandardColumns, so
 * standard and read columns are built alike. Every name comparison goes through sameName, which
 * ignores case.
 */
#include "settings/datapacket.h"

#include "settings/campos.h"

#include <algorithm>

namespace settings {

namespace {

const StandardColumn* standardColumn(QStringView name) {
    for (const StandardColumn& column : kStandardColumns) {
        if (sameName(column.name, name))
            return &column;
    }
    return nullptr;
}

// Type and subtype are matched without regard to case. A bin.hex with any other subtype, or none,
// is Other, so its width becomes 0.
FieldKind kindOf(QStringView type, QStringView subtype) {
    if (sameName(type, u"string"))
        return FieldKind::Text;
    if (sameName(type, u"string.uni"))
        return FieldKind::WideText;
    if (sameName(type, u"bin.hex")) {
        if (sameName(subtype, u"Text"))
            return FieldKind::Memo;
        if (sameName(subtype, u"WideText"))
            return FieldKind::WideText;
        return FieldKind::Other;
    }
    // Only these five integer types count; any other type name, such as "ui4", falls through to
    // Other.
    for (QStringView integerType : {u"i1", u"i2", u"i4", u"ui1", u"ui2"}) {
        if (sameName(type, integerType))
            return FieldKind::Integer;
    }
    return FieldKind::Other;
}

// The first character must be a letter or "_", the rest letters, digits, "_", "-" or ".". A colon
// is refused, and QChar's letter test takes letters beyond ASCII.
bool isXmlName(QStringView name) {
    if (name.isEmpty())
        return false;
    const QChar head = name.front();
    if (!head.isLetter() && head != u'_')
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.'; });
}

} // namespace

bool sameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The first match wins. A missing attribute and an empty one both give an empty string;
// hasAttribute tells them apart.
QString attributeValue(const Attributes& attributes, QStringView name) {
    for (const auto& [key, value] : attributes) {
        if (sameName(key, name))
            return value;
    }
    return {};
}

bool hasAttribute(const Attributes& attributes, QStringView name) {
    return std::any_of(attributes.begin(), attributes.end(),
                       [name](const auto& a) { return sameName(a.first, name); });
}

// With two columns whose names differ only in case, the earlier one is returned.
qsizetype DataPacket::columnIndex(QStringView name) const {
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (sameName(columns[c].field.name, name))
            return c;
    }
    return -1;
}

PacketColumn declaredColumn(const QString& name, const Attributes& declared) {
    const QString type = attributeValue(declared, u"fieldtype");
    const QString subtype = attributeValue(declared, u"SUBTYPE");
    bool widthOk = false;
    // A WIDTH with blanks around it, such as " 32 ", still reads; anything else that is not a
    // whole number above 0 falls back.
    int width = attributeValue(declared, u"WIDTH").trimmed().toInt(&widthOk);
    const bool isBlob = sameName(type, u"bin.hex");
    if (!widthOk || width <= 0) {
        const StandardColumn* standard = standardColumn(name);
        // SSID declared "string" with no WIDTH gets the table's 32. If the declared type differs
        // from the table's, or the column is not a standard one, it gets 0.
        width = standard != nullptr && sameName(standard->type, type) ? standard->declaredWidth : 0;
    }

    Field field;
    field.name = name;
    field.kind = kindOf(type, subtype);
    switch (field.kind) {
    case FieldKind::Text:
        field.width = width;
        break;
    case FieldKind::WideText:
        // string.uni declares bytes, two per character; a blob's WIDTH is no limit.
        field.width = isBlob ? 0 : width / 2;
        break;
    case FieldKind::Memo:
    case FieldKind::Integer:
    case FieldKind::Other:
        field.width = 0;
        break;
    }
    return {field, declared};
}

QList<PacketColumn> standardColumns() {
    QList<PacketColumn> columns;
    for (const StandardColumn& column : kStandardColumns) {
        const QString name = column.name.toString();
        Attributes declared{{QStringLiteral("attrname"), name},
                            {QStringLiteral("fieldtype"), column.type.toString()}};
        // SUBTYPE and WIDTH are added only when the table has them, so TipoCert's FIELD carries
        // neither.
        if (!column.subtype.isEmpty())
            declared.append({QStringLiteral("SUBTYPE"), column.subtype.toString()});
        if (column.declaredWidth > 0)
            declared.append({QStringLiteral("WIDTH"), QString::number(column.declaredWidth)});
        columns.append(declaredColumn(name, declared));
    }
    return columns;
}

bool isWritableColumnName(QStringView name) {
    // RowState is refused in any case spelling, since sameName ignores case.
    return isXmlName(name) && !sameName(name, u"RowState");
}

} // namespace settings
