// Activation: the page "ATIVAÇÃO DO SAT", opened from the side bar with the taxpayer
// remembered in the parameter store, and its command "&Ativar".

#include "bancada.h"
#include "settings/checkconfigs.h"
#include "settings/parameterstore.h"
#include "widgets/pagina.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QRadioButton>

using Tipo = InteracaoRoteirizada::Tipo;

namespace {

const QString cnpjValido = QStringLiteral("11222333000181");
const QString mensagemEspera = QStringLiteral(
    "Por favor aguarde.\n\rEsta função pode demorar alguns minutos.\n\n\rClique OK para continuar.");
const QString mensagemSucesso =
    QStringLiteral("SAT Ativado corretamente, faltando associá-lo ao Aplic. Comercial.");
const QString codigoCurto = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");
const QString confirmacaoErrada = QStringLiteral("Erro na confirmação do Código de Ativação.");

// Indexes into the state list "cbo". A stored uf value selects the entry with the same index, so
// "25" shows SP and "26" shows TO, while "27" and "-1" select nothing.
constexpr int AC = 0;
constexpr int SP = 25;
constexpr int TO = 26;

// The default Parametros.xml with its stored state replaced by `uf` (the attribute
// left out when `uf` is null).
QByteArray parametrosComUF(const char* uf) {
    // The function patches the text of the default file rather than building XML, so every row
    // starts from the same defaults except for the one attribute.
    QByteArray xml = settings::defaultParametrosXml();
    const QByteArray padrao = " uf=\"35\"";
    // qFatal stops the whole run here, so that no row can pass while it silently tests the
    // unchanged default.
    if (!xml.contains(padrao))
        qFatal("the default Parametros.xml no longer stores uf=\"35\"");
    // An empty `uf` gives uf="" and a null one removes the attribute. The other rows each get
    // their own number.
    return xml.replace(padrao, uf == nullptr ? QByteArray() : " uf=\"" + QByteArray(uf) + '"');
}

} // namespace

// Each slot starts from the Bancada that init creates. The private helpers find the page's
// controls by object name and drive them the way a user would.
class TestAtivacao : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void abrirAPagina_data();
    void abrirAPagina();
    void abrirAPaginaLimpaOsCodigos();
    void verificacoesEmOrdem_data();
    void verificacoesEmOrdem();
    void argumentosEGravacao_data();
    void argumentosEGravacao();
    void tipoDeCertificadoSempre1();
    void cancelarAEsperaMantemOContribuinte();
    void resultado_data();
    void resultado();
    void campoUFEstreitoNaoTrocaOEstadoEnviado();
    void enterAtiva_data();
    void enterAtiva();

private:
    // The object names are used exactly as the page gives them. controle is expected to find the
    // widget by name; the tests never check the returned pointer for null.
    QLineEdit* edit(const char* nome) const { return b_->controle<QLineEdit>(QString::fromLatin1(nome)); }
    QComboBox* cbo() const { return b_->controle<QComboBox>(QStringLiteral("cbo")); }
    QPushButton* BtnAtivar() const { return b_->controle<QPushButton>(QStringLiteral("BtnAtivar")); }
    QRadioButton* tipoCert(int item) const {
        return b_->controle<QRadioButton>(QStringLiteral("rgTipoCertItem%1").arg(item));
    }
    // Clicking the side bar button is what switches to the page and refills it from the parameter
    // store. Tests call this before filling the fields because opening clears the code edits.
    void abrir() const { QTest::mouseClick(b_->lateral(QStringLiteral("BtnAtivacao")), Qt::LeftButton); }
    // The values are set straight on the widgets. An index of -1 leaves the state list with no
    // selection, and text set on the masked CNPJ edit is shown with its mask, for example
    // "11.222.333/0001-81".
    void preencher(const QString& codigo, const QString& confirmacao, const QString& cnpj, int uf) const {
        edit("EdtCodAtiv2")->setText(codigo);
        edit("EdtCodAtiv2Conf")->setText(confirmacao);
        edit("EdtCNPJContrib")->setText(cnpj);
        cbo()->setCurrentIndex(uf);
    }
    void ativar() const { QTest::mouseClick(BtnAtivar(), Qt::LeftButton); }

    // The test owns the test bench. Tests that need a different Parametros.xml replace it, which
    // destroys the one init made.
    std::unique_ptr<Bancada> b_;
};

