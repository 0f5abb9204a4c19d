#pragma once

#include "settings/datapacket.h"

#include <optional>
#include <QByteArray>
#include <QString>

namespace settings {

// A data packet read from the bytes of a file, or why it could not be.
struct DataPacketRead {
    std::optional<DataPacket> packet;
    QString error; // the reason, ending in the reader's "(linha L, coluna C)"
};

// Reads the bytes of a Parametros.xml as the original format writes them: the columns
// that METADATA declares, then those of the 23 standard ones it does not declare (null
// unless a row carries a value under that name all the same); every version of a row with its RowState flags,
// resolved through the CHANGE_LOG into the current records; values in the 8-bit Windows code page or in the
// encoding the declaration or a byte-order mark names. Anything after the packet must be well-formed too: a
// damaged tail is a damaged file.
DataPacketRead readDataPacket(const QByteArray& bytes);

} // namespace settings
