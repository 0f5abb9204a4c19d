// associar: the commercial application's signature, from the command line or a file.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "validation/cnpj.h"

namespace cli {

namespace {

// A subcommand whose preparar checks every input and returns either a Fim, a usage error with its
// message, or an Execucao that makes the device call only when it is run with a Contexto.
class Associar final : public Comando {
public:
    Associar()
        : Comando(
              "associar", "Associar Aplic. Comercial.",
              {opcaoArquivoCodigo,
               {"cnpj-contribuinte", "CNPJ do Contribuinte.", "CNPJ"},
               {"cnpj-software-house", "CNPJ da Software House.", "CNPJ"},
               {"assinatura", "Assinatura da Aplic. Comercial (Forma de envio: Texto).", "TEXTO"},
               {"arquivo-assinatura", "Arquivo com a assinatura (Forma de envio: Arquivo).", "ARQUIVO"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        // In the page's order: the two CNPJs, the signature (a file read), the code, the
        // signature not empty.
        const QString contribuinte = digitosDoCnpj(p.value(QStringLiteral("cnpj-contribuinte")));
        if (!validation::isCNPJ(contribuinte))
            return Fim{ErroDeUso, operations::cnpjContribuinteInvalido};
        const QString softwareHouse = digitosDoCnpj(p.value(QStringLiteral("cnpj-software-house")));
        if (!validation::isCNPJ(softwareHouse))
            return Fim{ErroDeUso, operations::cnpjSoftwareHouseInvalido};
        // The typed signature is trimmed; when --arquivo-assinatura is also set, the file's text
        // replaces it whole, so the file wins over --assinatura.
        QString assinatura = aparar(p.value(QStringLiteral("assinatura")));
        if (p.isSet(QStringLiteral("arquivo-assinatura"))) {
            const operations::AssinaturaLida lida =
                operations::assinaturaDeArquivo(p.value(QStringLiteral("arquivo-assinatura")));
            // A file that cannot be used ends the command here with the reader's own refusal text,
            // before the activation code is asked for.
            if (lida.recusa)
                return Fim{ErroDeUso, *lida.recusa};
            assinatura = lida.texto;
        }
        const auto lido = codigoVerificado(p, console);
        if (const Fim* fim = std::get_if<Fim>(&lido))
            return *fim;
        const QString codigo = std::get<QString>(lido);
        // The emptiness check comes after the code is read, so an empty signature is reported only
        // once the code has been accepted; the signature is trimmed for this test but passed on as
        // read.
        if (aparar(assinatura).isEmpty())
            return Fim{ErroDeUso, operations::assinaturaVazia};
        const operations::Associacao associacao{contribuinte, softwareHouse, assinatura, codigo};
        return Execucao([=](Contexto& c) {
            // A false return means no answer to read, and the outcome comes from
            // desfechoSemResposta; otherwise the answer is read with operations::associado as the
            // expected code.
            if (!operations::associar(c.caminho, associacao))
                return desfechoSemResposta(c.caminho);
            return lerResposta(c, operations::associado, &operations::mensagemDaAssociacao);
        });
    }
};

} // namespace

const Comando& subcomando::associar() {
    // Built once, on the first call, and shared by every later call.
    static const Associar comando;
    return comando;
}

} // namespace cli
