// What the operations check before anything is sent, and how they read the answers, as
// functions with no widget: the pages and the command line both rely on these.

#include "operations/operacoes.h"
#include "operations/status.h"
#include "operations/teste.h"
#include "sat/resposta.h"

#include <QTest>

using operations::CampoDaAtivacao;

// Registers std::optional<qint64> with Qt's meta-type system, so that QTest::addColumn and QFETCH
// can carry it in the size table, where std::nullopt marks text that is not a size.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestOperacoes : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs each slot without the _data suffix once for every row that its _data twin adds.
    // QFETCH reads that row's columns by the names given to addColumn, so each name and type must
    // match exactly.
    void verificarAtivacao_data();
    void verificarAtivacao();
    void verificarTroca_data();
    void verificarTroca();
    void verificarTeste_data();
    void verificarTeste();
    void numeroDeSessao_data();
    void numeroDeSessao();
    void tamanhoDoStatus_data();
    void tamanhoDoStatus();
    void mensagens_data();
    void mensagens();
    void botoesDesbloqueados_data();
    void botoesDesbloqueados();
    void cfeDoTeste_data();
    void cfeDoTeste();
};

// Every refused row changes one input of the accepted baseline. A refusal then points at the one
// field, or at both code fields, that the check blames, together with the text it shows.
void TestOperacoes::verificarAtivacao_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("confirmacao");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("uf");
    QTest::addColumn<int>("campo"); // -1: accepted
    QTest::addColumn<QString>("mensagem");

    // Eight characters, the shortest code the rows accept. The refused rows use seven, one below.
    const QString c = QStringLiteral("12345678");
    const QString cnpj = QStringLiteral("11222333000181");
    QTest::newRow("aceita") << c << c << cnpj << "SP" << -1 << QString();
    // The UF is expected to match regardless of case: "rj" passes like "SP".
    QTest::newRow("UF em minúsculas") << c << c << cnpj << "rj" << -1 << QString();
    QTest::newRow("código curto") << "1234567" << c << cnpj << "SP" << int(CampoDaAtivacao::Codigo)
                                  << operations::codigoCurto;
    QTest::newRow("confirmação curta")
        << c << "1234567" << cnpj << "SP" << int(CampoDaAtivacao::Confirmacao) << operations::codigoCurto;
    // Both codes are eight characters long and differ only in the last one, so the length checks
    // pass. The mismatch is reported against Ambos, not against either field alone.
    QTest::newRow("confirmação diferente")
        << c << "12345679" << cnpj << "SP" << int(CampoDaAtivacao::Ambos) << operations::confirmacaoDiferente;
    // Only the last digit differs from the baseline CNPJ. The length is right, so this row reaches
    // the check digits.
    QTest::newRow("CNPJ com dígito errado") << c << c << "11222333000182"
                                            << "SP" << int(CampoDaAtivacao::Cnpj) << operations::cnpjInvalido;
    // An empty UF and an unknown one produce the same refusal on the Uf field.
    QTest::newRow("sem UF") << c << c << cnpj << "" << int(CampoDaAtivacao::Uf) << operations::ufInvalida;
    QTest::newRow("UF que não existe")
        << c << c << cnpj << "XX" << int(CampoDaAtivacao::Uf) << operations::ufInvalida;
}

// verificar returns an optional refusal. Its presence must agree with campo >= 0, and the field
// and message are compared only when it is present. The UF goes through linhaDaUF first, so an
// unknown UF becomes whatever linhaDaUF yields, and verificar then refuses that.
void TestOperacoes::verificarAtivacao() {
    QFETCH(QString, codigo);
    QFETCH(QString, confirmacao);
    QFETCH(QString, cnpj);
    QFETCH(QString, uf);
    QFETCH(int, campo);
    QFETCH(QString, mensagem);
    const auto recusa =
        operations::verificar(operations::Ativacao{0, codigo, confirmacao, cnpj, operations::linhaDaUF(uf)});
    // A row with campo -1 must yield no refusal, and a row with campo 0 or more must yield one.
    QCOMPARE(recusa.has_value(), campo >= 0);
    if (recusa) {
        QCOMPARE(int(recusa->campo), campo);
        QCOMPARE(recusa->mensagem, mensagem);
    }
}

