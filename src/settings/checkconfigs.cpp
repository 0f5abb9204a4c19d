#include "settings/checkconfigs.h"

#include "settings/atomicfile.h"
#include "settings/campos.h"
#include "settings/datapacketwriter.h"
#include "settings/parameterstore.h"

#include <QDir>
#include <QFileInfo>
#include <utility>

namespace settings {

QByteArray defaultConfRedeXml() {
    return QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config>"
                             "<tipoInter>ETHE</tipoInter>"
                             "<tipoLan>DHCP</tipoLan>"
                             "<proxy>0</proxy></config>\r\n");
}

QByteArray defaultParametrosXml() {
    // One record on the standard columns, written by the store's own writer: the
    // fields listed here hold these values, the others are null.
    const std::pair<QStringView, QStringView> defaults[] = {
        {campo::tipoInter, u"ETHE"}, {campo::SSID, u""},        {campo::codigo, u""},
        {campo::tipoLan, u"DHCP"},   {campo::lanIP, u""},       {campo::lanMask, u""},
        {campo::lanGW, u""},         {campo::lanDNS1, u""},     {campo::lanDNS2, u""},
        {campo::usuario, u""},       {campo::senha, u""},       {campo::proxy, u"0"},
        {campo::proxy_ip, u""},      {campo::proxy_porta, u""}, {campo::proxy_user, u""},
        {campo::proxy_senha, u""},   {campo::uf, u"35"},
    };
    DataPacket packet;
    packet.columns = standardColumns();
    PacketRecord record(packet.columns.size());
    for (qsizetype c = 0; c < packet.columns.size(); ++c) {
        for (const auto& [name, value] : defaults) {
            if (sameName(packet.columns[c].field.name, name))
                record[c] = value.toString();
        }
    }
    packet.records.append(record);
    return encodeDataPacket(packet).bytes;
}

namespace {

// Writes the default unless a file of that name exists; false when it could not
// be written. A directory of that name is no file, and writing over it fails.
bool ensureFile(const QString& path, const QByteArray& content) {
    if (QFileInfo(path).isFile())
        return true;
    return writeFileAtomically(path, content);
}

QString creationFailedMessage(QLatin1String fileName) {
    return QStringLiteral("Não foi possível criar o arquivo de configuração \"%1\"!").arg(fileName);
}

} // namespace

void CheckConfigs(const QString& exeDir, const std::function<void(const QString&)>& showMessage) {
    const QDir dir(exeDir);
    if (!ensureFile(dir.filePath(kConfRedeFileName), defaultConfRedeXml())) {
        if (showMessage)
            showMessage(creationFailedMessage(kConfRedeFileName));
        return;
    }
    if (!ensureFile(dir.filePath(kParametrosFileName), defaultParametrosXml())) {
        if (showMessage)
            showMessage(creationFailedMessage(kParametrosFileName));
    }
}

} // namespace settings