void TestAtivacao::init() {
    // A new bench for every test and every data row, so no earlier calls, dialogs or stored values
    // carry over.
    b_ = std::make_unique<Bancada>();
}

void TestAtivacao::cleanup() {
    // The bench is destroyed before the next row's init, rather than waiting until the object is
    // destroyed.
    b_.reset();
}

void TestAtivacao::abrirAPagina_data() {
    QTest::addColumn<QByteArray>("parametros"); // Parametros.xml at start
    QTest::addColumn<int>("indice");            // the state list's selection, -1 for none
    QTest::addColumn<QString>("uf");            // its text

    // The default file stores uf="35", which is past the last index (26), so nothing is selected.
    QTest::newRow("padrão, 35: nenhuma") << settings::defaultParametrosXml() << -1 << QString();
    QTest::newRow("25: SP") << parametrosComUF("25") << SP << QStringLiteral("SP");
    QTest::newRow("0: AC") << parametrosComUF("0") << AC << QStringLiteral("AC");
    QTest::newRow("26: TO") << parametrosComUF("26") << TO << QStringLiteral("TO");
    QTest::newRow("27: nenhuma") << parametrosComUF("27") << -1 << QString();
    QTest::newRow("-1: nenhuma") << parametrosComUF("-1") << -1 << QString();
    // Not a whole number: no selection, and the page still opens.
    QTest::newRow("vazio: nenhuma") << parametrosComUF("") << -1 << QString();
    // "S" is not a number, and the page still opens with no selection.
    QTest::newRow("danificado: nenhuma") << parametrosComUF("S") << -1 << QString();
    QTest::newRow("ausente: nenhuma") << parametrosComUF(nullptr) << -1 << QString();
    // An empty byte array here stands for running with no Parametros.xml at all.
    QTest::newRow("sem Parametros.xml: nenhuma") << QByteArray() << -1 << QString();
}

// Checks what opening the page does: it shows page 2, refills the state list from the stored uf,
// shows the stored CNPJ with its mask and focuses the first code edit, all without showing a
// dialog or calling the device.
void TestAtivacao::abrirAPagina() {
    QFETCH(QByteArray, parametros);
    QFETCH(int, indice);
    QFETCH(QString, uf);

    b_ = std::make_unique<Bancada>(roteiro::funcoes(), parametros);
    // setText only takes effect between edit() and post(). The QVERIFY also makes sure the field
    // exists in the store.
    b_->janela->cds().edit();
    QVERIFY(b_->janela->cds().setText(u"CNPJContribuinte", cnpjValido));
    b_->janela->cds().post();
    // Index 3 is chosen only because it is a selection none of the rows expects, so the test can
    // see that opening the page overwrote it.
    cbo()->setCurrentIndex(3); // whatever was showing before is replaced
    // The window must be shown for the focus check below to mean anything.
    QVERIFY(b_->mostrar());

    abrir();

    QCOMPARE(b_->paginaAtual(), 2);
    QCOMPARE(cbo()->currentIndex(), indice);
    QCOMPARE(cbo()->currentText(), uf);
    QCOMPARE(edit("EdtCNPJContrib")->text(), QStringLiteral("11.222.333/0001-81"));
    QCOMPARE(b_->foco(), QStringLiteral("EdtCodAtiv2"));
    QVERIFY(b_->ui.exibidos.isEmpty());
    QVERIFY(roteiro::chamadas().isEmpty());
}

