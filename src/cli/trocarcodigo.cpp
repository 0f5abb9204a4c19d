// trocar-codigo: the current (or emergency) code and the new one, typed twice.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"

namespace cli {

namespace {

class TrocarCodigo final : public Comando {
public:
    TrocarCodigo()
        : Comando("trocar-codigo", "Trocar Cód. Ativação.",
                  {{"arquivo-codigo",
                    "Arquivo com o Código de Ativação atual (ou SAT_CODIGO_ATIVACAO; num terminal, digitado "
                    "sem eco).",
                    "ARQUIVO"},
                   {"emergencia", "Cód. de emergência: o código informado é o de emergência.", ""},
                   {"arquivo-novo-codigo",
                    "Arquivo com o Novo Código de Ativação (ou SAT_NOVO_CODIGO_ATIVACAO; num terminal, "
                    "digitado duas "
                    "vezes sem eco).",
                    "ARQUIVO"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        const bool emergencia = p.isSet(QStringLiteral("emergencia"));
        // The current code is read from --arquivo-codigo or variavelDoCodigo, and its prompt names
        // the emergency code when --emergencia is set. The last argument is false here and true
        // only for the new code, whose CodigoLido also carries a confirmation.
        auto atual = lerCodigo(p, console, variavelDoCodigo, QStringLiteral("arquivo-codigo"),
                               emergencia ? QStringLiteral("Código de Ativação de Emergência")
                                          : QStringLiteral("Código de Ativação atual"),
                               false);
        // The current code is read first; if reading it ends the command, the new code is never
        // asked for.
        if (auto* fim = std::get_if<Fim>(&atual))
            return *fim;
        auto novo = lerCodigo(p, console, variavelDoNovoCodigo, QStringLiteral("arquivo-novo-codigo"),
                              QStringLiteral("Novo Código de Ativação"), true);
        if (auto* fim = std::get_if<Fim>(&novo))
            return *fim;
        // All three codes are trimmed before verificar compares them, so a confirmation that
        // differs from the new code only in surrounding blanks still matches.
        const operations::TrocaDeCodigo troca{aparar(std::get<CodigoLido>(atual).codigo), emergencia,
                                              aparar(std::get<CodigoLido>(novo).codigo),
                                              aparar(std::get<CodigoLido>(novo).confirmacao)};
        // The exchange is judged before the device is touched, and a refusal is a usage error.
        if (const operations::Recusa recusa = operations::verificar(troca))
            return Fim{ErroDeUso, *recusa};
        // troca is captured by value, because the execution outlives preparar.
        return Execucao([=](Contexto& c) {
            if (!operations::trocarCodigo(c.caminho, troca))
                return desfechoSemResposta(c.caminho);
            // Success only when the device answers codigoTrocado; any other answer yields a
            // failure with the device's message.
            return lerResposta(c, operations::codigoTrocado, &sat::mensagemResposta);
        });
    }
};

} // namespace

const Comando& subcomando::trocarcodigo() {
    static const TrocarCodigo comando;
    return comando;
}

} // namespace cli
