/*
 * Holds the pieces the subcommands share: the activation-code and output-folder options, the
 * reading of a device answer into JSON and console text, and the exit status for a call that got
 * no answer. It also holds a generic command that sends only the activation code, and helpers that
 * save CFe.xml and strip CNPJ punctuation. ComandoDoCodigo::preparar reads and checks the code
 * before anything is sent. It then returns an Execucao that calls the operation and hands its
 * answer to lerResposta.
 */
#include "cli/comando.h"

#include "cli/codigo.h"
#include "cli/respostajson.h"
#include "core/texto.h"
#include "operations/teste.h"
#include "sat/resposta.h"
#include "settings/atomicfile.h"

#include <QDir>
#include <QRegularExpression>

namespace cli {

const Opcao opcaoArquivoCodigo{"arquivo-codigo",
                               "Arquivo cuja primeira linha é o Código de Ativação do SAT (ou a variável de "
                               "ambiente SAT_CODIGO_ATIVACAO; num terminal, digitado sem eco).",
                               "ARQUIVO"};
const Opcao opcaoSaida{"saida", "Pasta onde gravar o CFe.xml, como a janela grava ao lado do programa.",
                       "PASTA"};

// Always fills c.saida with the answer as JSON; console text is written only outside JSON mode.
// The status is Sucesso only when the second field equals sucesso; for example, fields
// {"123","06000",…} with sucesso "06000" succeed, and an answer with fewer than two fields is
// Recusado.
Saida lerResposta(Contexto& c, const char* sucesso,
                  const std::function<QString(const QByteArrayList&)>& mensagem) {
    const QByteArrayList campos = sat::campos(c.caminho.retorno());
    c.saida = respostaEmJson(c.caminho, campos);
    if (!c.json) {
        QString texto;
        // mensagem may throw on an answer with too few fields; in that case the raw decoded answer
        // is shown instead.
        try {
            texto = mensagem(campos);
        } catch (const std::exception&) {
            texto = sat::decodificar(c.caminho.retorno()); // too short to read: as it came
        }
        c.console.linha(texto);
        if (const std::optional<QString> sefaz = sat::textoSefaz(campos))
            c.console.linha(QStringLiteral("Mensagem da SEFAZ: ") +
                            QString(*sefaz).replace(QStringLiteral("\n\n"), QStringLiteral(" - ")));
    }
    return campos.size() > 1 && campos[1] == sucesso ? Sucesso : Recusado;
}

Saida desfechoSemResposta(const CaminhoSat& caminho) {
    // Only a missing library gets its own status; every other outcome without an answer maps to
    // SemResposta.
    switch (caminho.desfecho()) {
    case CaminhoSat::Desfecho::SemBiblioteca:
        return SemBiblioteca;
    default:
        return SemResposta;
    }
}

ComandoDoCodigo::ComandoDoCodigo(const char* nome, const char* descricao, Operacao operacao,
                                 const char* sucesso, std::vector<Opcao> outras)
    : Comando(nome, descricao,
              [&] {
                  // The activation-code option is placed ahead of the command's own options.
                  outras.insert(outras.begin(), opcaoArquivoCodigo);
                  return std::move(outras);
              }()),
      operacao_(operacao), sucesso_(sucesso) {}

Preparo ComandoDoCodigo::preparar(const QCommandLineParser& p, Console& console) const {
    const auto lido = codigoVerificado(p, console);
    if (const Fim* fim = std::get_if<Fim>(&lido))
        return *fim;
    const QString codigo = std::get<QString>(lido);
    return Execucao([codigo, operacao = operacao_, sucesso = sucesso_](Contexto& c) {
        if (!operacao(c.caminho, codigo))
            return desfechoSemResposta(c.caminho);
        return lerResposta(c, sucesso, &sat::mensagemResposta);
    });
}

std::optional<Fim> gravarCFe(const QCommandLineParser& p, const QByteArrayList& linhas) {
    // Returns nullopt both when --saida is absent and when the write succeeds, so callers treat
    // only a Fim as failure.
    if (!p.isSet(QStringLiteral("saida")))
        return std::nullopt;
    const QString arquivo = QDir(p.value(QStringLiteral("saida"))).filePath(QStringLiteral("CFe.xml"));
    QString motivo;
    if (!settings::writeFileAtomically(arquivo, conteudoCFe(linhas), &motivo))
        return Fim{ErroDeUso, QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                  .arg(QDir::toNativeSeparators(arquivo), motivo)};
    return std::nullopt;
}

QString digitosDoCnpj(const QString& texto) {
    QString digitos = aparar(texto);
    // After trimming, only dots, slashes and hyphens are removed: "12.345.678/0001-90" becomes
    // "12345678000190". Inner spaces or letters stay for the caller's check.
    digitos.remove(QRegularExpression(QStringLiteral("[./-]")));
    return digitos;
}

} // namespace cli