// Checking either of the other certificate items renames the button to "&Gerar CSR". Opening the
// page must undo that, clear both codes and leave the certificate group disabled.
void TestAtivacao::abrirAPaginaLimpaOsCodigos() {
    preencher(QStringLiteral("antigo12"), QStringLiteral("antigo12"), QString(), -1);
    tipoCert(2)->setChecked(true);
    QCOMPARE(BtnAtivar()->text(), QStringLiteral("&Gerar CSR"));

    abrir();

    QCOMPARE(edit("EdtCodAtiv2")->text(), QString());
    QCOMPARE(edit("EdtCodAtiv2Conf")->text(), QString());
    QVERIFY(tipoCert(0)->isChecked());
    QCOMPARE(BtnAtivar()->text(), QStringLiteral("&Ativar"));
    QVERIFY(!b_->controle<QGroupBox>(QStringLiteral("rgTipoCert"))->isEnabled());
    // Code edits: at most 32 characters, each shown as "*".
    for (const char* nome : {"EdtCodAtiv2", "EdtCodAtiv2Conf"}) {
        QCOMPARE(edit(nome)->maxLength(), 32);
        QCOMPARE(edit(nome)->echoMode(), QLineEdit::Password);
    }
}

// The checks run in a fixed order: code length, then the two codes matching, then CNPJ, then
// state. Only the first failure is reported. Each row states which edits are cleared afterwards
// and where the focus lands.
void TestAtivacao::verificacoesEmOrdem_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("confirmacao");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<int>("uf");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("codigoDepois");
    QTest::addColumn<QString>("confirmacaoDepois");
    QTest::addColumn<QString>("foco");

    const QString ok = QStringLiteral("abcd1234");
    const QString sete = QStringLiteral("abcd123");
    // A short code clears only its own edit and puts the focus there. The confirmation keeps its
    // text.
    QTest::newRow("código com 7") << sete << ok << cnpjValido << SP << codigoCurto << QString() << ok
                                  << QStringLiteral("EdtCodAtiv2");
    // The length is counted after trimming: "  abcd123  " counts as 7 characters and is rejected.
    QTest::newRow("código com 7 entre brancos")
        << QStringLiteral("  abcd123  ") << ok << cnpjValido << SP << codigoCurto << QString() << ok
        << QStringLiteral("EdtCodAtiv2");
    QTest::newRow("código vazio") << QString() << ok << cnpjValido << SP << codigoCurto << QString() << ok
                                  << QStringLiteral("EdtCodAtiv2");
    // A short confirmation gets the same message as a short code, but only the confirmation edit
    // is cleared and focused.
    QTest::newRow("confirmação com 7") << ok << sete << cnpjValido << SP << codigoCurto << ok << QString()
                                       << QStringLiteral("EdtCodAtiv2Conf");
    QTest::newRow("os dois curtos: só o primeiro") << sete << sete << QString() << -1 << codigoCurto
                                                   << QString() << sete << QStringLiteral("EdtCodAtiv2");
    // Codes that differ clear both edits and send the focus back to the first one.
    QTest::newRow("diferentes") << ok << QStringLiteral("abcd1235") << cnpjValido << SP << confirmacaoErrada
                                << QString() << QString() << QStringLiteral("EdtCodAtiv2");
    // The comparison is case-sensitive, so "abcd1234" against "ABCD1234" fails.
    QTest::newRow("só a caixa difere")
        << ok << QStringLiteral("ABCD1234") << cnpjValido << SP << confirmacaoErrada << QString() << QString()
        << QStringLiteral("EdtCodAtiv2");
    QTest::newRow("diferentes, CNPJ inválido: só a confirmação")
        << ok << QStringLiteral("abcd12345") << QString() << -1 << confirmacaoErrada << QString() << QString()
        << QStringLiteral("EdtCodAtiv2");
    // Only the last check digit differs from cnpjValido. The codes are kept and the focus moves to
    // the CNPJ edit.
    QTest::newRow("CNPJ com dígito errado")
        << ok << ok << QStringLiteral("11222333000182") << SP << QStringLiteral("CNPJ inválido.") << ok << ok
        << QStringLiteral("EdtCNPJContrib");
    QTest::newRow("CNPJ incompleto") << ok << ok << QStringLiteral("1122233300018") << SP
                                     << QStringLiteral("CNPJ inválido.") << ok << ok
                                     << QStringLiteral("EdtCNPJContrib");
    QTest::newRow("CNPJ vazio, sem UF: só o CNPJ")
        << ok << ok << QString() << -1 << QStringLiteral("CNPJ inválido.") << ok << ok
        << QStringLiteral("EdtCNPJContrib");
    // A state-list failure puts the focus on the list itself.
    QTest::newRow("sem UF") << ok << ok << cnpjValido << -1 << QStringLiteral("UF inválida.") << ok << ok
                            << QStringLiteral("cbo");
}