// Only the new code and its confirmation are judged here. The current code is fixed to "1" in
// every row.
void TestOperacoes::verificarTroca_data() {
    QTest::addColumn<QString>("novo");
    QTest::addColumn<QString>("confirmacao");
    QTest::addColumn<QString>("mensagem"); // null: accepted
    QTest::newRow("aceita") << "novo-codigo" << "novo-codigo" << QString();
    QTest::newRow("novo curto") << "1234567"
                                << "1234567" << operations::novoCodigoCurto;
    // The two texts differ only in the case of the last letter, so the comparison is expected to
    // be case-sensitive.
    QTest::newRow("confirmação diferente") << "novo-codigo"
                                           << "novo-codigO" << operations::novaConfirmacaoDiferente;
}

void TestOperacoes::verificarTroca() {
    QFETCH(QString, novo);
    QFETCH(QString, confirmacao);
    QFETCH(QString, mensagem);
    // The current code is the device's to judge: even a short one is sent.
    const operations::Recusa recusa =
        operations::verificar(operations::TrocaDeCodigo{QStringLiteral("1"), false, novo, confirmacao});
    // value_or(QString()) turns an accepted result into a null QString. That equals the null
    // mensagem of the "aceita" row, so one QCOMPARE covers both outcomes.
    QCOMPARE(recusa.value_or(QString()), mensagem);
}

// The activation variant checks only the taxpayer's CNPJ, and its rows leave the other three
// fields empty. The production variant needs all four fields filled but does not judge the CNPJ's
// digits.
void TestOperacoes::verificarTeste_data() {
    QTest::addColumn<bool>("producao");
    QTest::addColumn<QStringList>("dados"); // CNPJ, IE, software house, signature
    QTest::addColumn<QString>("mensagem");  // null: accepted

    const QStringList completos{"11222333000181", "111222333444", "11444777000161", "assinatura"};
    QTest::newRow("ativação aceita") << false << QStringList{"11222333000181", "", "", ""} << QString();
    QTest::newRow("ativação com CNPJ errado")
        << false << QStringList{"11222333000182", "", "", ""} << operations::testeCnpjContribuinteInvalido;
    QTest::newRow("ativação sem CNPJ")
        << false << QStringList{"", "", "", ""} << operations::testeCnpjContribuinteInvalido;
    QTest::newRow("produção aceita") << true << completos << QString();
    // Production sends the CNPJs as typed: only what is missing is refused.
    QTest::newRow("produção com CNPJ errado")
        << true << QStringList{"11222333000182", "1", "2", "3"} << QString();
    QTest::newRow("produção sem IE") << true << QStringList{"11222333000181", "", "1", "2"}
                                     << operations::testeIeInvalida;
    QTest::newRow("produção sem software house")
        << true << QStringList{"11222333000181", "1", "", "2"} << operations::testeCnpjSoftwareHouseInvalido;
    QTest::newRow("produção sem assinatura")
        << true << QStringList{"11222333000181", "1", "2", ""} << operations::testeAssinaturaVazia;
}

// dados holds four strings in the column's order: CNPJ, IE, software house, signature. They are
// passed to DadosTeste by position.
void TestOperacoes::verificarTeste() {
    QFETCH(bool, producao);
    QFETCH(QStringList, dados);
    QFETCH(QString, mensagem);
    const operations::Recusa recusa =
        operations::verificar(producao ? VarianteTeste::Producao : VarianteTeste::Ativacao,
                              DadosTeste{dados[0], dados[1], dados[2], dados[3]});
    QCOMPARE(recusa.value_or(QString()), mensagem);
}

// Surrounding whitespace and leading zeros are accepted. An empty or blank text gives the fixed
// sessaoInvalida. Other bad text gives a message that quotes it. A refused row always expects
// numero 0.
void TestOperacoes::numeroDeSessao_data() {
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("mensagem"); // null: accepted
    QTest::newRow("número") << "42" << 42 << QString();
    QTest::newRow("com brancos") << " 000042\t" << 42 << QString();
    QTest::newRow("vazio") << "" << 0 << operations::sessaoInvalida;
    QTest::newRow("só brancos") << "   " << 0 << operations::sessaoInvalida;
    QTest::newRow("letras") << "12a" << 0
                            << QStringLiteral("Número de sessão consultada inválida: \"12a\" não é um número inteiro "
                                              "de até 6 algarismos.");
    // A sign makes the text invalid even though "-5" is a valid integer. Only unsigned digits
    // pass.
    QTest::newRow("sinal") << "-5" << 0
                           << QStringLiteral("Número de sessão consultada inválida: \"-5\" não é um número inteiro de "
                                             "até 6 algarismos.");
}

