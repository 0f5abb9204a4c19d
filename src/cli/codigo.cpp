/*
 * Reads a secret code from one of three sources in a fixed order and, for commands that send the
 * code alone, trims and checks it. lerCodigo tries the environment variable first, then the first
 * line of the file named by the option, then a no-echo prompt when input is a terminal. It ends
 * the command with ErroDeUso when none of these applies, when the file cannot be opened, or when
 * nothing is typed. codigoVerificado wraps lerCodigo for the activation code, drops the
 * confirmation, and passes the trimmed value to operations::verificarCodigo.
 */
#include "cli/codigo.h"

#include "core/texto.h"

#include <QDir>
#include <QFile>

namespace cli {

namespace {

// The first line of a file, without its line break (LF, or CR LF as Windows' editors
// end it: a CR kept would be sent as part of the code).
std::optional<QString> primeiraLinha(const QString& caminho) {
    QFile arquivo(caminho);
    if (!arquivo.open(QIODevice::ReadOnly))
        return std::nullopt;
    // readLine stops after the first LF; a file with no LF yields its whole content, and an empty
    // file yields an empty code rather than nullopt.
    QByteArray linha = arquivo.readLine();
    // A loop rather than one chop: for "abc\r\n" the LF goes first and then the CR, leaving "abc".
    while (linha.endsWith('\n') || linha.endsWith('\r'))
        linha.chop(1);
    return QString::fromUtf8(linha);
}

} // namespace

std::variant<CodigoLido, Fim> lerCodigo(const QCommandLineParser& p, Console& console, const char* variavel,
                                        const QString& opcaoArquivo, const QString& descricao,
                                        bool confirmar) {
    // The test is IsSet, not emptiness: a variable set to an empty value still wins over the file
    // and the terminal, and yields an empty code for the caller's checks to judge.
    if (qEnvironmentVariableIsSet(variavel)) {
        const QString codigo = qEnvironmentVariable(variavel);
        // The environment and a file give no confirmation, so the code stands in as its own
        // confirmation.
        return CodigoLido{codigo, codigo};
    }
    if (p.isSet(opcaoArquivo)) {
        const QString caminho = p.value(opcaoArquivo);
        const std::optional<QString> codigo = primeiraLinha(caminho);
        if (!codigo)
            return Fim{ErroDeUso, QStringLiteral("Não foi possível ler o %1 do arquivo \"%2\".")
                                      .arg(descricao, QDir::toNativeSeparators(caminho))};
        return CodigoLido{*codigo, *codigo};
    }
    if (console.entradaEhTerminal()) {
        const std::optional<std::string> codigo =
            console.lerSemEco(QStringLiteral("Digite o %1: ").arg(descricao).toStdString());
        if (!codigo)
            return Fim{ErroDeUso, QStringLiteral("O %1 não foi digitado.").arg(descricao)};
        // Without confirmar, the confirmation starts as a copy of the code, so a caller comparing
        // the two finds them equal.
        std::optional<std::string> confirmacao = codigo;
        if (confirmar)
            confirmacao =
                console.lerSemEco(QStringLiteral("Digite novamente o %1: ").arg(descricao).toStdString());
        // If the second prompt returns nothing, the confirmation is empty rather than an error,
        // and the mismatch is left for the caller to report.
        return CodigoLido{QString::fromStdString(*codigo), QString::fromStdString(confirmacao.value_or(""))};
    }
    return Fim{ErroDeUso,
               QStringLiteral("O %1 não foi informado: defina %2, use --%3 ARQUIVO ou digite-o num "
                              "terminal. Ele nunca vai na linha de comando, onde qualquer usuário "
                              "da máquina o leria.")
                   .arg(descricao, QLatin1String(variavel), opcaoArquivo)};
}

std::variant<QString, Fim> codigoVerificado(const QCommandLineParser& p, Console& console,
                                            const QString& mensagem) {
    auto lido = lerCodigo(p, console, variavelDoCodigo, QStringLiteral("arquivo-codigo"),
                          QStringLiteral("Código de Ativação do SAT"), false);
    if (const Fim* fim = std::get_if<Fim>(&lido))
        return *fim;
    // Trimmed before the check and returned trimmed, so spaces around a code in a file or variable
    // are not part of the value sent.
    const QString codigo = aparar(std::get<CodigoLido>(lido).codigo);
    if (const operations::Recusa recusa = operations::verificarCodigo(codigo, mensagem))
        return Fim{ErroDeUso, *recusa};
    return codigo;
}

} // namespace cli