// The test presses the button with inputs that should fail and proves that nothing past the
// failing check ran.
void TestAtivacao::verificacoesEmOrdem() {
    QFETCH(QString, codigo);
    QFETCH(QString, confirmacao);
    QFETCH(QString, cnpj);
    QFETCH(int, uf);
    QFETCH(QString, mensagem);
    QFETCH(QString, codigoDepois);
    QFETCH(QString, confirmacaoDepois);
    QFETCH(QString, foco);

    QVERIFY(b_->mostrar());
    abrir();
    preencher(codigo, confirmacao, cnpj, uf);
    // Focus starts away from every control a check may point at.
    BtnAtivar()->setFocus();
    QCOMPARE(b_->foco(), QStringLiteral("BtnAtivar"));
    // An answer is queued so that if a check let the call through, it would succeed and show up in
    // the recorded calls.
    roteiro::responder(QByteArray("{sessao}|04000|Ativado|||"));

    ativar();

    QCOMPARE(b_->ui.mensagens(), QStringList{mensagem});
    // exibidos counts every interaction shown. Exactly one means the error message appeared and
    // the wait question did not.
    QCOMPARE(b_->ui.exibidos.size(), 1); // no confirmation asked
    QCOMPARE(edit("EdtCodAtiv2")->text(), codigoDepois);
    QCOMPARE(edit("EdtCodAtiv2Conf")->text(), confirmacaoDepois);
    QCOMPARE(b_->foco(), foco);
    // Nothing stored, nothing called, no session number drawn.
    QVERIFY(!b_->janela->cds().isModified());
    QVERIFY(roteiro::chamadas().isEmpty());
    QVERIFY(b_->janela->caminho().numsessao().isEmpty());
}

// ibge is the state number the device receives, and ufGravada is the list index written to the
// store as text. For SP, index 25 is stored as "25" but 35 is sent.
void TestAtivacao::argumentosEGravacao_data() {
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<QString>("confirmacao");
    QTest::addColumn<int>("uf");
    QTest::addColumn<QByteArray>("codigoEnviado");
    QTest::addColumn<int>("ibge");
    QTest::addColumn<QString>("ufGravada");

    QTest::newRow("SP: 35, gravada 25") << QStringLiteral("abcd1234") << QStringLiteral("abcd1234") << SP
                                        << QByteArray("abcd1234") << 35 << QStringLiteral("25");
    QTest::newRow("AC: 12, gravada 0") << QStringLiteral("abcd1234") << QStringLiteral("abcd1234") << AC
                                       << QByteArray("abcd1234") << 12 << QStringLiteral("0");
    QTest::newRow("TO: 17, gravada 26") << QStringLiteral("abcd1234") << QStringLiteral("abcd1234") << TO
                                        << QByteArray("abcd1234") << 17 << QStringLiteral("26");
    // Both codes are trimmed before they are compared and sent. Inner spaces stay, as the next
    // rows show.
    QTest::newRow("brancos em volta: enviado sem eles")
        << QStringLiteral("  abcd1234\t") << QStringLiteral(" abcd1234 ") << SP << QByteArray("abcd1234")
        << 35 << QStringLiteral("25");
    // A space in only one edit still matches, because trimming happens before the comparison.
    QTest::newRow("branco só na confirmação") << QStringLiteral("abcd1234") << QStringLiteral(" abcd1234")
                                              << SP << QByteArray("abcd1234") << 35 << QStringLiteral("25");
    QTest::newRow("brancos internos ficam") << QStringLiteral("ab  1234") << QStringLiteral("ab  1234") << SP
                                            << QByteArray("ab  1234") << 35 << QStringLiteral("25");
    // 32 characters is the edits' maxLength, so the longest code that can be typed is sent whole.
    QTest::newRow("32 caracteres") << QString(32, u'z') << QString(32, u'z') << SP << QByteArray(32, 'z')
                                   << 35 << QStringLiteral("25");
}

