// Block, unblock and deactivation (page 4) and the basic software update (page 10):
// each command proves the activation code typed on its page, calls the device once and
// shows its answer, whatever the code; the code box is emptied after every command.

#include "bancada.h"
#include "operations/operacoes.h"
#include "pages/tabbloq.h"

#include <QFontInfo>
#include <QPlainTextEdit>

using Tipo = InteracaoRoteirizada::Tipo;

namespace {

// Expected whenever the trimmed code is shorter than 8 characters. In that case no answer is
// queued and no library call may follow. The rows "7 caracteres" (" 1234567 " trims to 7) and
// "vazio" use it, and so does desativarSemCodigo after the confirmation is accepted.
const QString codigoCurto = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");

// A command of these pages as the user starts it.
struct Comando {
    // Object names handed to Bancada::controleEm: the page container, then the code box and the
    // button looked up inside it. funcao is the function name that the recorded library call must
    // carry.
    const char* pagina;
    const char* edit;
    const char* botao;
    const char* funcao;
};
// Keyed by the label that starts each data row. Bloquear and Desbloquear share the page TabBloq
// and the box EdtCodAtiv6, and differ only in button and function. QMap iterates in key order, so
// the data functions add rows for Atualizar, then Bloquear, then Desbloquear.
const QMap<QString, Comando> comandosDasPaginas{
    {QStringLiteral("Bloquear"), {"TabBloq", "EdtCodAtiv6", "BitBloquSAT", "BloquearSAT"}},
    {QStringLiteral("Desbloquear"), {"TabBloq", "EdtCodAtiv6", "BitBtn5", "DesbloquearSAT"}},
    {QStringLiteral("Atualizar"), {"TavAtualizaSW", "EdtCodAtiv7", "BtnAtualizarSW", "AtualizarSoftwareSAT"}},
};

} // namespace

class TestBloqueio : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init and cleanup around every test function and every data row. Each row
    // therefore starts with a new Bancada, and no page state or shown window carries over.
    void init();
    void cleanup();

    void paginaBloqueio();
    void paginaAtualizacao();
    void barraLateralEsvaziaEFoca_data();
    void barraLateralEsvaziaEFoca();

    void comandos_data();
    void comandos();
    void enterPressionaOBotaoPadrao_data();
    void enterPressionaOBotaoPadrao();
    void respostasMalformadas_data();
    void respostasMalformadas();

    void avisoDeDesativacao();
    void desativarCancelado();
    void desativarConfirmado();
    void desativarSemCodigo();

private:
    // Finds the code box inside the command's own page. Two commands share one box, so a lookup by
    // box name alone would not tell which page is meant.
    QLineEdit* edit(const Comando& c) const {
        return b_->controleEm<QLineEdit>(QString::fromLatin1(c.pagina), QString::fromLatin1(c.edit));
    }
    // The code is set with setText rather than typed, and then the command's button is clicked.
    // For codes that reach the device, an answer must already be queued with roteiro::responder.
    void executar(const Comando& c, const QString& codigo) {
        edit(c)->setText(codigo);
        QTest::mouseClick(
            b_->controleEm<QPushButton>(QString::fromLatin1(c.pagina), QString::fromLatin1(c.botao)),
            Qt::LeftButton);
    }
    QString memoLogs() const {
        return b_->controle<QPlainTextEdit>(QStringLiteral("MemoLogs"))->toPlainText();
    }
    // Something in the log page, to see whether a command empties it.
    void preencherMemoLogs() {
        // Queues a dialog handler and an answer whose last field is base64 text. It then clicks
        // the side button BitLogs, so the log page has content before a command runs.
        b_->ui.dialogos.push_back(validarCom(QStringLiteral("12345678")));
        roteiro::responder("{sessao}|15000|ok|||" + QByteArray("linha do log\n").toBase64());
        QTest::mouseClick(b_->lateral(QStringLiteral("BitLogs")), Qt::LeftButton);
        QVERIFY(!memoLogs().isEmpty());
        // Clears the recorded calls and the shown windows left by the log request. The caller can
        // then count exactly one call and only its own messages.
        roteiro::limpar();
        b_->ui.exibidos.clear();
    }

    // Owned by the test. It is created in init and destroyed in cleanup.
    std::unique_ptr<Bancada> b_;
};

void TestBloqueio::init() {
    b_ = std::make_unique<Bancada>();
}

void TestBloqueio::cleanup() {
    b_.reset();
}