// numero is compared even when the text is refused, and the table expects 0 in that case.
void TestOperacoes::numeroDeSessao() {
    QFETCH(QString, texto);
    QFETCH(int, numero);
    QFETCH(QString, mensagem);
    const operations::NumeroDeSessao lido = operations::lerNumeroDeSessao(texto);
    QCOMPARE(lido.numero, numero);
    QCOMPARE(lido.recusa.value_or(QString()), mensagem);
}

// A decimal comma and a decimal point both work. For example, "1,5 GB" is 3 × 512 × 1024 × 1024 =
// 1610612736 bytes, and "2.5 MB" is 5 × 512 × 1024 = 2621440. A bare number is taken as bytes. The
// unit is matched regardless of case, may be spelled out as "Kbytes" or "Gbytes", and may follow
// the number with no space.
void TestOperacoes::tamanhoDoStatus_data() {
    QTest::addColumn<QString>("tamanho");
    QTest::addColumn<std::optional<qint64>>("bytes");
    // Each row is named after its own input text, so a failing row's name shows exactly what was
    // parsed.
    const auto linha = [](const char* texto, std::optional<qint64> bytes) {
        QTest::newRow(texto) << QString::fromUtf8(texto) << bytes;
    };
    // The sizes devices send, with 1024 to the kilobyte.
    linha("4 GB", 4LL * 1024 * 1024 * 1024);
    linha("260 MB", 260LL * 1024 * 1024);
    linha("11 KB", 11LL * 1024);
    linha("1 KB", 1024);
    linha("1,5 GB", 3LL * 512 * 1024 * 1024);
    linha("2.5 MB", 5LL * 512 * 1024);
    linha("1870127104", 1870127104LL);
    linha("512 Kbytes", 512LL * 1024);
    linha("2 Gbytes", 2LL * 1024 * 1024 * 1024);
    linha("4GB", 4LL * 1024 * 1024 * 1024);
    linha(" 11 kb ", 11LL * 1024);
    linha("1 TB", 1024LL * 1024 * 1024 * 1024);
    // Not a size: kept as the text it was.
    linha("Kbytes", std::nullopt);
    linha("", std::nullopt);
    linha("-1 KB", std::nullopt);
    linha("4 GB livres", std::nullopt);
    linha("quatro", std::nullopt);
}

void TestOperacoes::tamanhoDoStatus() {
    QFETCH(QString, tamanho);
    QFETCH(std::optional<qint64>, bytes);
    // Both sides are optionals, so a refused text passes only if bytesDoTamanho also returns
    // std::nullopt.
    QCOMPARE(bytesDoTamanho(tamanho), bytes);
}

void TestOperacoes::mensagens_data() {
    QTest::addColumn<bool>("associacao"); // read as the association's answer, else the network's
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QString>("mensagem");
    // Association fields are session|code|alert|message. An alert of "0000" is left out of the
    // text, and any other alert appears in brackets between the code and the message.
    QTest::newRow("associação sem alerta") << true << QByteArray("000001|13000|0000|Assinatura do AC Registrada|||")
                                           << QStringLiteral("13000: Assinatura do AC Registrada");
    QTest::newRow("associação com alerta") << true << QByteArray("000001|13000|1234|Assinatura do AC Registrada|||")
                                           << QStringLiteral("13000: [1234] Assinatura do AC Registrada");
    // This answer has fewer trailing separators than the others and is still read.
    QTest::newRow("associação recusada") << true << QByteArray("000001|13001|0000|Código de ativação inválido||")
                                         << QStringLiteral("13001: Código de ativação inválido");
    // A network answer has no alert field, so the text after the code is the message.
    QTest::newRow("rede") << false << QByteArray("000001|12000|Rede Configurada|||")
                          << QStringLiteral("12000: Rede Configurada");
    // A four-character second field is an alert code: the message is the next one.
    QTest::newRow("rede com alerta") << false << QByteArray("000001|12000|1234|Rede Configurada|||")
                                     << QStringLiteral("12000: Rede Configurada");
}

void TestOperacoes::mensagens() {
    QFETCH(bool, associacao);
    QFETCH(QByteArray, resposta);
    QFETCH(QString, mensagem);
    // sat::campos splits the raw answer at its separators. The same field list then goes to
    // whichever reader the row names.
    const QByteArrayList campos = sat::campos(resposta);
    QCOMPARE(associacao ? operations::mensagemDaAssociacao(campos) : operations::mensagemDaRede(campos),
             mensagem);
}