// Follows one accepted activation from the wait question to the call and its outcome: one
// AtivarSAT call with the session number the window drew, the taxpayer and state index stored, and
// the success message.
void TestAtivacao::argumentosEGravacao() {
    QFETCH(QString, codigo);
    QFETCH(QString, confirmacao);
    QFETCH(int, uf);
    QFETCH(QByteArray, codigoEnviado);
    QFETCH(int, ibge);
    QFETCH(QString, ufGravada);

    abrir();
    preencher(codigo, confirmacao, cnpjValido, uf);
    QCOMPARE(edit("EdtCNPJContrib")->text(), QStringLiteral("11.222.333/0001-81"));
    // The queued true answers the wait question. Without it the activation stops before the call.
    b_->ui.confirmacoes.push_back(true);
    roteiro::responder(QByteArray("{sessao}|04000|Ativado com sucesso|||"));

    ativar();

    QCOMPARE(b_->ui.textos(Tipo::Confirmacao), QStringList{mensagemEspera});
    QCOMPARE(roteiro::chamadas().size(), 1);
    const roteiro::Chamada& chamada = roteiro::chamadas().first();
    QCOMPARE(chamada.funcao, QStringLiteral("AtivarSAT"));
    QCOMPARE(chamada.sessao, b_->janela->caminho().numsessao().toInt());
    // The CNPJ goes as its Latin-1 digits without the mask. The first argument stays 1 whichever
    // certificate item is checked, as tipoDeCertificadoSempre1 shows.
    QCOMPARE(chamada.argumentos, (QVariantList{1, codigoEnviado, cnpjValido.toLatin1(), ibge}));
    // Edit1 shows the same session number that was sent with the call.
    QCOMPARE(b_->controle<QLineEdit>(QStringLiteral("Edit1"))->text(), b_->janela->caminho().numsessao());

    QCOMPARE(b_->janela->cds().text(u"CNPJContribuinte"), cnpjValido);
    QCOMPARE(b_->janela->cds().text(u"uf"), ufGravada);
    // The store's edit must already be posted once the call finishes.
    QVERIFY(!b_->janela->cds().isEditing());
    // After a completed call the code edits keep what was typed.
    QCOMPARE(edit("EdtCodAtiv2")->text(), codigo);
    QCOMPARE(b_->ui.mensagens(), QStringList{mensagemSucesso});
}