void TestBloqueio::paginaBloqueio() {
    QCOMPARE(b_->controle<QLabel>(QStringLiteral("Panel6"))->text(), QStringLiteral("BLOQUEAR/DESBLOQUEAR"));
    auto* codigo = b_->controle<QLineEdit>(QStringLiteral("EdtCodAtiv6"));
    QCOMPARE(codigo->echoMode(), QLineEdit::Password);
    QCOMPARE(b_->controle<QLabel>(QStringLiteral("EdtCodAtiv6Label"))->text(),
             QStringLiteral("Digite o Código de Ativação do SAT:"));
    // One row below the code box: "Desbloquear", "Bloquear", "Desativar".
    auto* desbloquear = b_->controle<QPushButton>(QStringLiteral("BitBtn5"));
    auto* bloquear = b_->controle<QPushButton>(QStringLiteral("BitBloquSAT"));
    auto* desativar = b_->controle<QPushButton>(QStringLiteral("BitDesatSAT"));
    QCOMPARE(desbloquear->text(), QStringLiteral("Desbloquear"));
    QCOMPARE(bloquear->text(), QStringLiteral("Bloquear"));
    QCOMPARE(desativar->text(), QStringLiteral("Desativar"));
    // The buttons must sit left to right in the order Desbloquear, Bloquear, Desativar.
    QVERIFY(desbloquear->x() < bloquear->x() && bloquear->x() < desativar->x());
    for (QPushButton* b : {desbloquear, bloquear, desativar}) {
        QCOMPARE(b->y(), desbloquear->y());
        QVERIFY(b->y() > codigo->geometry().bottom());
    }
    // The code box is first in the keyboard order, then the buttons left to right.
    QStringList ordem;
    // Walks the focus chain from the code box and keeps only widgets that take Tab focus, until
    // four names are collected. Labels such as Memo1, whose policy is NoFocus, are skipped.
    for (QWidget* w = codigo; ordem.size() < 4; w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus)
            ordem.append(w->objectName());
    QCOMPARE(ordem, (QStringList{"EdtCodAtiv6", "BitBtn5", "BitBloquSAT", "BitDesatSAT"}));

    auto* aviso = b_->controle<QLabel>(QStringLiteral("Memo1"));
    // The empty first entry gives the text a leading line break, and the two empty entries at the
    // end give it two trailing line breaks. The double blanks inside the third line are part of
    // the expected text.
    const QString texto =
        QStringList{QString(),
                    QStringLiteral("ATENÇÃO: "),
                    QStringLiteral("ESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS "),
                    QStringLiteral("MESMAS NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU "),
                    QStringLiteral("BLOQUEIO AUTONOMO OU BLOQUEIO DEVIDO A ERRO DO CÓDIGO DE "),
                    QStringLiteral("ATIVAÇÃO."),
                    QString(),
                    QString()}
            .join(u'\n');
    QCOMPARE(aviso->text(), texto);
    QCOMPARE(aviso->focusPolicy(), Qt::NoFocus);
    // cor and verde come from bancada.h; the warning is drawn in that green.
    QCOMPARE(cor(aviso, QPalette::WindowText), verde);
    QCOMPARE(aviso->font().pixelSize(), 12);
    // QFontInfo reports the font actually resolved, so this checks that the rendered font is
    // monospaced, not only that one was requested.
    QVERIFY(QFontInfo(aviso->font()).fixedPitch());
    QCOMPARE(aviso->alignment(), Qt::AlignCenter);
}

