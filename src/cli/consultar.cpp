// consultar: whether the device is in operation, as "Consultar SAT" shows it.
#include "cli/comando.h"
#include "core/carga.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"

namespace cli {

namespace {

// The status query takes no activation code, so preparar reads no option and never ends the
// command before it runs.
class Consultar final : public Comando {
public:
    Consultar() : Comando("consultar", "Consultar SAT: se o SAT está em operação.", {}) {}

    Preparo preparar(const QCommandLineParser&, Console&) const override {
        return Execucao([](Contexto& c) {
            // When no answer comes, "SAT inoperante" is still printed, and the status then comes
            // from desfechoSemResposta.
            if (!operations::consultar(c.caminho)) {
                if (!c.json)
                    c.console.linha(QStringLiteral("SAT inoperante"));
                return desfechoSemResposta(c.caminho);
            }
            // Success means the second field equals operations::emOperacao. A refusal that carries
            // a message (more than two fields, second equal to consultaComMensagem) adds the
            // device's message under "SAT inoperante".
            const Saida saida = lerResposta(c, operations::emOperacao, [](const QByteArrayList& campos) {
                if (operations::emOperacaoNaResposta(campos))
                    return QStringLiteral("SAT em operação");
                if (campos.size() > 2 && campos[1] == operations::consultaComMensagem)
                    return QStringLiteral("SAT inoperante\n") + sat::mensagemResposta(campos);
                return QStringLiteral("SAT inoperante");
            });
            // The technician must never take the emulated device for the client's.
            if (carga::ehSatemu(c.biblioteca)) {
                if (c.json)
                    c.saida.insert(QStringLiteral("emulado"), true);
                else
                    c.console.linha(QString::fromUtf16(carga::avisoDoSatemu));
            }
            // The emulation warning never changes the exit status.
            return saida;
        });
    }
};

} // namespace

const Comando& subcomando::consultar() {
    static const Consultar comando;
    return comando;
}

} // namespace cli