void TestAtivacao::tipoDeCertificadoSempre1() {
    // Runs two rounds on the same bench, one for each non-default certificate item.
    for (const int item : {1, 2}) {
        // This clears the previous round's recorded calls, so the size check of 1 holds in each
        // round.
        roteiro::limpar();
        abrir();
        preencher(QStringLiteral("abcd1234"), QStringLiteral("abcd1234"), cnpjValido, SP);
        tipoCert(item)->setChecked(true);
        QCOMPARE(BtnAtivar()->text(), QStringLiteral("&Gerar CSR"));
        b_->ui.confirmacoes.push_back(true);
        roteiro::responder(QByteArray("{sessao}|04000|Ativado|||"));

        ativar();

        QCOMPARE(roteiro::chamadas().size(), 1);
        QCOMPARE(roteiro::chamadas().first().argumentos.first(), QVariant(1));
        // After the call the page goes back to item 0 and the "&Ativar" label.
        QVERIFY(tipoCert(0)->isChecked());
        QCOMPARE(BtnAtivar()->text(), QStringLiteral("&Ativar"));
    }
}

// Answering false to the wait question cancels the activation: no call, no session number, both
// codes cleared and the focus back on the first. The CNPJ and state saved before the question are
// kept.
void TestAtivacao::cancelarAEsperaMantemOContribuinte() {
    QVERIFY(b_->mostrar());
    abrir();
    preencher(QStringLiteral("abcd1234"), QStringLiteral("abcd1234"), cnpjValido, SP);
    BtnAtivar()->setFocus();
    QCOMPARE(b_->foco(), QStringLiteral("BtnAtivar"));
    // False declines the wait question, so the activation ends before any call.
    b_->ui.confirmacoes.push_back(false);

    ativar();

    QCOMPARE(b_->ui.textos(Tipo::Confirmacao), QStringList{mensagemEspera});
    QCOMPARE(b_->ui.exibidos.size(), 1);
    QVERIFY(roteiro::chamadas().isEmpty());
    QVERIFY(b_->janela->caminho().numsessao().isEmpty()); // no session number drawn
    QCOMPARE(edit("EdtCodAtiv2")->text(), QString());
    QCOMPARE(edit("EdtCodAtiv2Conf")->text(), QString());
    QCOMPARE(b_->foco(), QStringLiteral("EdtCodAtiv2"));
    // The taxpayer was stored before the question and stays stored...
    QCOMPARE(b_->janela->cds().text(u"CNPJContribuinte"), cnpjValido);
    QCOMPARE(b_->janela->cds().text(u"uf"), QStringLiteral("25"));

    // ...reaches Parametros.xml at the end of the run...
    b_->janela->gravarParametros();
    // No message means gravarParametros reported no error while writing.
    QVERIFY(b_->ui.mensagens().isEmpty());
    // Reading the file back with a separate store proves the values reached the disk and were not
    // just held in memory.
    settings::ParameterStore relido;
    QVERIFY(relido.open(b_->pasta.filePath(QStringLiteral("Parametros.xml"))).ok());
    QCOMPARE(relido.text(u"CNPJContribuinte"), cnpjValido);
    QCOMPARE(relido.text(u"uf"), QStringLiteral("25"));

    // ...and fills the page when it is opened again.
    cbo()->setCurrentIndex(-1);
    edit("EdtCNPJContrib")->clear();
    abrir();
    QCOMPARE(cbo()->currentText(), QStringLiteral("SP"));
    // pagina::digitos strips the mask, so it is compared with the bare digits.
    QCOMPARE(pagina::digitos(edit("EdtCNPJContrib")), cnpjValido);
}