// Page 10 has a single button under its own code box, and a warning whose line breaks are part of
// the text.
void TestBloqueio::paginaAtualizacao() {
    QCOMPARE(b_->controle<QLabel>(QStringLiteral("Panel12"))->text(),
             QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"));
    auto* codigo = b_->controle<QLineEdit>(QStringLiteral("EdtCodAtiv7"));
    QCOMPARE(codigo->echoMode(), QLineEdit::Password);
    QCOMPARE(b_->controle<QLabel>(QStringLiteral("EdtCodAtiv7Label"))->text(),
             QStringLiteral("Digite o Código de Ativação do SAT:"));
    auto* atualizar = b_->controle<QPushButton>(QStringLiteral("BtnAtualizarSW"));
    QCOMPARE(atualizar->text(), QStringLiteral("Atualizar"));
    QVERIFY(atualizar->y() > codigo->geometry().bottom());

    auto* aviso = b_->controle<QLabel>(QStringLiteral("Memo5"));
    QCOMPARE(
        aviso->text(),
        QStringLiteral("\nATENÇÃO:\n \nESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. \n"));
    QCOMPARE(aviso->focusPolicy(), Qt::NoFocus);
    QCOMPARE(cor(aviso, QPalette::WindowText), verde);
}

// Each row gives the side button, the code box of the page it opens and the page index the stack
// must show afterwards.
void TestBloqueio::barraLateralEsvaziaEFoca_data() {
    QTest::addColumn<QString>("lateral");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("pagina");
    QTest::newRow("Bloquear/Desbloquear")
        << QStringLiteral("BtnBloquearSAT") << QStringLiteral("EdtCodAtiv6") << 4;
    QTest::newRow("Atualizar SW Básico")
        << QStringLiteral("BitAtualizaSW") << QStringLiteral("EdtCodAtiv7") << 10;
}

void TestBloqueio::barraLateralEsvaziaEFoca() {
    QFETCH(QString, lateral);
    QFETCH(QString, edit);
    QFETCH(int, pagina);
    // The window must really be shown, so that the click changes pages and focus can be checked.
    QVERIFY(b_->mostrar());
    // Leaves text in the box so the test can see that opening the page empties it.
    b_->controle<QLineEdit>(edit)->setText(QStringLiteral("esquecido"));
    QTest::mouseClick(b_->lateral(lateral), Qt::LeftButton);
    QCOMPARE(b_->paginaAtual(), pagina);
    QVERIFY(b_->controle<QLineEdit>(edit)->text().isEmpty());
    QCOMPARE(b_->foco(), edit);
    // Opening a page calls no library function.
    QVERIFY(roteiro::chamadas().isEmpty());
}

void TestBloqueio::comandos_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QByteArray>("enviado"); // the code the device receives; empty: no call
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<bool>("sefaz");

    // Each row is named "<command>: <case>". The lambda returns the QTestData so that the
    // remaining columns can be streamed after the command name. Nine cases for each of three
    // commands make 27 rows.
    for (const QString& c : comandosDasPaginas.keys()) {
        const auto linha = [&](const char* caso) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(c), caso) << c;
        };
        // The message joins the answer's code and text fields with ": ", here "16000: Feito.".
        linha("sucesso") << QStringLiteral("abcd1234") << QByteArray("{sessao}|16000|Feito.|||")
                         << QByteArray("abcd1234") << QStringList{QStringLiteral("16000: Feito.")} << false;
        // Blanks and the tab around the code are trimmed before the call, so "  abcd1234\t"
        // reaches the device as "abcd1234".
        linha("código aparado") << QStringLiteral("  abcd1234\t") << QByteArray("{sessao}|17000|Feito.|||")
                                << QByteArray("abcd1234") << QStringList{QStringLiteral("17000: Feito.")}
                                << false;
        // Whatever the code, the device's own answer is shown.
        linha("recusa") << QStringLiteral("abcd1234") << QByteArray("{sessao}|16003|SAT já bloqueado.|||")
                        << QByteArray("abcd1234") << QStringList{QStringLiteral("16003: SAT já bloqueado.")}
                        << false;
        // Fields 3 and 4 carry "123" and "Texto". The row expects a second shown window, titled
        // TFMSefaz, after the answer's message.
        linha("com mensagem da SEFAZ")
            << QStringLiteral("abcd1234") << QByteArray("{sessao}|14099|Erro.|123|Texto")
            << QByteArray("abcd1234") << QStringList{QStringLiteral("14099: Erro.")} << true;
        // " 1234567 " trims to 7 characters, one below the minimum. So no answer is queued (empty
        // resposta) and no call is expected (empty enviado).
        linha("7 caracteres") << QStringLiteral(" 1234567 ") << QByteArray() << QByteArray()
                              << QStringList{codigoCurto} << false;
        linha("vazio") << QString() << QByteArray() << QByteArray() << QStringList{codigoCurto} << false;
        // Exactly 8 characters is the shortest code accepted.
        linha("8 caracteres") << QStringLiteral("12345678") << QByteArray("{sessao}|16000|ok|||")
                              << QByteArray("12345678") << QStringList{QStringLiteral("16000: ok")} << false;
        // These boxes take a code of any length: a 32-character code pasted with blanks
        // around it reaches the device whole, and a longer one is the device's to judge.
        const QByteArray codigo32("0123456789abcdefghijklmnopqrstuv");
        linha("32 caracteres entre brancos")
            << QStringLiteral("   %1  ").arg(QLatin1String(codigo32)) << QByteArray("{sessao}|16000|ok|||")
            << codigo32 << QStringList{QStringLiteral("16000: ok")} << false;
        // Forty characters go through unchanged. The device's refusal, code 16001, is shown like
        // any other answer.
        linha("40 caracteres") << QString::fromLatin1(codigo32 + "ABCDEFGH")
                               << QByteArray("{sessao}|16001|Código inválido.|||") << codigo32 + "ABCDEFGH"
                               << QStringList{QStringLiteral("16001: Código inválido.")} << false;
    }
}

