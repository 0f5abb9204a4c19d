// The parameter store's reader on any Parametros.xml. When the bytes read, what the
// writer makes of them must read again to the same columns and records, and writing
// that once more gives the same bytes.
#include "comum.h"
#include "settings/datapacketreader.h"
#include "settings/datapacketwriter.h"

#include <QByteArray>
#include <QString>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const QByteArray bytes(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(tamanho));

    const settings::DataPacketRead lido = settings::readDataPacket(bytes);
    if (!lido.packet) {
        // A packet that does not read must still give a reason, shaped as a message ending in ")"
        // that contains "(linha ".
        EXIGIR(lido.error.endsWith(u')') && lido.error.contains(u"(linha "),
               "um pacote ilegível dá a razão, com a linha e a coluna");
        return 0;
    }

    // Round trip: encode what was read, then read those bytes again; the comparisons below need
    // both packets.
    const settings::EncodedDataPacket escrito = settings::encodeDataPacket(*lido.packet);
    const settings::DataPacketRead relido = settings::readDataPacket(escrito.bytes);
    if (!relido.packet)
        std::fprintf(stderr, "%s\n", qPrintable(relido.error));
    EXIGIR(relido.packet.has_value(), "o que o escritor grava o leitor lê de novo");
    // The writer reports the encoding it chose, and the reader must find that same encoding in the
    // bytes.
    EXIGIR(relido.packet->encoding == escrito.encoding, "lido de novo na codificação em que foi gravado");

    const settings::DataPacket& a = *lido.packet;
    const settings::DataPacket& b = *relido.packet;
    EXIGIR(a.columns.size() == b.columns.size(), "as mesmas colunas");
    // Columns are compared by position, so a writer that reorders them fails here even with the
    // same set of names.
    for (qsizetype c = 0; c < a.columns.size(); ++c) {
        const settings::Field& x = a.columns[c].field;
        const settings::Field& y = b.columns[c].field;
        EXIGIR(x.name == y.name && x.kind == y.kind && x.width == y.width,
               "as mesmas colunas, na mesma ordem");
    }
    EXIGIR(a.records.size() == b.records.size(), "o mesmo número de registros");
    for (qsizetype r = 0; r < a.records.size(); ++r) {
        // Indexing b's records with a's column count relies on the equal column counts checked
        // above.
        for (qsizetype c = 0; c < a.columns.size(); ++c) {
            const settings::PacketValue& x = a.records[r].value(c);
            const settings::PacketValue& y = b.records[r].value(c);
            // A column whose name no ROW attribute can carry is never written.
            if (!settings::isWritableColumnName(a.columns[c].field.name))
                continue;
            // Both values are printed, a null one as "(nulo)", before the check stops the run.
            if (x != y)
                std::fprintf(stderr, "registro %lld, campo %s: \"%s\" / \"%s\"\n", static_cast<long long>(r),
                             qPrintable(a.columns[c].field.name),
                             qPrintable(x.value_or(QStringLiteral("(nulo)"))),
                             qPrintable(y.value_or(QStringLiteral("(nulo)"))));
            EXIGIR(x == y, "os mesmos valores em cada registro");
        }
    }
    // Encoding the reread packet must give the first encoding's bytes again.
    EXIGIR(settings::encodeDataPacket(b).bytes == escrito.bytes,
           "gravar de novo o que foi relido dá os mesmos bytes");
    return 0;
}
