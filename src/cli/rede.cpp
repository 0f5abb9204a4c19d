// rede: the network settings sent to the device, in the document the page writes.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "operations/operacoes.h"
#include "settings/campos.h"
#include "settings/confrede.h"
#include "settings/parameterstore.h"

namespace cli {

namespace {

// The network settings as the page's lists and boxes give them, by the store's names.
struct CampoDeRede {
    // The long option name looked up in the parser.
    const char* opcao;
    // The store field that receives the option's value.
    QStringView campo;
};
// Each option listed here is copied into the record only when it is given. Fields whose option is
// absent keep the defaults set in preparar or the values the record opened with.
constexpr CampoDeRede camposDeRede[] = {
    {"interface", settings::campo::tipoInter},
    {"ssid", settings::campo::SSID},
    {"seguranca", settings::campo::seg},
    {"chave", settings::campo::codigo},
    {"tipo-lan", settings::campo::tipoLan},
    {"ip", settings::campo::lanIP},
    {"mascara", settings::campo::lanMask},
    {"gateway", settings::campo::lanGW},
    {"dns1", settings::campo::lanDNS1},
    {"dns2", settings::campo::lanDNS2},
    {"usuario", settings::campo::usuario},
    {"senha", settings::campo::senha},
    {"proxy", settings::campo::proxy},
    {"proxy-ip", settings::campo::proxy_ip},
    {"proxy-porta", settings::campo::proxy_porta},
    {"proxy-usuario", settings::campo::proxy_user},
    {"proxy-senha", settings::campo::proxy_senha},
};

// Builds the network document from the options and sends it with the activation code. With
// --saida, ConfRede.xml is also written to a folder before anything is sent.
class Rede final : public Comando {
public:
    Rede()
        : Comando(
              "rede", "Config. da Rede: envia ao SAT a configuração da interface de rede.",
              {opcaoArquivoCodigo,
               {"interface", "Tipo de Interface: ETHE (o padrão) ou WIFI.", "TIPO"},
               {"ssid", "SSID da rede sem fio.", "SSID"},
               {"seguranca", "Segurança da rede sem fio: NONE, WEP, WPA-PERS ou WPA PROF.", "TIPO"},
               {"chave", "Chave da rede sem fio.", "CHAVE"},
               {"tipo-lan", "Tipo de LAN: DHCP (o padrão), IPFIX (IP fixo) ou PPPoE.", "TIPO"},
               {"ip", "IP (IP fixo).", "IP"},
               {"mascara", "Máscara (IP fixo).", "MASCARA"},
               {"gateway", "Gateway (IP fixo).", "IP"},
               {"dns1", "DNS 1 (IP fixo).", "IP"},
               {"dns2", "DNS 2 (IP fixo).", "IP"},
               {"usuario", "Usuário (PPPoE).", "USUARIO"},
               {"senha", "Senha (PPPoE).", "SENHA"},
               {"proxy", "Proxy: 0 (NÃO USA, o padrão), 1 (COM CONFIGURAÇÃO) ou 2 (TRANSPARENTE).", "N"},
               {"proxy-ip", "IP do proxy.", "IP"},
               {"proxy-porta", "Porta do proxy.", "PORTA"},
               {"proxy-usuario", "Usuário do proxy.", "USUARIO"},
               {"proxy-senha", "Senha do proxy.", "SENHA"},
               {"saida", "Pasta onde gravar o ConfRede.xml enviado, como a janela grava ao lado do programa.",
                "PASTA"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        auto lido = lerCodigo(p, console, variavelDoCodigo, QStringLiteral("arquivo-codigo"),
                              QStringLiteral("Código de Ativação do SAT"), false);
        if (auto* fim = std::get_if<Fim>(&lido))
            return *fim;
        // Unlike codigoVerificado, this path does not trim: the check runs on the code as given,
        // and that same text is what is sent.
        const QString codigo = std::get<CodigoLido>(lido).codigo; // sent as typed, as the page does
        if (const operations::Recusa recusa = operations::verificarCodigo(codigo))
            return Fim{ErroDeUso, *recusa};

        // The document is built by the same writer as the page's, from a record of the
        // store's fields that lives in memory only: the command line never writes
        // Parametros.xml.
        settings::ParameterStore registro;
        // The record opens from a resource path, not a file on disk; a failure ends the command
        // with the store's own message.
        if (const settings::StoreResult aberto =
                registro.open(QStringLiteral(":/sem-arquivo/Parametros.xml"));
            !aberto)
            return Fim{ErroDeUso, aberto.message()};
        registro.edit();
        // The defaults are set before the given options, so an option overrides its default; with
        // no options, the document carries ETHE, DHCP and proxy 0.
        registro.setText(settings::campo::tipoInter, QStringLiteral("ETHE"));
        registro.setText(settings::campo::tipoLan, QStringLiteral("DHCP"));
        registro.setText(settings::campo::proxy, QStringLiteral("0"));
        for (const CampoDeRede& campo : camposDeRede)
            if (p.isSet(QLatin1String(campo.opcao)))
                registro.setText(campo.campo, p.value(QLatin1String(campo.opcao)));
        registro.post();
        // nullopt means some value holds characters XML cannot carry, and the command ends before
        // any file is written or anything is sent.
        const std::optional<QByteArray> documento = settings::documentoConfRede(registro);
        if (!documento)
            return Fim{ErroDeUso, QStringLiteral("Um dos valores contém caracteres que o XML não admite.")};
        // The file is written during preparation, so it exists even when the device later gives no
        // answer.
        if (p.isSet(QStringLiteral("saida"))) {
            QString motivo;
            if (!settings::geraxml(registro, p.value(QStringLiteral("saida")), &motivo))
                return Fim{ErroDeUso,
                           QStringLiteral("Não foi possível gravar o arquivo ConfRede.xml: %1.").arg(motivo)};
        }
        // What the device receives is the document as the window reads it back from the file.
        const QByteArray enviado = settings::semQuebrasDeLinha(*documento);
        // The lambda captures by copy, so codigo and enviado survive the end of preparar and of
        // registro.
        return Execucao([=](Contexto& c) {
            if (!operations::configurarRede(c.caminho, codigo, enviado))
                return desfechoSemResposta(c.caminho);
            // Success means the second field equals operations::redeConfigurada; the console text
            // comes from operations::mensagemDaRede.
            return lerResposta(c, operations::redeConfigurada, &operations::mensagemDaRede);
        });
    }
};

} // namespace

const Comando& subcomando::rede() {
    static const Rede comando;
    return comando;
}

} // namespace cli