void TestBloqueio::comandos() {
    QFETCH(QString, comando);
    QFETCH(QString, codigo);
    QFETCH(QByteArray, resposta);
    QFETCH(QByteArray, enviado);
    QFETCH(QStringList, mensagens);
    QFETCH(bool, sefaz);
    const Comando& c = comandosDasPaginas[comando];
    // Saved so the test can show that no command rewrites the page's warning.
    const QString aviso = b_->controle<QLabel>(QStringLiteral("Memo1"))->text();

    // Fills the log page first, so the test can tell whether the command empties it.
    preencherMemoLogs();
    // Refused codes get no queued answer, since no call must follow.
    if (!resposta.isEmpty())
        roteiro::responder(resposta);
    executar(c, codigo);

    QCOMPARE(b_->ui.mensagens(), mensagens);
    QVERIFY(edit(c)->text().isEmpty()); // after every command, refused or not
    QCOMPARE(b_->controle<QLabel>(QStringLiteral("Memo1"))->text(), aviso);
    if (enviado.isEmpty()) {
        QVERIFY(roteiro::chamadas().isEmpty());
        QVERIFY(!memoLogs().isEmpty()); // a refused code leaves the log page alone
        return;
    }
    // Accepted codes produce exactly one call, to the command's own function, with the trimmed
    // code as its only argument.
    QCOMPARE(roteiro::chamadas().size(), 1);
    QCOMPARE(roteiro::chamadas().first().funcao, QString::fromLatin1(c.funcao));
    QCOMPARE(roteiro::chamadas().first().argumentos, QVariantList{enviado});
    // Edit1 and the start of the status bar both show the session number of the call just made.
    QCOMPARE(b_->controle<QLineEdit>(QStringLiteral("Edit1"))->text(),
             QString::fromLatin1(b_->sessaoDaUltimaChamada()));
    QVERIFY(b_->barraDeStatus().startsWith(QString::fromLatin1(b_->sessaoDaUltimaChamada())));
    // A command that reaches the device empties the log page.
    QVERIFY(memoLogs().isEmpty());
    // The SEFAZ window comes after the answer's message.
    QCOMPARE(b_->ui.exibidos.size(), 1 + (sefaz ? 1 : 0));
    if (sefaz)
        QCOMPARE(b_->ui.exibidos.last().titulo, QStringLiteral("TFMSefaz"));
}

void TestBloqueio::enterPressionaOBotaoPadrao_data() {
    QTest::addColumn<QString>("lateral");
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("funcao");
    // On page 4, Return runs Desbloquear, the page's default button, even though Bloquear sits
    // next to it.
    QTest::newRow("Desbloquear, não Bloquear")
        << QStringLiteral("BtnBloquearSAT") << QStringLiteral("EdtCodAtiv6")
        << QStringLiteral("DesbloquearSAT");
    QTest::newRow("Atualizar") << QStringLiteral("BitAtualizaSW") << QStringLiteral("EdtCodAtiv7")
                               << QStringLiteral("AtualizarSoftwareSAT");
}

void TestBloqueio::enterPressionaOBotaoPadrao() {
    QFETCH(QString, lateral);
    QFETCH(QString, edit);
    QFETCH(QString, funcao);
    // The window must be shown so that keyboard events reach real, focusable widgets.
    QVERIFY(b_->mostrar());
    QTest::mouseClick(b_->lateral(lateral), Qt::LeftButton);
    auto* codigo = b_->controle<QLineEdit>(edit);
    // Typed key by key, unlike executar, which uses setText.
    QTest::keyClicks(codigo, QStringLiteral("abcd1234"));
    roteiro::responder("{sessao}|17000|ok|||");
    QTest::keyClick(codigo, Qt::Key_Return);
    QCOMPARE(roteiro::chamadas().size(), 1);
    QCOMPARE(roteiro::chamadas().first().funcao, funcao);
    // The box is emptied after the command that Return started, as it is after a click.
    QVERIFY(codigo->text().isEmpty());
}

