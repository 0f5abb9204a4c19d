/*
 * Keeps one DataPacket in memory as an editable record set and moves it to and from disk. open
 * fills it through readDataPacket. Reads go through currentRecord, which is the edit buffer while
 * editing and the record at m_current otherwise. Setters copy the current record into m_buffer
 * through edit, and post commits it back, marking the store modified only on a real change.
 * writeBackIfNeeded posts, encodes with encodeDataPacket, writes atomically and keeps the flavour
 * it used.
 */
#include "settings/parameterstore.h"

#include "platform/codepage.h"
#include "settings/atomicfile.h"
#include "settings/datapacketreader.h"
#include "settings/datapacketwriter.h"
#include "settings/xmlescape.h"

#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settings {

namespace {

// Replaces with '?' every character a field cannot keep: one XML cannot carry
// (the file would become unreadable) and, for 8-bit fields, one outside the
// code page. One '?' per character, so nothing in the middle disappears.
QString sanitized(const QString& value, bool eightBit) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size();) {
        const qsizetype units = xmlCharLength(value, i);
        bool keep = units > 0;
        // Only characters from U+0080 up are checked against the code page, and a surrogate pair
        // is checked as one string.
        if (keep && eightBit && value.at(i).unicode() >= 0x80)
            keep = platform::ansiCanEncode(value.mid(i, units));
        if (keep)
            out.append(value.constData() + i, units);
        else
            out += u'?';
        i += std::max<qsizetype>(units, 1);
    }
    return out;
}

QString cutToWidth(QString value, int width) {
    // A width of zero or less means no limit.
    if (width <= 0 || value.size() <= width)
        return value;
    qsizetype keep = width;
    // A cut that would end on a high surrogate keeps one unit fewer: width 3 on "ab" followed by a
    // pair keeps "ab".
    if (value.at(keep - 1).isHighSurrogate())
        --keep; // never keep half of a pair
    value.truncate(keep);
    return value;
}

} // namespace

ParameterStore::ParameterStore() {
    reset();
}

QString ParameterStore::defaultPath() {
    return QDir::current().absoluteFilePath(kParametrosFileName);
}

void ParameterStore::reset() {
    m_packet = DataPacket();
    m_packet.columns = standardColumns();
    m_path.clear();
    m_open = false;
    m_modified = false;
    m_current = 0;
    m_editing = false;
    m_editCreatesRecord = false;
    m_buffer.clear();
}

