// logs: the device's log, whole or its last SuperLog section, shown or saved.
#include "cli/codigo.h"
#include "cli/comando.h"
#include "cli/respostajson.h"
#include "operations/conteudolog.h"
#include "operations/operacoes.h"
#include "platform/codepage.h"
#include "sat/resposta.h"
#include "settings/atomicfile.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace cli {

namespace {

// Extracts the device log with the checked activation code; --superlog picks the last SuperLog
// section, and --arquivo saves the log instead of printing it.
class Logs final : public Comando {
public:
    Logs()
        : Comando("logs", "Extrair Logs: o log inteiro, ou só a última seção SuperLog com --superlog.",
                  {opcaoArquivoCodigo,
                   {"superlog", "SuperLog: só a última seção SuperLog do log.", ""},
                   {"arquivo", "Salvar: grava o log neste arquivo em vez da saída padrão.", "ARQUIVO"}}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        const auto lido = codigoVerificado(p, console);
        if (const Fim* fim = std::get_if<Fim>(&lido))
            return *fim;
        const QString codigo = std::get<QString>(lido);
        const int modo =
            p.isSet(QStringLiteral("superlog")) ? conteudolog::modoSuperLog : conteudolog::modoLogInteiro;
        // p is captured by reference because --arquivo is read only when the execution runs, so
        // the parser must outlive it.
        return Execucao([=, &p](Contexto& c) {
            if (!operations::extrairLogs(c.caminho, codigo))
                return desfechoSemResposta(c.caminho);
            QByteArrayList campos = sat::campos(c.caminho.retorno());
            // Any answer other than logsExtraidos goes through lerResposta, which shows the
            // refusal and, since the second field differs, returns Recusado.
            if (campos.size() < 2 || campos[1] != operations::logsExtraidos)
                return lerResposta(c, operations::logsExtraidos, &sat::mensagemResposta);
            c.saida = respostaEmJson(c.caminho, campos);
            QString texto;
            // textoDoLog throws when the answer lacks the log. That case is reported as a refusal,
            // with c.saida already holding the answer.
            try {
                texto = conteudolog::textoDoLog(campos, modo);
            } catch (const std::exception&) {
                c.console.linhaDeErro(QStringLiteral("A resposta não traz o log."));
                return Recusado;
            }
            // The log is not repeated among the fields: it is the "log" member.
            QJsonArray semLog = c.saida.value(QStringLiteral("campos")).toArray();
            // Field 5 is blanked only when present, so a shorter array is left as it came.
            if (semLog.size() > 5)
                semLog[5] = QString();
            c.saida.insert(QStringLiteral("campos"), semLog);
            if (p.isSet(QStringLiteral("arquivo"))) {
                // As "Salvar" writes it: CR LF after every line, in the 8-bit code page.
                QString comFins = texto;
                // Line ends become CR LF before the code-page conversion: "a\nb" is written as
                // "a\r\nb".
                comFins.replace(u'\n', QStringLiteral("\r\n"));
                QString motivo;
                const QString arquivo = p.value(QStringLiteral("arquivo"));
                if (!settings::writeFileAtomically(arquivo, platform::toAnsi(comFins), &motivo)) {
                    c.console.linhaDeErro(
                        QStringLiteral("Erro ao tentar salvar o arquivo: %1 (%2)").arg(arquivo, motivo));
                    // A failed save returns ErroDeUso, and the JSON output then lacks the
                    // "arquivo" member.
                    return ErroDeUso;
                }
                c.saida.insert(QStringLiteral("arquivo"),
                               QDir::toNativeSeparators(QFileInfo(arquivo).absoluteFilePath()));
            } else {
                // Without --arquivo, the log goes into the "log" member and, outside JSON mode, to
                // the standard output.
                c.saida.insert(QStringLiteral("log"), texto);
                if (!c.json)
                    c.console.saida(texto);
            }
            return Sucesso;
        });
    }
};

} // namespace

const Comando& subcomando::logs() {
    static const Logs comando;
    return comando;
}

} // namespace cli
