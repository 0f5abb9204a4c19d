#include "settings/confrede.h"

#include "settings/atomicfile.h"
#include "settings/campos.h"
#include "settings/checkconfigs.h"
#include "settings/parameterstore.h"
#include "settings/xmlescape.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace settings {

namespace {

// One element with its value as character data; false when the value holds a
// character XML cannot carry.
bool escreverElemento(QString& saida, QStringView nome, QStringView valor) {
    if (!isXmlText(valor))
        return false;
    saida += u'<';
    saida += nome;
    saida += u'>';
    appendXmlEscaped(saida, valor, XmlEscape::CharacterData);
    saida += u"</";
    saida += nome;
    saida += u'>';
    return true;
}

} // namespace

std::optional<QByteArray> documentoConfRede(const ParameterStore& cds) {
    // The declaration as the default document spells it, then the elements with no
    // whitespace between them.
    QString documento = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><config>");
    bool valido = true;
    const auto elemento = [&](QStringView nome) {
        valido = valido && escreverElemento(documento, nome, cds.text(nome));
    };

    elemento(campo::tipoInter);
    if (cds.text(campo::tipoInter) == u"WIFI") {
        elemento(campo::SSID);
        elemento(campo::seg);
        if (cds.text(campo::seg) != u"NONE")
            elemento(campo::codigo);
    }

    elemento(campo::tipoLan);
    const QString tipoLan = cds.text(campo::tipoLan);
    if (tipoLan == u"IPFIX") {
        for (QStringView nome : {campo::lanIP, campo::lanMask, campo::lanGW, campo::lanDNS1, campo::lanDNS2})
            elemento(nome);
    } else if (tipoLan == u"PPPoE") {
        elemento(campo::usuario);
        elemento(campo::senha);
    }

    elemento(campo::proxy);
    // Read as a whole number: a value that is none (only a hand-edited file holds one)
    // is no proxy with configuration.
    bool numero = false;
    if (cds.integer(campo::proxy, &numero) == 1 && numero) {
        for (QStringView nome : {campo::proxy_ip, campo::proxy_porta, campo::proxy_user, campo::proxy_senha})
            elemento(nome);
    }

    if (!valido)
        return std::nullopt;
    // One line with CR LF, as the default document: the default record gives the very
    // bytes written at start-up.
    documento += u"</config>\r\n";
    return documento.toUtf8();
}

bool geraxml(const ParameterStore& cds, const QString& pasta, QString* motivo) {
    const std::optional<QByteArray> documento = documentoConfRede(cds);
    if (!documento) {
        if (motivo != nullptr)
            *motivo = QStringLiteral("um dos valores contém caracteres que o XML não admite");
        return false;
    }
    return writeFileAtomically(QDir(pasta).filePath(kConfRedeFileName), *documento, motivo);
}

ConfRedeLida lerConfRede(const QString& pasta) {
    const QString caminho = QDir(pasta).filePath(kConfRedeFileName);
    if (!QFileInfo::exists(caminho))
        return {std::nullopt, QStringLiteral("Arquivo ConfRede.xml não foi encontrado!")};
    const QString falha = QStringLiteral("Erro ao tentar acessar o arquivo ConfRede.xml!");
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return {std::nullopt, falha};
    const QByteArray bytes = arquivo.readAll();
    if (arquivo.error() != QFileDevice::NoError)
        return {std::nullopt, falha};

    return {semQuebrasDeLinha(bytes), QString()};
}

QByteArray semQuebrasDeLinha(const QByteArray& bytes) {
    // Line by line, nothing between the lines: LF, CR LF and a lone CR end a line.
    QByteArray linha;
    linha.reserve(bytes.size());
    for (const char c : bytes)
        if (c != '\n' && c != '\r')
            linha.append(c);
    return linha;
}

} // namespace settings