StoreResult ParameterStore::open(const QString& path) {
    // A second open is ignored even for another path; otherwise reset clears everything left from
    // before.
    if (m_open)
        return StoreResult::success();
    reset();
    const QString absolute = QFileInfo(path).absoluteFilePath();
    if (!QFileInfo::exists(absolute)) {
        // No file yet: the record starts empty and the write-back creates it.
        m_path = absolute;
        m_open = true;
        return StoreResult::success();
    }

    QFile file(absolute);
    if (!file.open(QIODevice::ReadOnly)) {
        return StoreResult::failure(
            QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2.").arg(absolute, file.errorString()));
    }
    const QByteArray bytes = file.readAll();
    // A read error shows only in the device's error state, so that state is checked after readAll.
    if (file.error() != QFileDevice::NoError) {
        return StoreResult::failure(
            QStringLiteral("Não foi possível ler o arquivo \"%1\": %2.").arg(absolute, file.errorString()));
    }

    DataPacketRead read = readDataPacket(bytes);
    // m_open stays false from reset here, so writeBackIfNeeded will never write over the
    // unreadable file.
    if (!read.packet) {
        return StoreResult::failure(
            QStringLiteral("Erro ao ler o arquivo \"%1\": %2.").arg(absolute, read.error));
    }
    m_packet = std::move(*read.packet);
    m_path = absolute;
    m_open = true;
    return StoreResult::success();
}

QList<ParameterStore::Field> ParameterStore::fields() const {
    QList<Field> list;
    list.reserve(m_packet.columns.size());
    for (const PacketColumn& column : m_packet.columns)
        list.append(column.field);
    return list;
}

const PacketRecord* ParameterStore::currentRecord() const {
    if (m_editing)
        return &m_buffer;
    // With no records, or m_current out of range, there is no record to read and every field reads
    // as null.
    if (m_current >= 0 && m_current < m_packet.records.size())
        return &m_packet.records[m_current];
    return nullptr;
}

PacketValue ParameterStore::valueOf(QStringView name) const {
    const qsizetype column = fieldIndex(name);
    const PacketRecord* record = currentRecord();
    if (column < 0 || record == nullptr || column >= record->size())
        return std::nullopt;
    return record->at(column);
}

QString ParameterStore::text(QStringView name) const {
    return valueOf(name).value_or(QString());
}

int ParameterStore::integer(QStringView name, bool* ok) const {
    const qsizetype column = fieldIndex(name);
    bool converted = false;
    int number = 0;
    // Only a known column is looked at. Text is trimmed, so " 42 " reads 42. A null value counts
    // as a number only for an Integer field: it gives 0 with ok true, while a null Text field
    // gives 0 with ok false.
    if (column >= 0) {
        const PacketValue value = valueOf(name);
        if (value)
            number = value->trimmed().toInt(&converted);
        else
            converted = m_packet.columns[column].field.kind == FieldKind::Integer;
    }
    if (ok != nullptr)
        *ok = converted;
    return converted ? number : 0;
}

bool ParameterStore::isNull(QStringView name) const {
    return !valueOf(name).has_value();
}

void ParameterStore::first() {
    // Posting first commits the edit to the record it was made on before m_current moves.
    post();
    m_current = 0;
}

void ParameterStore::edit() {
    if (m_editing)
        return;
    // A blank record with one slot per column goes into the buffer and joins the records only on
    // post(), so cancel() leaves the store with none.
    if (m_packet.records.isEmpty()) {
        m_current = 0;
        m_buffer = PacketRecord(m_packet.columns.size());
        m_editCreatesRecord = true;
    } else {
        // An out-of-range m_current is pulled back to the first record before its copy is taken.
        if (m_current < 0 || m_current >= m_packet.records.size())
            m_current = 0;
        m_buffer = m_packet.records[m_current];
        m_editCreatesRecord = false;
    }
    m_editing = true;
}

bool ParameterStore::assign(qsizetype column, PacketValue value) {
    // These checks run before edit(), so a refused assignment does not start an edit.
    if (column < 0)
        return false;
    // A column whose name cannot be a ROW attribute could never be written.
    if (!isWritableColumnName(m_packet.columns[column].field.name))
        return false;
    edit();
    m_buffer[column] = std::move(value);
    return true;
}

bool ParameterStore::setText(QStringView name, const QString& value) {
    const qsizetype column = fieldIndex(name);
    if (column < 0)
        return false;
    const Field& field = m_packet.columns[column].field;
    // Text and Memo are checked against the code page, while WideText and Other keep anything XML
    // can carry. Memo is not cut to a width. For an Integer field, " 007 " is stored as "7", and
    // "x" is refused with nothing changed.
    switch (field.kind) {
    case FieldKind::Text:
        return assign(column, cutToWidth(sanitized(value, true), field.width));
    case FieldKind::WideText:
        return assign(column, cutToWidth(sanitized(value, false), field.width));
    case FieldKind::Memo:
        return assign(column, sanitized(value, true));
    case FieldKind::Integer: {
        const QString trimmed = value.trimmed();
        if (trimmed.isEmpty())
            return assign(column, std::nullopt);
        bool ok = false;
        const int number = trimmed.toInt(&ok);
        return ok && assign(column, QString::number(number));
    }
    case FieldKind::Other:
        return assign(column, sanitized(value, false));
    }
    return false;
}

bool ParameterStore::setInteger(QStringView name, int value) {
    return setText(name, QString::number(value));
}

bool ParameterStore::setNull(QStringView name) {
    return assign(fieldIndex(name), std::nullopt);
}

void ParameterStore::post() {
    if (!m_editing)
        return;
    // A created record is appended, becomes current and always marks the store modified, even when
    // left blank; an existing record marks it only when the buffer differs.
    if (m_editCreatesRecord) {
        m_packet.records.append(m_buffer);
        m_current = m_packet.records.size() - 1;
        m_modified = true;
    } else if (m_packet.records[m_current] != m_buffer) {
        m_packet.records[m_current] = m_buffer;
        m_modified = true;
    }
    m_editing = false;
    m_editCreatesRecord = false;
    m_buffer.clear();
}

void ParameterStore::cancel() {
    m_editing = false;
    m_editCreatesRecord = false;
    m_buffer.clear();
}

ParameterStore::Encoding ParameterStore::encodingForWrite() const {
    return encodeDataPacket(m_packet).encoding;
}

QByteArray ParameterStore::toDataPacket() const {
    return encodeDataPacket(m_packet).bytes;
}

StoreResult ParameterStore::writeBackIfNeeded() {
    post();
    if (!m_open)
        return StoreResult::success();
    // An unchanged store is still written when its file is missing, so opening a path with no file
    // creates that file at the end of the run.
    if (!m_modified && QFileInfo::exists(m_path))
        return StoreResult::success();

    const auto [encoding, bytes] = encodeDataPacket(m_packet);

    // Written beside the target and renamed over it only when complete and
    // flushed: the old file stays whole whatever happens before.
    QString reason;
    if (!writeFileAtomically(m_path, bytes, &reason)) {
        return StoreResult::failure(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2.").arg(m_path, reason));
    }

    m_modified = false;
    // The flavour actually written becomes the packet's, so a packet that fell back to UTF-8 skips
    // the code-page attempt on later writes.
    m_packet.encoding = encoding;
    return StoreResult::success();
}

} // namespace settings