void TestBloqueio::respostasMalformadas_data() {
    QTest::addColumn<QString>("comando");
    QTest::addColumn<QByteArray>("resposta");
    // True means the library returns no answer at all (std::nullopt), which is not the same as an
    // empty byte array.
    QTest::addColumn<bool>("nula");
    QTest::addColumn<QStringList>("mensagens");
    // Number of windows of type Dialogo, the SEFAZ window among them.
    QTest::addColumn<int>("janelasSefaz");

    for (const QString& c : comandosDasPaginas.keys()) {
        const auto linha = [&](const char* caso) -> QTestData& {
            return QTest::addRow("%s: %s", qPrintable(c), caso) << c;
        };
        // Fewer than three fields: no message, and the command still ends as usual.
        linha("vazia") << QByteArray() << false << QStringList() << 0;
        linha("sem separador") << QByteArray("16000") << false << QStringList() << 0;
        linha("sessão e código") << QByteArray("{sessao}|16000") << false << QStringList() << 0;
        // The message names the command's library function, for example "A biblioteca SAT não
        // devolveu resposta à função BloquearSAT.".
        linha("ponteiro nulo") << QByteArray() << true
                               << QStringList{QStringLiteral(
                                                  "A biblioteca SAT não devolveu resposta à função %1.")
                                                  .arg(QLatin1String(comandosDasPaginas[c].funcao))}
                               << 0;
        // Forty '|' give only empty fields. The message is an empty code and an empty text joined
        // by ": ".
        linha("só separadores") << QByteArray(40, '|') << false << QStringList{QStringLiteral(": ")} << 0;
        // Bytes that are not valid UTF-8 become U+FFFD: "\xff\xfe r\xc3" reads as two
        // replacements, " r" and one more. The non-empty fourth field then brings one SEFAZ
        // dialog.
        linha("UTF-8 inválido") << QByteArray("{sessao}|16001|\xff\xfe r\xc3|\xc3|") << false
                                << QStringList{QStringLiteral("16001: \uFFFD\uFFFD r\uFFFD")} << 1;
        // A code starting with "130" in a five-field answer. The message uses field 2 ("0000"),
        // and one dialog is still expected.
        linha("código 130 com cinco campos") << QByteArray("{sessao}|13000|0000|Mensagem|77") << false
                                             << QStringList{QStringLiteral("13000: 0000")} << 1;
    }
}

void TestBloqueio::respostasMalformadas() {
    QFETCH(QString, comando);
    QFETCH(QByteArray, resposta);
    QFETCH(bool, nula);
    QFETCH(QStringList, mensagens);
    QFETCH(int, janelasSefaz);
    const Comando& c = comandosDasPaginas[comando];

    // Chooses between no answer at all and the row's bytes, which may be empty.
    roteiro::responder(nula ? std::nullopt : std::optional<QByteArray>(resposta));
    executar(c, QStringLiteral("abcd1234"));
    QCOMPARE(roteiro::chamadas().size(), 1);
    QCOMPARE(b_->ui.mensagens(), mensagens);
    // Only dialogs count here; no error window may appear for any malformed answer.
    QCOMPARE(b_->ui.textos(Tipo::Dialogo).size(), janelasSefaz);
    QVERIFY(b_->ui.textos(Tipo::Erro).isEmpty());
    QVERIFY(edit(c)->text().isEmpty());

    // The next well-formed answer is handled as usual.
    b_->ui.exibidos.clear();
    roteiro::responder("{sessao}|16000|ok|||");
    executar(c, QStringLiteral("abcd1234"));
    QCOMPARE(b_->ui.mensagens(), QStringList{QStringLiteral("16000: ok")});
}

