#pragma once

#include "settings/datapacket.h"

#include <QByteArray>
#include <QString>

namespace settings {

// The text of the packet as the client dataset writes it, with one inserted version
// per record (RowState 4) and the CHANGE_LOG to match, so the file never grows with
// the edits. The columns and PARAMS come back as read; a null value is no attribute.
// The declaration names the encoding only for UTF-8, as the original does.
QString dataPacketText(const DataPacket& packet, PacketEncoding encoding);

struct EncodedDataPacket {
    PacketEncoding encoding;
    QByteArray bytes;
};

// The packet's bytes in its own flavour when the code page holds all of it, otherwise
// in UTF-8, so no value is ever lost to the code page.
EncodedDataPacket encodeDataPacket(const DataPacket& packet);

} // namespace settings
