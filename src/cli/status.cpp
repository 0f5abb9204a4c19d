// status: the device's operational status, as the page's report or, with --json, each
// field named and read.
#include "operations/status.h"

#include "cli/codigo.h"
#include "cli/comando.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"

namespace cli {

namespace {

class Status final : public Comando {
public:
    Status() : Comando("status", "Status: o status operacional do SAT.", {opcaoArquivoCodigo}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        // operations::novoCodigoCurto is passed to the code check. When reading the code ends the
        // command (a Fim), that result is returned and nothing is sent to the device.
        const auto lido = codigoVerificado(p, console, operations::novoCodigoCurto);
        if (const Fim* fim = std::get_if<Fim>(&lido))
            return *fim;
        const QString codigo = std::get<QString>(lido);
        // The code is captured by value, because the execution runs after preparar has returned.
        return Execucao([=](Contexto& c) {
            if (!operations::consultarStatus(c.caminho, codigo))
                return desfechoSemResposta(c.caminho);
            // Success requires the answer statusLido. The lambda produces the text shown for the
            // answer: the device's own message for any other code, otherwise the report lines
            // joined by line feeds.
            const Saida saida = lerResposta(c, operations::statusLido, [](const QByteArrayList& campos) {
                if (sat::campo(campos, 1) != operations::statusLido)
                    return sat::mensagemResposta(campos);
                return relatorioStatus(campos).join(u'\n');
            });
            // The JSON "status" object is added only on success, one key per named field taken
            // from the same answer; on failure the output has no "status" key.
            if (saida == Sucesso) {
                QJsonObject status;
                for (const CampoDoStatus& campo : camposDoStatus(sat::campos(c.caminho.retorno())))
                    status.insert(campo.nome, QJsonValue::fromVariant(campo.valor));
                c.saida.insert(QStringLiteral("status"), status);
            }
            return saida;
        });
    }
};

} // namespace

const Comando& subcomando::status() {
    static const Status comando;
    return comando;
}

} // namespace cli