void TestBloqueio::avisoDeDesativacao() {
    // The lines are joined by "\n\r".
    const QString esperado =
        QStringList{
            QStringLiteral("Atenção:"),
            QStringLiteral("Verifique se após finalizar esta função o LED \"SAT Bloqueado\" está piscando."),
            QStringLiteral("Isto indica que o processo de DESATIVAÇÂO foi concluído na retaguarda da SEFAZ."),
            QStringLiteral("Para que o SAT recupere as configurações de fábrica você deve agora pressionar o "
                           "botão reset por 5 segundos."),
            QStringLiteral("Por favor aguarde."),
            QStringLiteral("Esta função pode demorar alguns minutos.")}
            .join(QStringLiteral("\n\r")) +
        // The extra line feed makes the empty line before the last one, as in the
        // activation's confirmation.
        QStringLiteral("\n\n\rClique OK para continuar.");
    QCOMPARE(operations::avisoDesativacao, esperado);
    // Pins the exact character count, separators included, so any change to spacing or line breaks
    // fails here too.
    QCOMPARE(operations::avisoDesativacao.size(), 367);
    // Checks the word exactly as written in the warning, with "Â".
    QVERIFY(operations::avisoDesativacao.contains(QStringLiteral("DESATIVAÇÂO")));
}

void TestBloqueio::desativarCancelado() {
    preencherMemoLogs();
    auto* codigo = b_->controle<QLineEdit>(QStringLiteral("EdtCodAtiv6"));
    codigo->setText(QStringLiteral("abcd1234"));
    // The queued confirmation answers false, as a user who cancels.
    b_->ui.confirmacoes.push_back(false);
    QTest::mouseClick(b_->controle<QPushButton>(QStringLiteral("BitDesatSAT")), Qt::LeftButton);
    // The confirmation shows the deactivation warning once, and only that window appears.
    QCOMPARE(b_->ui.textos(Tipo::Confirmacao), QStringList{operations::avisoDesativacao});
    QCOMPARE(b_->ui.exibidos.size(), 1);
    QVERIFY(roteiro::chamadas().isEmpty());
    // A cancelled deactivation keeps the typed code, calls nothing and leaves the log page filled.
    QCOMPARE(codigo->text(), QStringLiteral("abcd1234")); // nothing happened
    QVERIFY(!memoLogs().isEmpty());
}

void TestBloqueio::desativarConfirmado() {
    // Two answers are queued. The Bloquear command below uses the first, and the deactivation uses
    // the second, whose text the test checks at the end.
    roteiro::responder("{sessao}|16000|ok|||");
    roteiro::responder("{sessao}|16000|Equipamento SAT bloqueado com sucesso.|||");
    executar(comandosDasPaginas[QStringLiteral("Bloquear")], QStringLiteral("abcd1234"));
    // Session number of the Bloquear call, used to show that the deactivation call gets a
    // different one.
    const int sessaoAnterior = roteiro::chamadas().last().sessao;
    b_->ui.exibidos.clear();

    auto* codigo = b_->controle<QLineEdit>(QStringLiteral("EdtCodAtiv6"));
    // Blanks around the code are trimmed before the call, as on the command buttons.
    codigo->setText(QStringLiteral(" abcd1234 "));
    b_->ui.confirmacoes.push_back(true);
    QTest::mouseClick(b_->controle<QPushButton>(QStringLiteral("BitDesatSAT")), Qt::LeftButton);

    QCOMPARE(roteiro::chamadas().size(), 2);
    const roteiro::Chamada& chamada = roteiro::chamadas().last();
    // After confirmation, the deactivation calls BloquearSAT with the trimmed code.
    QCOMPARE(chamada.funcao, QStringLiteral("BloquearSAT"));
    QCOMPARE(chamada.argumentos, QVariantList{QByteArray("abcd1234")});
    QVERIFY(chamada.sessao != sessaoAnterior);
    // First the confirmation, then the answer's message.
    QCOMPARE(b_->ui.exibidos.size(), 2);
    QCOMPARE(b_->ui.exibidos[0].tipo, Tipo::Confirmacao);
    QCOMPARE(b_->ui.exibidos[1].texto, QStringLiteral("16000: Equipamento SAT bloqueado com sucesso."));
    QVERIFY(codigo->text().isEmpty());
}

void TestBloqueio::desativarSemCodigo() {
    // The confirmation is accepted before any code is checked. So with an empty box the warning
    // still comes first, then the short-code message, and no call follows.
    b_->ui.confirmacoes.push_back(true);
    QTest::mouseClick(b_->controle<QPushButton>(QStringLiteral("BitDesatSAT")), Qt::LeftButton);
    QCOMPARE(b_->ui.textos(Tipo::Confirmacao), QStringList{operations::avisoDesativacao});
    QCOMPARE(b_->ui.mensagens(), QStringList{codigoCurto});
    QVERIFY(roteiro::chamadas().isEmpty());
}

QTEST_MAIN(TestBloqueio)
#include "tst_bloqueio.moc"