// An answer has the form session|code|message|SEFAZ code|SEFAZ message. The code sets which side
// bar buttons end up enabled, and a non-empty SEFAZ part opens a window showing "Código: X" and
// the text. An answer that is empty or has no separator changes nothing.
void TestAtivacao::resultado_data() {
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QStringList>("habilitados");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QString>("sefaz"); // the SEFAZ window's text, empty when it is not shown

    const QStringList sete{QStringLiteral("BtnAssocAssin"),  QStringLiteral("BtnTestefimafim"),
                           QStringLiteral("BitBtnStatus"),   QStringLiteral("BitLogs"),
                           QStringLiteral("BtnCodAtivacao"), QStringLiteral("BtnBloquearSAT"),
                           QStringLiteral("BitAtualizaSW")};
    // lateraisHabilitados is compared as an ordered list, so the expected names are rebuilt in the
    // order of botoesLaterais.
    QStringList seteNaOrdemDaBarra;
    for (const QString& nome : botoesLaterais)
        if (sete.contains(nome))
            seteNaOrdemDaBarra.append(nome);

    QTest::newRow("04000: sete botões e a mensagem de sucesso")
        << QByteArray("{sessao}|04000|Ativado corretamente|||") << seteNaOrdemDaBarra
        << QStringList{mensagemSucesso} << QString();
    QTest::newRow("04000 com mensagem da SEFAZ")
        << QByteArray("{sessao}|04000|Ativado corretamente|4321|Certificado emitido") << seteNaOrdemDaBarra
        << QStringList{mensagemSucesso} << QStringLiteral("Código: 4321\n\nCertificado emitido");
    // A success answer with nothing after the code still counts as success.
    QTest::newRow("04000 sem mensagem própria")
        << QByteArray("{sessao}|04000") << seteNaOrdemDaBarra << QStringList{mensagemSucesso} << QString();
    // Other codes are shown as "code: message", for example "04098: SAT em processamento. Tente
    // novamente.".
    QTest::newRow("04098: nenhum botão")
        << QByteArray("{sessao}|04098|SAT em processamento. Tente novamente.|||") << QStringList()
        << QStringList{QStringLiteral("04098: SAT em processamento. Tente novamente.")} << QString();
    QTest::newRow("04003: só Trocar Cód. Ativação")
        << QByteArray("{sessao}|04003|Código de ativação inválido|||")
        << QStringList{QStringLiteral("BtnCodAtivacao")}
        << QStringList{QStringLiteral("04003: Código de ativação inválido")} << QString();
    // An error code can still carry a SEFAZ part. Here the window shows "Código: 17\n\nRecusado"
    // after the error message.
    QTest::newRow("04001 com SEFAZ") << QByteArray(
                                            "{sessao}|04001|Erro na criação do certificado|17|Recusado")
                                     << QStringList{QStringLiteral("BtnCodAtivacao")}
                                     << QStringList{QStringLiteral("04001: Erro na criação do certificado")}
                                     << QStringLiteral("Código: 17\n\nRecusado");
    QTest::newRow("vazia: nada") << QByteArray() << QStringList() << QStringList() << QString();
    QTest::newRow("sem separador: nada")
        << QByteArray("04000") << QStringList() << QStringList() << QString();
}

// Disabling the side bar first means that only buttons the outcome itself enables are counted.
void TestAtivacao::resultado() {
    QFETCH(QByteArray, resposta);
    QFETCH(QStringList, habilitados);
    QFETCH(QStringList, mensagens);
    QFETCH(QString, sefaz);

    abrir();
    preencher(QStringLiteral("abcd1234"), QStringLiteral("abcd1234"), cnpjValido, SP);
    b_->desabilitarBarraLateral();
    b_->ui.confirmacoes.push_back(true);
    QString textoSefaz;
    QStringList mensagensAntesDaSefaz;
    // The handler runs when the SEFAZ dialog appears. It records the memo text and the messages
    // shown so far, to prove the outcome message came before the window.
    b_->ui.dialogos.push_back([&](QDialog& d) {
        textoSefaz = d.findChild<QPlainTextEdit*>(QStringLiteral("MemoSefaz"))->toPlainText();
        mensagensAntesDaSefaz = b_->ui.mensagens();
    });
    roteiro::responder(resposta);

    ativar();

    QCOMPARE(roteiro::chamadas().size(), 1);
    QCOMPARE(b_->lateraisHabilitados(), habilitados);
    QCOMPARE(b_->ui.mensagens(), mensagens);
    QCOMPARE(textoSefaz, sefaz);
    if (!sefaz.isEmpty())
        QCOMPARE(mensagensAntesDaSefaz, mensagens); // the outcome first, then the SEFAZ window
    // Even answers that cannot be parsed raise no error dialog.
    QVERIFY(b_->ui.textos(Tipo::Erro).isEmpty());
    // The answer is echoed in the status bar, even an empty one.
    QCOMPARE(b_->barraDeStatus(),
             QString::fromUtf8(resposta.replace("{sessao}", b_->sessaoDaUltimaChamada())));
    // The activation leaves the page and the window as they were.
    QCOMPARE(b_->paginaAtual(), 2);
    QVERIFY(b_->janela->isVisible());
}

