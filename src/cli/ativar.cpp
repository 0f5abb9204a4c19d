// ativar: the activation, the code typed twice at a terminal. With an ICP-Brasil type
// the device answers with a certificate request (04006), this step's success: the
// request is written as PEM for the certificate authority, and `certificado` sends back
// what the authority issues.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "cli/respostajson.h"
#include "core/texto.h"
#include "operations/certificado.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"
#include "settings/atomicfile.h"

#include <QDir>
#include <QFileInfo>

namespace cli {

namespace {

// Printed only in text mode, after the request has been written or printed; JSON output never
// carries it.
const QString proximosPassos =
    QStringLiteral("Próximo passo: envie o CSR à autoridade certificadora ICP-Brasil e, com o certificado que ela "
                   "emitir (PEM ou DER), rode: ativacao-sat-cli certificado --arquivo CERTIFICADO");

// The request of a 04006 answer: printed alone on standard output (so that it can be
// redirected to a file) or written to --csr; the answer and what comes next go beside
// it. A request that cannot be written is printed instead, so that it is never lost.
Saida lerPedido(Contexto& c, const QString& arquivo) {
    const QByteArrayList campos = sat::campos(c.caminho.retorno());
    c.saida = respostaEmJson(c.caminho, campos);
    // An answer with fewer than two fields, or whose second field is not csrGerado, goes to
    // lerResposta like any other answer, with csrGerado as the expected code.
    if (campos.size() < 2 || campos[1] != operations::csrGerado)
        return lerResposta(c, operations::csrGerado, &operations::mensagemDaAtivacao);
    // With more than two fields the message is made from the fields; a shorter answer is shown as
    // the whole return decoded.
    QString mensagem = campos.size() > 2 ? sat::mensagemResposta(campos) : sat::decodificar(c.caminho.retorno());
    // The copy is needed because replace changes its string in place; each blank-line break of the
    // SEFAZ text becomes " - ", keeping the message on fewer lines.
    if (const std::optional<QString> sefaz = sat::textoSefaz(campos))
        mensagem += QStringLiteral("\nMensagem da SEFAZ: ") +
                    QString(*sefaz).replace(QStringLiteral("\n\n"), QStringLiteral(" - "));
    const std::optional<QByteArray> pem = operations::pedidoEmPem(campos);
    // A csrGerado answer without a usable request ends as Recusado; the message goes to standard
    // output only in text mode, the reason always to standard error.
    if (!pem) {
        if (!c.json)
            c.console.linha(mensagem);
        c.console.linhaDeErro(QStringLiteral("A resposta do SAT não traz o CSR (o sexto campo, em Base64): não há o "
                                             "que enviar à autoridade certificadora."));
        return Recusado;
    }
    c.saida.insert(QStringLiteral("csr"), QString::fromLatin1(*pem));
    // The outcome stays Sucesso unless the --csr file cannot be written; even then the request is
    // in c.saida and is printed below.
    Saida saida = Sucesso;
    bool gravado = false;
    if (!arquivo.isEmpty()) {
        // As the console writes files for the user: CR LF after every line.
        QString motivo;
        // The PEM is copied and each LF turned into CR LF before the atomic write; the PEM in
        // c.saida keeps its LF line ends.
        gravado = settings::writeFileAtomically(arquivo, QByteArray(*pem).replace("\n", "\r\n"), &motivo);
        if (gravado) {
            // The JSON output records the absolute path of the file written, with native
            // separators.
            c.saida.insert(QStringLiteral("arquivo"), QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath()));
        } else {
            c.console.linhaDeErro(QStringLiteral("Não foi possível gravar o CSR em \"%1\": %2. Ele segue na saída "
                                                 "padrão.")
                                      .arg(QDir::toNativeSeparators(arquivo), motivo));
            saida = ErroDeUso;
        }
    }
    // In JSON mode nothing is printed here: the answer, the csr and, when written, the arquivo
    // fields are all in c.saida.
    if (c.json)
        return saida;
    if (gravado) {
        c.console.linha(mensagem);
        c.console.linha(QStringLiteral("CSR gravado em \"%1\".").arg(QDir::toNativeSeparators(arquivo)));
        c.console.linha(proximosPassos);
    } else {
        // With no --csr, or a write that failed, the PEM alone goes to standard output and the
        // message and next steps to standard error, so redirecting standard output captures only
        // the request.
        c.console.saida(QString::fromLatin1(*pem));
        c.console.linhaDeErro(mensagem);
        c.console.linhaDeErro(proximosPassos);
    }
    return saida;
}

class Ativar final : public Comando {
public:
    Ativar()
        : Comando(
              "ativar", "Ativação do SAT.",
              {opcaoArquivoCodigo,
               {"cnpj", "CNPJ do Contribuinte.", "CNPJ"},
               {"uf", "UF do contribuinte (sigla: SP, RJ, ...).", "UF"},
               {"certificado",
                "Tipo de Certificado: ac-sat (AC-SAT - SEFAZ, o padrão), icp-brasil ou renovacao-icp-brasil.",
                "TIPO"},
               {"csr",
                "ICP-Brasil: grava neste arquivo o CSR que o SAT gerar, em PEM (sem ela, o CSR vai para a saída "
                "padrão).",
                "ARQUIVO"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        // The list order is the type's number: ac-sat 0, icp-brasil 1, renovacao-icp-brasil 2;
        // "--certificado renovacao-icp-brasil" gives 2, an unknown name gives -1 and is refused,
        // no option gives 0.
        static const QStringList tipos{QStringLiteral("ac-sat"), QStringLiteral("icp-brasil"),
                                       QStringLiteral("renovacao-icp-brasil")};
        const int tipo = p.isSet(QStringLiteral("certificado"))
                             ? int(tipos.indexOf(p.value(QStringLiteral("certificado"))))
                             : 0;
        if (tipo < 0)
            return Fim{ErroDeUso,
                       QStringLiteral("Tipo de Certificado desconhecido: \"%1\" (use %2).")
                           .arg(p.value(QStringLiteral("certificado")), tipos.join(QStringLiteral(", ")))};
        const QString csr = p.value(QStringLiteral("csr"));
        // Only the two ICP-Brasil types take --csr; an empty value, a folder, or a file in a
        // folder that does not exist is refused, e.g. "saida/pedido.csr" when there is no "saida".
        if (p.isSet(QStringLiteral("csr"))) {
            if (tipo == 0)
                return Fim{ErroDeUso, QStringLiteral("--csr vale só com --certificado icp-brasil ou "
                                                     "renovacao-icp-brasil: o AC-SAT - SEFAZ não gera CSR.")};
            // Where the request goes is checked before the device makes it.
            const QFileInfo destino(csr);
            if (csr.isEmpty() || destino.isDir() || !destino.absoluteDir().exists())
                return Fim{ErroDeUso, QStringLiteral("--csr: \"%1\" não é um arquivo numa pasta que existe.")
                                          .arg(QDir::toNativeSeparators(csr))};
        }
        // The code comes back with its confirmation; both are trimmed, and with the CNPJ reduced
        // to digits and the UF's line they are checked together by operations::verificar before
        // the Execucao is built.
        auto lido = lerCodigo(p, console, variavelDoCodigo, QStringLiteral("arquivo-codigo"),
                              QStringLiteral("Código de Ativação do SAT"), true);
        if (auto* fim = std::get_if<Fim>(&lido))
            return *fim;
        const CodigoLido& codigo = std::get<CodigoLido>(lido);
        const operations::Ativacao ativacao{tipo, aparar(codigo.codigo), aparar(codigo.confirmacao),
                                            digitosDoCnpj(p.value(QStringLiteral("cnpj"))),
                                            operations::linhaDaUF(aparar(p.value(QStringLiteral("uf"))))};
        if (const auto recusa = operations::verificar(ativacao))
            return Fim{ErroDeUso, recusa->mensagem};
        return Execucao([=](Contexto& c) {
            if (!operations::ativar(c.caminho, ativacao))
                return desfechoSemResposta(c.caminho);
            // Every ICP-Brasil type reads the answer as a certificate request; csr is empty when
            // --csr was not given, and the PEM then goes to standard output.
            if (ativacao.tipoCertificado != 0)
                return lerPedido(c, csr);
            return lerResposta(c, operations::ativado, &operations::mensagemDaAtivacao);
        });
    }
};

} // namespace

const Comando& subcomando::ativar() {
    // Built once, on the first call, and shared by every later call.
    static const Ativar comando;
    return comando;
}

} // namespace cli
