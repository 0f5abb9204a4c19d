/*
 * Carries out each device operation with no window. The checks return the message of the first one
 * that failed. The sending functions pass the typed values to one FuncoesSAT call through
 * CaminhoSat::chamar, after shaping them as the device expects. The reading functions turn the
 * fields of an answer into a message, a decision or the returned document. No state is kept
 * between calls: the state table, the answer codes and the messages are shared constants.
 */
#include "operations/operacoes.h"

#include "core/tabelauf.h"
#include "core/texto.h"
#include "operations/arquivotexto.h"
#include "platform/codepage.h"
#include "sat/resposta.h"
#include "validation/cnpj.h"

#include <algorithm>
#include <QFileInfo>

namespace operations {

namespace {

// The option of TrocarCodigoDeAtivacao: which code comes first.
constexpr int codigoAtual = 1;
constexpr int codigoEmergencia = 2;

// The alert field of an association answer that carries no alert; mensagemDaAssociacao leaves out
// the brackets then.
constexpr char semAlerta[] = "0000";
// The longest signature assinaturaDeProducao accepts, counted after trimming, so surrounding
// blanks never count against it.
constexpr qsizetype limiteAssinatura = 344;

} // namespace

// Each operation unlocks buttons only on its own success code, except activation: any code other
// than ativado and ativacaoSemDesbloqueio still unlocks BtnCodAtivacao alone.
QStringList botoesDesbloqueados(Desbloqueio operacao, const QByteArray& codigo) {
    switch (operacao) {
    case Desbloqueio::Ativacao:
        if (codigo == ativado)
            return {QStringLiteral("BtnAssocAssin"), QStringLiteral("BtnBloquearSAT"), QStringLiteral("BtnCodAtivacao"),
                    QStringLiteral("BtnTestefimafim"), QStringLiteral("BitAtualizaSW"), QStringLiteral("BitBtnStatus"),
                    QStringLiteral("BitLogs")};
        // A refused activation still lets the user change the code, but for this answer.
        if (codigo != ativacaoSemDesbloqueio)
            return {QStringLiteral("BtnCodAtivacao")};
        return {};
    case Desbloqueio::TrocaDeCodigo:
        if (codigo == codigoTrocado)
            return {QStringLiteral("BtnTestefimafim"), QStringLiteral("BitBtnStatus"), QStringLiteral("BitLogs"),
                    QStringLiteral("BtnAtivacao"), QStringLiteral("BtnAssocAssin")};
        return {};
    case Desbloqueio::Associacao:
        if (codigo == associado)
            return {QStringLiteral("BtnTestefimafim"), QStringLiteral("BitAtualizaSW")};
        return {};
    }
    // Reached only by a Desbloqueio value outside the three named ones.
    return {};
}

// Trims before counting, so "   abc   " fails; the caller's mensagem lets one check serve
// different fields, codigoCurto by default.
Recusa verificarCodigo(const QString& codigo, const QString& mensagem) {
    if (aparar(codigo).size() < 8)
        return mensagem;
    return std::nullopt;
}

// Stops at the first failure in the order code, confirmation, equality, CNPJ, state, so a short
// code is reported even when the CNPJ is also wrong; lengths are taken as given because the fields
// arrive trimmed.
std::optional<RecusaDaAtivacao> verificar(const Ativacao& a) {
    if (a.codigo.size() < 8)
        return RecusaDaAtivacao{CampoDaAtivacao::Codigo, codigoCurto};
    if (a.confirmacao.size() < 8)
        return RecusaDaAtivacao{CampoDaAtivacao::Confirmacao, codigoCurto};
    if (a.codigo != a.confirmacao)
        return RecusaDaAtivacao{CampoDaAtivacao::Ambos, confirmacaoDiferente};
    if (!validation::isCNPJ(a.cnpj))
        return RecusaDaAtivacao{CampoDaAtivacao::Cnpj, cnpjInvalido};
    // Refuses -1 (no state chosen) and any row past the table, which ativar then indexes without a
    // check of its own.
    if (a.linhaUF < 0 || a.linhaUF >= static_cast<int>(TabelaUF.size()))
        return RecusaDaAtivacao{CampoDaAtivacao::Uf, ufInvalida};
    return std::nullopt;
}

int linhaDaUF(const QString& sigla) {
    // Compares without regard to case, so "sp" finds the same row as "SP".
    const auto linha = std::find_if(TabelaUF.begin(), TabelaUF.end(), [&](const UnidadeFederativa& uf) {
        return sigla.compare(QLatin1String(uf.sigla), Qt::CaseInsensitive) == 0;
    });
    // The row is the match's distance from the start of the table, or -1 when no abbreviation
    // matches.
    return linha == TabelaUF.end() ? -1 : static_cast<int>(linha - TabelaUF.begin());
}

bool ativar(CaminhoSat& caminho, const Ativacao& a) {
    // Needs a row that verificar accepted; the IBGE code, stored as text, becomes the integer the
    // device takes.
    const int codigoUF = QString::fromLatin1(TabelaUF.at(static_cast<std::size_t>(a.linhaUF)).codigoIBGE).toInt();
    // The list item is zero-based while the device numbers certificate types from 1, so item 0 is
    // sent as 1.
    return caminho.chamar(&sat::FuncoesSAT::AtivarSAT, a.tipoCertificado + 1, a.codigo, a.cnpj, codigoUF);
}

QString mensagemDaAtivacao(const QByteArrayList& campos) {
    // Field 1 holds the answer code; on ativado the fixed reminder to associate replaces the
    // device's own message.
    if (sat::campo(campos, 1) == ativado)
        return mensagemAtivado;
    return sat::mensagemResposta(campos);
}

bool comunicarCertificado(CaminhoSat& caminho, const QString& codigo, const QString& certificado) {
    return caminho.chamar(&sat::FuncoesSAT::ComunicarCertificadoICPBRASIL, codigo, certificado);
}

Recusa verificar(const TrocaDeCodigo& troca) {
    if (troca.novo.size() < 8)
        return novoCodigoCurto;
    if (troca.novo != troca.confirmacao)
        return novaConfirmacaoDiferente;
    return std::nullopt;
}

bool trocarCodigo(CaminhoSat& caminho, const TrocaDeCodigo& troca) {
    // The second argument tells the device what `atual` is: 1 for the activation code, 2 for the
    // emergency code.
    return caminho.chamar(&sat::FuncoesSAT::TrocarCodigoDeAtivacao, troca.atual,
                          troca.emergencia ? codigoEmergencia : codigoAtual, troca.novo, troca.confirmacao);
}

AssinaturaLida assinaturaDeArquivo(const QString& caminho) {
    // The existence check comes first so a missing path gets its own message; a path that exists
    // but LeArquivosCert cannot read gets arquivoIlegivel.
    if (!QFileInfo::exists(caminho))
        return {{}, arquivoNaoEncontrado};
    const std::optional<QString> lida = LeArquivosCert(caminho);
    if (!lida)
        return {{}, arquivoIlegivel};
    return {*lida, std::nullopt};
}

bool associar(CaminhoSat& caminho, const Associacao& a) {
    // The software house first, then the taxpayer: 28 digits.
    return caminho.chamar(&sat::FuncoesSAT::AssociarAssinatura, a.codigo, a.cnpjSoftwareHouse + a.cnpjContribuinte,
                          a.assinatura);
}

QString mensagemDaAssociacao(const QByteArrayList& campos) {
    // Every field the message needs is read first: a short answer shows nothing.
    const QByteArray& resultado = sat::campo(campos, 1);
    const QByteArray& alerta = sat::campo(campos, 2);
    const QByteArray& mensagem = sat::campo(campos, 3);
    // Fields 13000, 0000 and "Feito" give "13000: Feito"; with alert 1234 they give "13000: [1234]
    // Feito". The bytes are joined first and decoded once.
    return sat::decodificar(alerta == semAlerta ? resultado + ": " + mensagem
                                                : resultado + ": [" + alerta + "] " + mensagem);
}

bool configurarRede(CaminhoSat& caminho, const QString& codigo, const QByteArray& documento) {
    // The road sends texts in the 8-bit code page, which carries every byte there and
    // back: decoded from it, the document's UTF-8 bytes reach the library exactly as
    // they are in the file.
    return caminho.chamar(&sat::FuncoesSAT::ConfigurarInterfaceDeRede, codigo, platform::fromAnsi(documento));
}

QString mensagemDaRede(const QByteArrayList& campos) {
    const QByteArray& codigo = sat::campo(campos, 1);
    const QByteArray& segundo = sat::campo(campos, 2);
    // A four-character second field is an alert code: the message is the next one.
    const QByteArray& mensagem = segundo.size() == 4 ? sat::campo(campos, 3) : segundo;
    // Fields x, 12000, 0000, "Feito" and fields x, 12000, "Feito" both give "12000: Feito".
    return sat::decodificar(codigo + ": " + mensagem);
}

Recusa verificar(VarianteTeste variante, const DadosTeste& dados) {
    // The taxpayer's CNPJ is required by both variants, but only the non-production test checks
    // its digits.
    if (dados.cnpjContribuinte.isEmpty())
        return testeCnpjContribuinteInvalido;
    if (variante == VarianteTeste::Producao) {
        // Only what is missing is refused: the production test sends the CNPJs as typed.
        if (dados.ieContribuinte.isEmpty())
            return testeIeInvalida;
        if (dados.cnpjSoftwareHouse.isEmpty())
            return testeCnpjSoftwareHouseInvalido;
        if (dados.assinatura.isEmpty())
            return testeAssinaturaVazia;
    } else if (!validation::isCNPJ(dados.cnpjContribuinte)) {
        return testeCnpjContribuinteInvalido;
    }
    return std::nullopt;
}

AssinaturaLida assinaturaDeProducao(const QString& campo, bool porArquivo) {
    // Trimmed once up front for a typed signature; when read from a file this is replaced by the
    // file's trimmed text.
    QString assinatura = aparar(campo);
    if (porArquivo) {
        // The field holds the path of the file, used as typed.
        if (!QFileInfo(campo).isFile())
            return {{}, arquivoNaoEncontrado};
        const std::optional<QString> lida = LeArquivosCert(campo);
        if (!lida)
            return {{}, arquivoIlegivel};
        assinatura = aparar(*lida);
        // Only a file can give a blank signature at this point, since a typed field is not checked
        // for blankness here.
        if (assinatura.isEmpty())
            return {{}, testeAssinaturaVazia};
    }
    // A 345-character signature is refused with its count in the message; 344 passes.
    if (assinatura.size() > limiteAssinatura)
        return {{},
                QStringLiteral("A assinatura tem %1 caracteres; a assinatura do aplicativo comercial tem no "
                               "máximo 344.")
                    .arg(assinatura.size())};
    return {assinatura, std::nullopt};
}

bool testeFimAFim(CaminhoSat& caminho, const QString& codigo, VarianteTeste variante, const DadosTeste& dados) {
    return caminho.chamar(&sat::FuncoesSAT::TesteFimAFim, codigo, documentoTeste(variante, dados));
}

QByteArray cfeDoTeste(const QByteArrayList& campos) {
    // An empty field 5 decodes to an empty array.
    return QByteArray::fromBase64(sat::campo(campos, 5));
}

NumeroDeSessao lerNumeroDeSessao(const QString& texto) {
    const QString aparado = aparar(texto);
    if (aparado.isEmpty())
        return {0, sessaoInvalida};
    // A box takes only digits when typed; pasted or set text is checked here.
    bool numero = std::all_of(aparado.begin(), aparado.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    // toInt runs only when every character is a digit and clears `numero` on overflow, so "12a",
    // "-5" and a digit string too large for an int all reach the refusal.
    const int sessao = numero ? aparado.toInt(&numero, 10) : 0;
    if (!numero)
        return {0, QStringLiteral("Número de sessão consultada inválida: \"%1\" não é um número inteiro de até 6 "
                                  "algarismos.")
                       .arg(aparado)};
    return {sessao, std::nullopt};
}

bool consultarSessao(CaminhoSat& caminho, const QString& codigo, int sessao) {
    return caminho.chamar(&sat::FuncoesSAT::ConsultarNumeroSessao, codigo, sessao);
}

bool consultarSessaoFiscal(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::ConsultarUltimaSessaoFiscal, codigo);
}

bool respondeuAPropriaConsulta(const QByteArrayList& campos, const QString& numsessao) {
    // Compares field 0 with the typed session text as Latin-1 bytes, so "007" matches only a field
    // 0 that is exactly "007", not "7".
    return sat::campo(campos, 0) == numsessao.toLatin1();
}

// These send the code alone and, like the other sending functions, return whatever
// CaminhoSat::chamar returns.
bool consultarStatus(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::ConsultarStatusOperacional, codigo);
}

bool extrairLogs(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::ExtrairLogs, codigo);
}

bool bloquear(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::BloquearSAT, codigo);
}

bool desbloquear(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::DesbloquearSAT, codigo);
}

bool atualizar(CaminhoSat& caminho, const QString& codigo) {
    return caminho.chamar(&sat::FuncoesSAT::AtualizarSoftwareSAT, codigo);
}

bool consultar(CaminhoSat& caminho) {
    return caminho.chamar(&sat::FuncoesSAT::ConsultarSAT);
}

bool emOperacaoNaResposta(const QByteArrayList& campos) {
    // Any answer without a code counts as a device not in operation.
    return campos.size() > 1 && campos[1] == emOperacao;
}

} // namespace operations