// QStringList comparison depends on order, so each row fixes both which buttons are unlocked and
// the order in which they are listed.
void TestOperacoes::botoesDesbloqueados_data() {
    QTest::addColumn<int>("operacao");
    QTest::addColumn<QByteArray>("codigo");
    QTest::addColumn<QStringList>("botoes");
    using operations::Desbloqueio;
    const auto linha = [](const char* nome, Desbloqueio operacao, const char* codigo, QStringList botoes) {
        QTest::newRow(nome) << int(operacao) << QByteArray(codigo) << botoes;
    };
    // A successful activation (04000) unlocks these seven buttons.
    linha("ativado", Desbloqueio::Ativacao, "04000",
          {"BtnAssocAssin", "BtnBloquearSAT", "BtnCodAtivacao", "BtnTestefimafim", "BitAtualizaSW", "BitBtnStatus",
           "BitLogs"});
    linha("ativação recusada", Desbloqueio::Ativacao, "04003", {"BtnCodAtivacao"});
    // Unlike the other refused activations, 04098 unlocks nothing, not even BtnCodAtivacao.
    linha("ativação em 04098", Desbloqueio::Ativacao, "04098", {});
    // An activation answer with no code is treated like a refusal: only BtnCodAtivacao comes back.
    linha("ativação sem código", Desbloqueio::Ativacao, "", {"BtnCodAtivacao"});
    linha("código trocado", Desbloqueio::TrocaDeCodigo, "18000",
          {"BtnTestefimafim", "BitBtnStatus", "BitLogs", "BtnAtivacao", "BtnAssocAssin"});
    // A refused code change unlocks nothing.
    linha("troca recusada", Desbloqueio::TrocaDeCodigo, "18001", {});
    linha("associado", Desbloqueio::Associacao, "13000", {"BtnTestefimafim", "BitAtualizaSW"});
    linha("associação recusada", Desbloqueio::Associacao, "13001", {});
    // The success of another operation unlocks nothing here.
    linha("04000 na associação", Desbloqueio::Associacao, "04000", {});
}

void TestOperacoes::botoesDesbloqueados() {
    QFETCH(int, operacao);
    QFETCH(QByteArray, codigo);
    QFETCH(QStringList, botoes);
    // The operation travels through the table as an int and is cast back to Desbloqueio here.
    QCOMPARE(operations::botoesDesbloqueados(operations::Desbloqueio(operacao), codigo), botoes);
}

// textoDoCfe is expected to end every line, including the last, with CR LF. cfeIndentado is
// expected to put each child on its own line, indented two spaces.
void TestOperacoes::cfeDoTeste_data() {
    QTest::addColumn<QByteArray>("cfe");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("formatado"); // null: not XML, formatting throws
    QTest::newRow("uma linha") << QByteArray("<CFe><a>1</a></CFe>") << QStringLiteral("<CFe><a>1</a></CFe>\r\n")
                               << QStringLiteral("<CFe>\r\n  <a>1</a>\r\n</CFe>\r\n");
    // A bare LF becomes CR LF, an existing CR LF is kept, and the non-ASCII character survives
    // both functions.
    QTest::newRow("linhas com CR LF") << QByteArray("<CFe>\r\n<a>ç</a>\n</CFe>")
                                      << QStringLiteral("<CFe>\r\n<a>ç</a>\r\n</CFe>\r\n")
                                      << QStringLiteral("<CFe>\r\n  <a>ç</a>\r\n</CFe>\r\n");
    // An unclosed tag still gives text from textoDoCfe. Only the indenting function has to parse
    // the XML.
    QTest::newRow("não é XML") << QByteArray("<CFe><a></CFe>") << QStringLiteral("<CFe><a></CFe>\r\n")
                               << QString();
}

void TestOperacoes::cfeDoTeste() {
    QFETCH(QByteArray, cfe);
    QFETCH(QString, texto);
    QFETCH(QString, formatado);
    // The plain text is compared for every row, the malformed one included, before any parsing is
    // tried.
    QCOMPARE(textoDoCfe(cfe), texto);
    if (formatado.isNull())
        QVERIFY_THROWS_EXCEPTION(std::exception, cfeIndentado(cfe));
    else
        QCOMPARE(cfeIndentado(cfe), formatado);
}

// No QApplication is needed here, since none of these functions touches a widget.
QTEST_GUILESS_MAIN(TestOperacoes)
#include "tst_operacoes.moc"
