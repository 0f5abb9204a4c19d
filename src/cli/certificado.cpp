// certificado: Comunicar Certificado ICP-BRASIL, the certificate the authority issued
// for the device's request (ativar --certificado icp-brasil), sent to the device. The
// file is recognised first: nothing but one certificate is ever sent.
#include "operations/certificado.h"

#include "cli/codigo.h"
#include "cli/comando.h"
#include "sat/resposta.h"

#include <QDir>

namespace cli {

namespace {

class Certificado final : public Comando {
public:
    Certificado()
        : Comando("certificado",
                  "Comunicar Certificado ICP-BRASIL: envia ao SAT o certificado emitido para o CSR de "
                  "\"ativar --certificado icp-brasil\" (ou renovacao-icp-brasil).",
                  {opcaoArquivoCodigo,
                   {"arquivo", "O certificado emitido pela autoridade certificadora, em PEM ou DER.", "CERTIFICADO"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        // Without --arquivo nothing is read and the command ends with a usage error naming the
        // option.
        if (!p.isSet(QStringLiteral("arquivo")))
            return Fim{ErroDeUso, QStringLiteral("Informe o certificado com --arquivo CERTIFICADO (PEM ou DER).")};
        const QString arquivo = p.value(QStringLiteral("arquivo"));
        // The file is read and recognised before the activation code is asked for, so a bad file
        // ends the command without a prompt; the refusal names the file with native separators.
        const operations::CertificadoLido lido = operations::certificadoDeArquivo(arquivo);
        if (lido.recusa)
            return Fim{ErroDeUso, QStringLiteral("%1 (%2)").arg(*lido.recusa, QDir::toNativeSeparators(arquivo))};
        const auto codigo = codigoVerificado(p, console);
        if (const Fim* fim = std::get_if<Fim>(&codigo))
            return *fim;
        // Only the verified code and the Base64 of the recognised certificate are captured; the
        // device is called when the Execucao runs, and a false return gives desfechoSemResposta's
        // outcome.
        return Execucao([codigo = std::get<QString>(codigo), certificado = lido.base64](Contexto& c) {
            if (!operations::comunicarCertificado(c.caminho, codigo, certificado))
                return desfechoSemResposta(c.caminho);
            // Success is the certificadoTransmitido code; sat::mensagemResposta turns the answer's
            // fields into its message.
            return lerResposta(c, operations::certificadoTransmitido, &sat::mensagemResposta);
        });
    }
};

} // namespace

const Comando& subcomando::certificado() {
    static const Certificado comando;
    return comando;
}

} // namespace cli