void TestAtivacao::campoUFEstreitoNaoTrocaOEstadoEnviado() {
    // A file whose "uf" column holds one character keeps "2" of SP's row 25: the device
    // still gets the state chosen on screen.
    QByteArray parametros = settings::defaultParametrosXml();
    // This text from the default file holds the state column's width. QVERIFY fails early if the
    // default file stops containing it.
    const QByteArray larguraPadrao = "attrname=\"uf\" fieldtype=\"string\" WIDTH=\"2\"";
    QVERIFY(parametros.contains(larguraPadrao));
    parametros.replace(larguraPadrao, "attrname=\"uf\" fieldtype=\"string\" WIDTH=\"1\"");
    b_ = std::make_unique<Bancada>(roteiro::funcoes(), parametros);
    abrir();
    preencher(QStringLiteral("abcd1234"), QStringLiteral("abcd1234"), cnpjValido, SP);
    b_->ui.confirmacoes.push_back(true);
    roteiro::responder(QByteArray("{sessao}|04000|Ativado|||"));
    ativar();
    QCOMPARE(roteiro::chamadas().size(), 1);
    // 35 is the number SP is sent as, taken from the screen selection rather than from the
    // truncated stored value.
    QCOMPARE(roteiro::chamadas().first().argumentos.last(), QVariant(35));
}

// Pressing Return in these controls must run the same path as clicking the button. A non-empty
// confirmation column means the checks passed and the wait question was asked.
void TestAtivacao::enterAtiva_data() {
    QTest::addColumn<QString>("controle");
    QTest::addColumn<QString>("cnpj");
    QTest::addColumn<QString>("mensagem");
    QTest::addColumn<QString>("confirmacao");
    QTest::newRow("na confirmação do código") << "EdtCodAtiv2Conf" << cnpjValido << "" << mensagemEspera;
    QTest::newRow("na lista de UF") << "cbo" << cnpjValido << "" << mensagemEspera;
    // A masked edit left incomplete still takes Return to the page's button.
    QTest::newRow("no CNPJ incompleto") << "EdtCNPJContrib" << "1122233" << "CNPJ inválido." << "";
}

// The window is activated and the test waits for it, because focus and the key event need an
// active window to reach the page's button.
void TestAtivacao::enterAtiva() {
    QFETCH(QString, controle);
    QFETCH(QString, cnpj);
    QFETCH(QString, mensagem);
    QFETCH(QString, confirmacao);
    QVERIFY(b_->mostrar());
    b_->janela->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(b_->janela.get()));
    abrir();
    preencher(QStringLiteral("abcd1234"), QStringLiteral("abcd1234"), cnpj, SP);
    // False ends each accepted row at the wait question, so no row reaches the device.
    b_->ui.confirmacoes.push_back(false);
    QWidget* alvo = b_->janela->findChild<QWidget*>(controle);
    alvo->setFocus();
    QTest::keyClick(alvo, Qt::Key_Return);
    QCOMPARE(b_->ui.mensagens().join(u'\n'), mensagem);
    QCOMPARE(b_->ui.textos(Tipo::Confirmacao).join(u'\n'), confirmacao);
}

// QTEST_MAIN supplies main() and runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestAtivacao)
#include "tst_ativacao.moc"
