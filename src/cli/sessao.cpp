// sessao: the answer of a session looked up by number, or of the last fiscal session.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "cli/respostajson.h"
#include "operations/operacoes.h"
#include "operations/teste.h"
#include "sat/resposta.h"

namespace cli {

namespace {

// Looks up one session by number, or the last fiscal session. It prints the answer and, for a
// sale, its CF-e, and can also save CFe.xml.
class Sessao final : public Comando {
public:
    Sessao()
        : Comando("sessao", "Consulta Sessão (--numero) ou Consulta Sessão Fiscal (--fiscal).",
                  {opcaoArquivoCodigo,
                   {"numero", "Sessão: o número da sessão consultada.", "SESSAO"},
                   {"fiscal", "Consulta Sessão Fiscal: a última sessão fiscal.", ""},
                   opcaoSaida}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        const bool fiscal = p.isSet(QStringLiteral("fiscal"));
        // The code is read and checked before --numero and --fiscal are validated, so a missing
        // code is reported first.
        const auto lido = codigoVerificado(p, console);
        if (const Fim* fim = std::get_if<Fim>(&lido))
            return *fim;
        const QString codigo = std::get<QString>(lido);
        // Exactly one of the two options must be given; both or neither ends the command with
        // ErroDeUso.
        if (fiscal == p.isSet(QStringLiteral("numero")))
            return Fim{ErroDeUso, QStringLiteral("Informe --numero SESSAO ou --fiscal (um dos dois).")};
        // For --fiscal no number is parsed, and the default-built NumeroDeSessao is used as it
        // stands.
        const operations::NumeroDeSessao sessao =
            fiscal ? operations::NumeroDeSessao{}
                   : operations::lerNumeroDeSessao(p.value(QStringLiteral("numero")));
        if (sessao.recusa)
            return Fim{ErroDeUso, *sessao.recusa};
        // p is captured by reference because gravarCFe reads --saida only when the execution runs,
        // so the parser must outlive it.
        return Execucao([=, &p](Contexto& c) {
            const bool respondeu = fiscal ? operations::consultarSessaoFiscal(c.caminho, codigo)
                                          : operations::consultarSessao(c.caminho, codigo, sessao.numero);
            if (!respondeu)
                return desfechoSemResposta(c.caminho);
            const QByteArray& retorno = c.caminho.retorno();
            const QByteArrayList campos = sat::campos(retorno);
            c.saida = respostaEmJson(c.caminho, campos);
            // An empty answer, or one that respondeuAPropriaConsulta matches against the call's
            // own session number, is treated as a reply to the lookup itself rather than the
            // stored session.
            if (campos.isEmpty() || operations::respondeuAPropriaConsulta(campos, c.caminho.numsessao())) {
                // The device answered the query itself (a refusal): no session to show.
                if (!c.json) {
                    QString texto = sat::decodificar(retorno);
                    // If the message cannot be built, for example from too few fields, the raw
                    // decoded answer is printed instead.
                    try {
                        texto = sat::mensagemResposta(campos);
                    } catch (const std::exception&) {
                    }
                    c.console.linha(texto);
                }
                return Recusado;
            }
            // The session looked up: its answer, and the sale's CF-e when it is a sale.
            QByteArrayList linhasDoArquivo = campos;
            c.saida.insert(QStringLiteral("resposta"), sat::decodificar(retorno));
            if (campos.size() > 1 && campos[1] == operations::vendaConcluida) {
                // For a sale, both the file and the "cfe" member come from the CF-e taken out of
                // the answer, with each line decoded and ended by LF.
                linhasDoArquivo = linhasDeBytes(cfeDaVenda(retorno));
                QString cfe;
                for (const QByteArray& linha : linhasDoArquivo)
                    cfe += sat::decodificar(linha) + u'\n';
                c.saida.insert(QStringLiteral("cfe"), cfe);
            }
            if (!c.json) {
                c.console.linha(sat::decodificar(retorno));
                if (c.saida.contains(QStringLiteral("cfe")))
                    c.console.saida(c.saida.value(QStringLiteral("cfe")).toString());
            }
            // A failed save still leaves the answer printed; its message goes to standard error,
            // and its status replaces Sucesso.
            if (const std::optional<Fim> fim = gravarCFe(p, linhasDoArquivo)) {
                c.console.linhaDeErro(fim->mensagem);
                return fim->saida;
            }
            return Sucesso;
        });
    }
};

} // namespace

const Comando& subcomando::sessao() {
    static const Sessao comando;
    return comando;
}

} // namespace cli
