// The end-to-end tests of page 5: the test documents, the data dialog TFFimAFim, the
// checks of both variants and what a returned CF-e leaves on screen and in CFe.xml.

#include "bancada.h"
#include "core/texto.h"
#include "dialogs/tffimafim.h"
#include "pages/tabteste.h"
#include "widgets/pagina.h"

#include <optional>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QScreen>
#include <QStandardPaths>

using Tipo = InteracaoRoteirizada::Tipo;

namespace {

// Title the page shows once the activation variant gets past the code check; the rows whose code
// is too short expect an empty title instead.
const QString tituloAtivacao = QStringLiteral("FIM-A-FIM ATIVAÇÃO");
// Title for the production variant, compared through titulo() in the same way as the activation
// title.
const QString tituloProducao = QStringLiteral("FIM-A-FIM PRODUÇÃO");
// Shown when the activation code is under 8 characters after trimming, so "  1234567  " still
// fails; no data dialog follows it.
const QString codigoCurto = QStringLiteral("Código de Ativação deve ter no mínimo 8 caracteres.");
// Taxpayer CNPJ error: for activation it covers empty, short, all-zero and wrong check digit
// values; for production only the empty case is rejected.
const QString cnpjInvalido = QStringLiteral("CNPJ do Contribuinte inválido.");
// Frames the formatted CF-e in the memo: one line of 54 dashes above it and one below, or a single
// line when field 5 holds nothing readable as XML.
const QString separador(54, u'-');

// The signAC the activation document always carries, whatever signature the dialog holds: 344 '0'
// characters.
const QByteArray zeros344(344, '0');
// A signature as the device expects one: 344 Base64 characters of 256 bytes.
const QByteArray assinatura344 = QByteArray(256, '\x5a').toBase64();

// The part both documents share after the recipient.
const QByteArray cauda =
    "<det nItem=\"1\"><prod><cProd>001</cProd><xProd>MiniPc Brisel</xProd><CFOP>5001</CFOP><uCom>UN</uCom>"
    "<qCom>1.0000</qCom><vUnCom>654.320</vUnCom><indRegra>A</indRegra></prod><imposto>"
    "<vItem12741>1.00</vItem12741><ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>12.00</pICMS></ICMS00></"
    "ICMS>"
    "<PIS><PISAliq><CST>01</CST><vBC>654.32</vBC><pPIS>0.0600</pPIS></PISAliq></PIS>"
    "<COFINS><COFINSAliq><CST>01</CST><vBC>654.32</vBC><pCOFINS>0.0400</pCOFINS></COFINSAliq></COFINS>"
    "</imposto></det><total><vCFeLei12741>1.00</vCFeLei12741></total>"
    "<pgto><MP><cMP>01</cMP><vMP>2000.00</vMP></MP></pgto></infCFe></CFe>";

// The exact bytes the console must build for activation; documentos and sucesso compare against it
// byte for byte, so any change of order, spacing or escaping breaks them.
const QByteArray documentoAtivacao =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide>"
    "<CNPJ>00000000000000</CNPJ><signAC>" +
    zeros344 +
    "</signAC><numeroCaixa>099</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><IE>000000000000</IE>"
    "<cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit><dest/>" +
    cauda;

// Production document: the ide CNPJ is the software house value from producaoCompleta, signAC is
// the given signature, and the emitter and the recipient both hold the taxpayer CNPJ
// 11222333000181.
const QByteArray documentoProducao =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe versaoDadosEnt=\"0.08\"><ide>"
    "<CNPJ>16716114000172</CNPJ><signAC>" +
    assinatura344 +
    "</signAC><numeroCaixa>099</numeroCaixa></ide><emit><CNPJ>11222333000181</CNPJ><IE>111222333444</IE>"
    "<cRegTribISSQN>1</cRegTribISSQN><indRatISSQN>N</indRatISSQN></emit>"
    "<dest><CNPJ>11222333000181</CNPJ></dest>" +
    cauda;

// A CF-e as a device returns it: one line, a UTF-8 name.
const QByteArray cfeDoDispositivo =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe "
    "Id=\"CFe35240311222333000181590000040190000011234567\" "
    "versao=\"0.08\"><ide><cUF>35</cUF><nCFe>000001</nCFe></ide><emit><xNome>Café São João</xNome></emit>"
    "<dest/></infCFe></CFe>";

// What the memo shows between the separators for cfeDoDispositivo: two spaces of indent per level,
// attributes kept on their element's line, the empty dest left self-closed; index 8 is the xNome
// line that sucesso_data swaps.
const QStringList cfeFormatado{
    QStringLiteral(R"(<?xml version="1.0" encoding="UTF-8"?>)"),
    QStringLiteral("<CFe>"),
    QStringLiteral(R"(  <infCFe Id="CFe35240311222333000181590000040190000011234567" versao="0.08">)"),
    QStringLiteral("    <ide>"),
    QStringLiteral("      <cUF>35</cUF>"),
    QStringLiteral("      <nCFe>000001</nCFe>"),
    QStringLiteral("    </ide>"),
    QStringLiteral("    <emit>"),
    QStringLiteral("      <xNome>Café São João</xNome>"),
    QStringLiteral("    </emit>"),
    QStringLiteral("    <dest/>"),
    QStringLiteral("  </infCFe>"),
    QStringLiteral("</CFe>"),
};

// Fields are split on '|': 1 code, 2 message, 3 SEFAZ code, 4 SEFAZ message, 5 the CF-e in Base64.
// A non-empty SEFAZ code makes the TFMSefaz window open after the device message.
QByteArray respostaDeSucesso(const QByteArray& cfe, const QByteArray& codigoSefaz = {},
                             const QByteArray& mensagemSefaz = {}) {
    // The fields after the CF-e carry a timestamp, a number and the key; the tests that use this
    // reply read only fields 1 to 5.
    return "{sessao}|09000|Emitido com sucesso|" + codigoSefaz + "|" + mensagemSefaz + "|" + cfe.toBase64() +
           "|20240315143005|000001|CFe35240311222333000181590000040190000011234567";
}

// What the user does in the test data dialog: each value given replaces the field's
// text (an empty one empties it); the form of sending is chosen first, as choosing it
// empties the signature.
struct Preenchimento {
    // nullopt leaves the field as the dialog already shows it, while an empty QString clears it.
    // Aggregate initialization such as Preenchimento{valido} fills only cnpj.
    std::optional<QString> cnpj = {}, ie = {}, cnpjSw = {}, assinatura = {};
    // -1 leaves the radio buttons as they are; 0 picks rgAssinaturaItem0 (text) and 1 picks
    // rgAssinaturaItem1 (file), which is how TFFimAFim::Arquivo is used in assinaturaEmArquivo.
    int forma = -1;
    // false returns without pressing Ok, so the dialog closes as cancelled and the device is never
    // called.
    bool ok = true;
};

// The lambda captures p by value, so the script stays valid after the caller's temporary
// Preenchimento is gone and can sit in a queue until the dialog opens.
InteracaoRoteirizada::RoteiroDialogo preencher(const Preenchimento& p) {
    return [p](QDialog& d) {
        // Looks the field up by object name; if a control is renamed, findChild returns null and
        // the script crashes instead of failing cleanly.
        const auto edit = [&d](const char* nome) {
            return d.findChild<QLineEdit*>(QString::fromLatin1(nome));
        };
        // The form of sending is set before any text, because switching it clears EdtAssinatura
        // and would wipe a signature or path written earlier.
        if (p.forma >= 0)
            d.findChild<QRadioButton*>(QStringLiteral("rgAssinaturaItem%1").arg(p.forma))->setChecked(true);
        if (p.cnpj)
            edit("EdtCNPJContrib2")->setText(*p.cnpj);
        if (p.ie)
            edit("EdtIEContrib")->setText(*p.ie);
        if (p.cnpjSw)
            edit("EdtCNPJSw")->setText(*p.cnpjSw);
        if (p.assinatura)
            edit("EdtAssinatura")->setText(*p.assinatura);
        // A real mouse click, so Ok goes through the button's clicked signal just as the user's
        // click does.
        if (p.ok)
            QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("BtnOk")), Qt::LeftButton);
    };
}

// Values that validate in production and give documentoProducao; the signature is sent in the
// default text form.
Preenchimento producaoCompleta() {
    return {QStringLiteral("11222333000181"), QStringLiteral("111222333444"),
            QStringLiteral("16716114000172"), QString::fromLatin1(assinatura344)};
}

// xmllint's verdict on a document against the sale input schema: empty when valid.
QString validarNoEsquema(const QByteArray& documento, bool& pulado) {
    // CFE_REFERENCE_DIR comes from the build; when the schema file is not there the check is
    // skipped.
    const QString esquema = QStringLiteral(CFE_REFERENCE_DIR "/CfeDadosVendaAPL_0008.xsd");
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    // A missing tool or a missing schema counts as skipped, not as valid; the caller turns this
    // flag into QSKIP.
    pulado = xmllint.isEmpty() || !QFile::exists(esquema);
    if (pulado)
        return {};
    QProcess p;
    // "-" makes xmllint read the document from standard input, and --noout keeps it from echoing
    // the document, so stderr carries only the verdict.
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--schema"), esquema, QStringLiteral("-")});
    p.write(documento);
    p.closeWriteChannel();
    // Sixty seconds; a timeout is reported as an error text so the QVERIFY2 fails with that text.
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint did not finish");
    // Any non-zero exit returns the whole of stderr as the message; exit 0 returns the empty
    // string the callers treat as valid.
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAllStandardError());
}

} // namespace

// Needed so QTest::addColumn and QFETCH can carry DadosTeste and Preenchimento as column types.
Q_DECLARE_METATYPE(DadosTeste)
Q_DECLARE_METATYPE(Preenchimento)

class TestFimAFim : public QObject {
    Q_OBJECT
private slots:
    // Each test function, and each data row, gets a fresh Bancada, so queued dialogs, files in its
    // folder and page state never carry over.
    void init();
    void cleanup();

    // The documents and the line splitting on their own.
    void documentos_data();
    void documentos();
    void documentosValidamNoEsquema();
    void linhas_data();
    void linhas();

    // The data dialog.
    void aparenciaDoDialogo();
    void criacaoPoeCanceladoEm1();
    void dialogoLembraValores();
    void formaDeEnvio();
    void escolhaDeArquivo();
    void okOuFechar();
    void habilitacaoPorVariante();
    void janelasNoCentroDaTela();

    // The page.
    void botaoTestesLimpaAPagina();
    void aparenciaDaPagina();
    void verificacoes_data();
    void verificacoes();
    void promptFechado();
    void sucesso_data();
    void sucesso();
    void sucessoComMensagemSefaz();
    void sucessoDepoisFalha();
    void respostasQueNaoSeLeem_data();
    void respostasQueNaoSeLeem();
    void respostaNula();
    void assinaturaEmArquivo_data();
    void assinaturaEmArquivo();
    void cfeQueNaoSeGrava();
    void respostaLongaNaoAlargaAJanela();

private:
    // The CF-e memo on page 5, found by object name through the bench.
    QPlainTextEdit* memo() const { return b_->controle<QPlainTextEdit>(QStringLiteral("MemoCFe")); }
    // Returns an empty list for an empty memo, whereas split on an empty string would give one
    // empty line and make "no lines" and "one blank line" look alike.
    QStringList linhasDaMemo() const {
        const QString texto = memo()->toPlainText();
        return texto.isEmpty() ? QStringList() : texto.split(u'\n');
    }
    QString titulo() const { return b_->controle<QLabel>(QStringLiteral("Panel4"))->text(); }
    QPushButton* naveg() const { return b_->controle<QPushButton>(QStringLiteral("BtnNaveg")); }
    QString edit1() const { return b_->controle<QLineEdit>(QStringLiteral("Edit1"))->text(); }
    // One instance lives in the main window and is reused on each showing, which is what lets
    // dialogoLembraValores see values kept across runs.
    TFFimAFim* dialogo() const { return b_->controle<TFFimAFim>(QStringLiteral("TFFimAFim")); }
    template <typename T = QWidget> T* noDialogo(const char* nome) const {
        // Finds a control inside the dialog; defaults to QWidget for checks that need only
        // isEnabled or focus.
        return b_->controleEm<T>(QStringLiteral("TFFimAFim"), QString::fromLatin1(nome));
    }
    // Where a returned CF-e is written: CFe.xml in the bench's own folder.
    QString arquivoCFe() const { return b_->pasta.filePath(QStringLiteral("CFe.xml")); }
    QByteArray conteudo(const QString& caminho) const {
        QFile f(caminho);
        // "(ausente)" stands in for a missing file, so a QCOMPARE shows the absence as a readable
        // value.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(ausente)");
    }
    void gravar(const QString& caminho, const QByteArray& bytes) const {
        QFile f(caminho);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    }
    // Writes the three values between edit and post, the way the rest of the program changes the
    // store; the dialog reads them again on each showing.
    void guardarNoArmazem(const QString& cnpj, const QString& cnpjSw, const QString& assinatura) const {
        settings::ParameterStore& cds = b_->janela->cds();
        cds.edit();
        cds.setText(u"CNPJContribuinte", cnpj);
        cds.setText(u"CNPJSH", cnpjSw);
        cds.setText(u"Assinatura", assinatura);
        cds.post();
    }
    // Queues the code prompt's script before the data dialog's, since the button shows them in
    // that order and each script is meant for the next dialog shown.
    void testar(VarianteTeste variante, const QString& codigo, const Preenchimento& dados) {
        b_->ui.dialogos.push_back(validarCom(codigo));
        b_->ui.dialogos.push_back(preencher(dados));
        // Chooses which of the two page buttons to press from the variant; the rest of the flow is
        // the same for both.
        const char* botao = variante == VarianteTeste::Ativacao ? "BtnTesteAtivacao" : "BtnTesteProducao";
        QTest::mouseClick(b_->controle<QPushButton>(QString::fromLatin1(botao)), Qt::LeftButton);
    }
    // The reply has to be queued before the click, because the device is called during the click;
    // only the taxpayer CNPJ is filled, which is enough for activation.
    void testarAtivacao(const QByteArray& resposta) {
        roteiro::responder(resposta);
        testar(VarianteTeste::Ativacao, QStringLiteral("12345678"), {QStringLiteral("11222333000181")});
    }

    // Created in init and destroyed in cleanup.
    std::unique_ptr<Bancada> b_;
};

void TestFimAFim::init() {
    b_ = std::make_unique<Bancada>();
}

void TestFimAFim::cleanup() {
    b_.reset();
}

void TestFimAFim::documentos_data() {
    QTest::addColumn<int>("variante");
    QTest::addColumn<DadosTeste>("dados");
    QTest::addColumn<QByteArray>("esperado");

    const DadosTeste producao{QStringLiteral("11222333000181"), QStringLiteral("111222333444"),
                              QStringLiteral("16716114000172"), QString::fromLatin1(assinatura344)};
    // The activation document needs only a valid taxpayer CNPJ from the dialog.
    QTest::newRow("ativação") << int(VarianteTeste::Ativacao) << DadosTeste{QStringLiteral("11222333000181")}
                              << documentoAtivacao;
    // The activation test takes only the taxpayer's CNPJ from the dialog.
    QTest::newRow("ativação ignora os valores de produção")
        << int(VarianteTeste::Ativacao) << producao << documentoAtivacao;
    // producao here matches producaoCompleta, so this row is the document that verificacoes and
    // assinaturaEmArquivo expect.
    QTest::newRow("produção") << int(VarianteTeste::Producao) << producao << documentoProducao;
    // Tabs, spaces and a leading newline around every value are trimmed before they are put into
    // the document, giving the same bytes as the plain row.
    QTest::newRow("valores aparados")
        << int(VarianteTeste::Producao)
        << DadosTeste{QStringLiteral(" 11222333000181\t"), QStringLiteral("  111222333444"),
                      QStringLiteral("16716114000172 "),
                      QStringLiteral("\n") + QString::fromLatin1(assinatura344) + u' '}
        << documentoProducao;

    // Expected form of a signature holding markup: "a&b</signAC><x>" becomes
    // "a&amp;b&lt;/signAC&gt;&lt;x&gt;", so the text cannot close signAC or open an element.
    QByteArray escapado = documentoProducao;
    escapado.replace(assinatura344, "a&amp;b&lt;/signAC&gt;&lt;x&gt;");
    QTest::newRow("assinatura escapada como texto")
        << int(VarianteTeste::Producao)
        << DadosTeste{producao.cnpjContribuinte, producao.ieContribuinte, producao.cnpjSoftwareHouse,
                      QStringLiteral("a&b</signAC><x>")}
        << escapado;
}

void TestFimAFim::documentos() {
    QFETCH(int, variante);
    QFETCH(DadosTeste, dados);
    QFETCH(QByteArray, esperado);
    // The document is compared as UTF-8 bytes, so accents, escapes and spacing must match exactly.
    QCOMPARE(documentoTeste(VarianteTeste(variante), dados).toUtf8(), esperado);
}

// Checks against the schema that the two constant documents are valid, and that documentoTeste
// builds what was checked.
void TestFimAFim::documentosValidamNoEsquema() {
    bool pulado = false;
    // pulado is set by the first call, so a missing tool skips the whole test before anything is
    // compared.
    for (const QByteArray& documento : {documentoAtivacao, documentoProducao}) {
        const QString erro = validarNoEsquema(documento, pulado);
        if (pulado)
            QSKIP("xmllint (Debian package libxml2-utils) or the CF-e reference schema is missing");
        QVERIFY2(erro.isEmpty(), qPrintable(erro));
    }
    // What the console builds is what was checked.
    QCOMPARE(documentoTeste(VarianteTeste::Ativacao, {QStringLiteral("11222333000181")}).toUtf8(),
             documentoAtivacao);
    // An escaped signature keeps the document well-formed and in the layout.
    const QString escapado = documentoTeste(
        VarianteTeste::Producao, {QStringLiteral("11222333000181"), QStringLiteral("111222333444"),
                                  QStringLiteral("16716114000172"), QStringLiteral("a&b</signAC><x>")});
    // Reaching this line means the loop ran without skipping, so the tool and the schema are
    // present and pulado stays false.
    const QString erro = validarNoEsquema(escapado.toUtf8(), pulado);
    QVERIFY2(erro.isEmpty(), qPrintable(erro));
}

// The line rule under test: CR, LF and CR LF are each one break, a final break opens no line, an
// empty input has no lines, and bytes pass through unchanged.
void TestFimAFim::linhas_data() {
    QTest::addColumn<QByteArray>("texto");
    QTest::addColumn<QByteArrayList>("esperado");
    QTest::newRow("vazio: nenhuma linha") << QByteArray() << QByteArrayList{};
    QTest::newRow("sem quebra") << QByteArray("abc") << QByteArrayList{"abc"};
    QTest::newRow("quebra final não abre linha") << QByteArray("abc\r\n") << QByteArrayList{"abc"};
    QTest::newRow("só uma quebra: uma linha vazia") << QByteArray("\r\n") << QByteArrayList{""};
    QTest::newRow("CR, LF e CR LF") << QByteArray("a\rb\nc\r\nd") << QByteArrayList{"a", "b", "c", "d"};
    // Only CR followed by LF is a pair; LF then CR are two breaks, so "a\n\rb" gives "a", "", "b".
    QTest::newRow("LF e depois CR: duas quebras") << QByteArray("a\n\rb") << QByteArrayList{"a", "", "b"};
    // "a\n\n\nb\n" has three breaks between a and b, so two empty lines; the final LF adds none.
    QTest::newRow("linhas vazias no meio") << QByteArray("a\n\n\nb\n") << QByteArrayList{"a", "", "", "b"};
    // The lone 0xE9 byte is kept as is and not decoded, so the byte form can be written back
    // exactly as the device sent it.
    QTest::newRow("bytes como vieram")
        << QByteArray("Caf\xe9\r\n\xc3\xa7") << QByteArrayList{"Caf\xe9", "\xc3\xa7"};
}

void TestFimAFim::linhas() {
    QFETCH(QByteArray, texto);
    QFETCH(QByteArrayList, esperado);
    QCOMPARE(linhasDeBytes(texto), esperado);
    // The same rule for text.
    QStringList textos;
    // fromLatin1 maps each byte to one character, so the same rows give the expected lines for the
    // text version too.
    for (const QByteArray& l : esperado)
        textos.append(QString::fromLatin1(l));
    QCOMPARE(linhasDeTexto(QString::fromLatin1(texto)), textos);
}

void TestFimAFim::aparenciaDoDialogo() {
    TFFimAFim* d = dialogo();
    QCOMPARE(d->windowTitle(), QStringLiteral("SAT - BRISEL (Testes FimAFim)"));
    // Equal minimum and maximum sizes mean the user cannot resize the dialog.
    QCOMPARE(d->minimumSize(), d->maximumSize());
    QVERIFY(d->isModal());
    QVERIFY(d->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(d->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!d->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));

    // In a Qt input mask '9' requires a digit and ";_" shows '_' in empty places; pagina::digitos
    // reads the value back without the punctuation.
    QCOMPARE(noDialogo<QLineEdit>("EdtCNPJContrib2")->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
    QCOMPARE(noDialogo<QLineEdit>("EdtCNPJSw")->inputMask(), QStringLiteral("99.999.999/9999-99;_"));
    QCOMPARE(noDialogo<QLineEdit>("EdtIEContrib")->inputMask(), QStringLiteral("999.999.999.999;_"));
    // The 344 limit holds only while the text form is chosen; formaDeEnvio shows a longer path is
    // accepted in the file form.
    QCOMPARE(noDialogo<QLineEdit>("EdtAssinatura")->maxLength(), 344);
    QCOMPARE(pagina::rotuloDe(noDialogo<QLineEdit>("EdtAssinatura"))->text(), QStringLiteral("Texto:"));
    // Each field must have a label whose buddy is that field and whose text matches exactly, colon
    // included.
    for (const auto& [nome, rotulo] :
         {std::pair{"EdtCNPJContrib2", "CNPJ do Contribuinte:"},
          std::pair{"EdtIEContrib", "IE do Contribuinte:"}, std::pair{"EdtCNPJSw", "CNPJ Software House:"}}) {
        bool achado = false;
        // Scans every label in the dialog; one match is enough.
        for (QLabel* l : d->findChildren<QLabel*>())
            achado = achado || (l->buddy() == noDialogo(nome) && l->text() == QString::fromUtf8(rotulo));
        QVERIFY2(achado, nome);
    }
    auto* grupo = noDialogo<QGroupBox>("rgAssinatura");
    QCOMPARE(grupo->title(), QStringLiteral("Forma de envio:"));
    QCOMPARE(noDialogo<QRadioButton>("rgAssinaturaItem0")->text(), QStringLiteral("Texto"));
    QCOMPARE(noDialogo<QRadioButton>("rgAssinaturaItem1")->text(), QStringLiteral("Arquivo"));
    QVERIFY(noDialogo<QRadioButton>("rgAssinaturaItem0")->isChecked());
    QCOMPARE(noDialogo<QPushButton>("Button3")->text(), QStringLiteral("..."));
    // The "..." browse button is hidden while the text form is chosen, which is the default
    // checked item.
    QVERIFY(noDialogo<QPushButton>("Button3")->isHidden());
    QCOMPARE(noDialogo<QPushButton>("BtnOk")->text(), QStringLiteral("Ok"));
    // Being the default button is what makes Return in any field press Ok, as okOuFechar checks.
    QVERIFY(noDialogo<QPushButton>("BtnOk")->isDefault());

    // The keyboard walks the controls in the order the user fills them.
    const QStringList nomes{QStringLiteral("EdtCNPJContrib2"),
                            QStringLiteral("EdtIEContrib"),
                            QStringLiteral("EdtCNPJSw"),
                            QStringLiteral("rgAssinatura"),
                            QStringLiteral("EdtAssinatura"),
                            QStringLiteral("Button3"),
                            QStringLiteral("BtnOk")};
    // Walks the focus chain once around from the first field, keeping only the listed names and
    // the first time each one is seen, so extra widgets in the chain do not matter.
    QStringList ordem{nomes.first()};
    for (QWidget* w = noDialogo("EdtCNPJContrib2")->nextInFocusChain(); w != noDialogo("EdtCNPJContrib2");
         w = w->nextInFocusChain())
        if (nomes.contains(w->objectName()) && !ordem.contains(w->objectName()))
            ordem.append(w->objectName());
    QCOMPARE(ordem, nomes);
}

// Constructing the dialog sets cancelado to 1 before it is ever shown, so closing it without Ok
// leaves the console marked as cancelled.
void TestFimAFim::criacaoPoeCanceladoEm1() {
    EstadoConsole estado;
    estado.cancelado = 0;
    settings::ParameterStore cds;
    InteracaoRoteirizada ui;
    TFFimAFim d(cds, estado, ui);
    QCOMPARE(estado.cancelado, 1);
}

void TestFimAFim::dialogoLembraValores() {
    QVERIFY(b_->mostrar()); // so that the focus can be observed
    guardarNoArmazem(QStringLiteral("11222333000181"), QStringLiteral("16716114000172"),
                     QString::fromLatin1(assinatura344));
    TFFimAFim* d = dialogo();

    // The -1 defaults tell a value that was never observed apart from a real 0 or 1.
    struct Visto {
        QString cnpj, ie, cnpjSw, assinatura, rotulo, foco;
        int forma = -1, cancelado = -1;
        bool botao3 = false;
    };
    // The inner script writes through a reference, so each Visto must outlive the executar that
    // runs it; here they are locals of this test.
    const auto olhar = [&](Visto& visto) {
        return [&visto, this](QDialog& dd) {
            // Taken at the moment the dialog is shown, before the script changes anything.
            visto = {pagina::digitos(noDialogo<QLineEdit>("EdtCNPJContrib2")),
                     pagina::digitos(noDialogo<QLineEdit>("EdtIEContrib")),
                     pagina::digitos(noDialogo<QLineEdit>("EdtCNPJSw")),
                     noDialogo<QLineEdit>("EdtAssinatura")->text(),
                     pagina::rotuloDe(noDialogo<QLineEdit>("EdtAssinatura"))->text(),
                     dd.focusWidget() != nullptr ? dd.focusWidget()->objectName() : QString(),
                     noDialogo<QRadioButton>("rgAssinaturaItem1")->isChecked() ? 1 : 0,
                     b_->janela->estado().cancelado,
                     noDialogo<QPushButton>("Button3")->isVisibleTo(&dd)};
        };
    };

    // First showing: the stored values, an empty IE.
    Visto primeira;
    // Forced to 0 so that seeing 1 during the showing proves the dialog itself sets it.
    b_->janela->estado().cancelado = 0;
    b_->ui.dialogos.push_back([&](QDialog& dd) {
        olhar(primeira)(dd);
        // The user changes everything and confirms.
        preencher({QStringLiteral("99888777000166"), QStringLiteral("123456789012"),
                   QStringLiteral("55444333000122"), QStringLiteral("/tmp/assinatura.txt"), 1})(dd);
    });
    b_->ui.executar(*d);
    QCOMPARE(primeira.cnpj, QStringLiteral("11222333000181"));
    QCOMPARE(primeira.cnpjSw, QStringLiteral("16716114000172"));
    QCOMPARE(primeira.assinatura, QString::fromLatin1(assinatura344));
    // The IE is not kept in the store, so the first showing has none.
    QCOMPARE(primeira.ie, QString());
    QCOMPARE(primeira.forma, 0);
    // The initial label reads "Texto:" with a colon, while switching the form sets "Texto" or
    // "Arquivo" without one.
    QCOMPARE(primeira.rotulo, QStringLiteral("Texto:"));
    QCOMPARE(primeira.cancelado, 1);
    QCOMPARE(primeira.foco, QStringLiteral("EdtCNPJContrib2"));
    // Ok sets cancelado back to 0.
    QCOMPARE(b_->janela->estado().cancelado, 0);
    // What the test reads once the dialog is closed.
    QCOMPARE(d->cnpjContribuinte(), QStringLiteral("99888777000166"));
    QCOMPARE(d->ieContribuinte(), QStringLiteral("123456789012"));
    QCOMPARE(d->cnpjSoftwareHouse(), QStringLiteral("55444333000122"));
    QCOMPARE(d->assinatura(), QStringLiteral("/tmp/assinatura.txt"));
    QCOMPARE(d->formaDeEnvio(), TFFimAFim::Arquivo);

    // Second showing: the store wins again; the IE and the form of sending stay.
    Visto segunda;
    // This time the dialog is only observed and not confirmed, so it closes as cancelled.
    b_->ui.dialogos.push_back(olhar(segunda));
    b_->ui.executar(*d);
    QCOMPARE(segunda.cnpj, QStringLiteral("11222333000181"));
    QCOMPARE(segunda.cnpjSw, QStringLiteral("16716114000172"));
    QCOMPARE(segunda.assinatura, QString::fromLatin1(assinatura344));
    // The IE and the form of sending stay from the last confirmation, while the store's three
    // values replace what the user typed.
    QCOMPARE(segunda.ie, QStringLiteral("123456789012"));
    QCOMPARE(segunda.forma, 1);
    QCOMPARE(segunda.rotulo, QStringLiteral("Arquivo"));
    // With the file form still chosen, the browse button is visible.
    QVERIFY(segunda.botao3);
    QCOMPARE(segunda.cancelado, 1);
    QCOMPARE(segunda.foco, QStringLiteral("EdtCNPJContrib2"));
    QCOMPARE(b_->janela->estado().cancelado, 1); // closed without "Ok"
    // Nothing of the dialog reaches the store.
    QCOMPARE(b_->janela->cds().text(u"CNPJContribuinte"), QStringLiteral("11222333000181"));
}

// Checks the switch between the text and file forms of sending.
void TestFimAFim::formaDeEnvio() {
    auto* assinatura = noDialogo<QLineEdit>("EdtAssinatura");
    auto* botao3 = noDialogo<QPushButton>("Button3");
    TFFimAFim* d = dialogo();

    assinatura->setText(QStringLiteral("texto digitado"));
    // Switching to the file form clears the text, relabels the field and shows the browse button.
    noDialogo<QRadioButton>("rgAssinaturaItem1")->click();
    QCOMPARE(assinatura->text(), QString());
    QCOMPARE(pagina::rotuloDe(assinatura)->text(), QStringLiteral("Arquivo"));
    QVERIFY(botao3->isVisibleTo(d));
    // A path is not held to a signature's length.
    const QString caminhoLongo = QStringLiteral("/") + QString(400, u'p');
    assinatura->setText(caminhoLongo);
    QCOMPARE(assinatura->text(), caminhoLongo);
    QCOMPARE(d->formaDeEnvio(), TFFimAFim::Arquivo);

    // Pressing the chosen item again changes nothing.
    noDialogo<QRadioButton>("rgAssinaturaItem1")->click();
    QCOMPARE(assinatura->text(), caminhoLongo);

    noDialogo<QRadioButton>("rgAssinaturaItem0")->click();
    QCOMPARE(assinatura->text(), QString());
    QCOMPARE(pagina::rotuloDe(assinatura)->text(), QStringLiteral("Texto"));
    QVERIFY(!botao3->isVisibleTo(d));
    QCOMPARE(d->formaDeEnvio(), TFFimAFim::Texto);
    // Back in the text form, input is cut to 344 characters.
    assinatura->setText(QString(400, u'A'));
    QCOMPARE(assinatura->text().size(), 344);
}

void TestFimAFim::escolhaDeArquivo() {
    auto* assinatura = noDialogo<QLineEdit>("EdtAssinatura");
    noDialogo<QRadioButton>("rgAssinaturaItem1")->click();
    assinatura->setText(QStringLiteral("anterior"));

    // The queued answer is what the open-file dialog returns; the field shows it with native
    // separators.
    b_->ui.arquivos.push_back(QStringLiteral("/pasta/assinatura.txt"));
    noDialogo<QPushButton>("Button3")->click();
    QCOMPARE(assinatura->text(), QDir::toNativeSeparators(QStringLiteral("/pasta/assinatura.txt")));

    // With no answer queued the choice counts as cancelled, and the field keeps its earlier path.
    noDialogo<QPushButton>("Button3")->click(); // cancelled: no answer queued
    QCOMPARE(assinatura->text(), QDir::toNativeSeparators(QStringLiteral("/pasta/assinatura.txt")));

    // A plain open-file dialog: no title, no filter.
    const QStringList escolhas = b_->ui.textos(Tipo::AbrirArquivo);
    // One entry for each of the two clicks, both empty.
    QCOMPARE(escolhas, (QStringList{QString(), QString()}));
    for (const auto& e : b_->ui.exibidos)
        QCOMPARE(e.titulo, QString());
}

void TestFimAFim::okOuFechar() {
    // An empty Preenchimento changes nothing and only presses Ok.
    b_->ui.dialogos.push_back(preencher({}));
    b_->ui.executar(*dialogo());
    QCOMPARE(b_->janela->estado().cancelado, 0);
    QVERIFY(!dialogo()->isVisible());

    b_->ui.dialogos.push_back(preencher({.ok = false}));
    b_->ui.executar(*dialogo());
    QCOMPARE(b_->janela->estado().cancelado, 1);

    // Return anywhere in the dialog presses "Ok".
    b_->ui.dialogos.push_back(
        [this](QDialog&) { QTest::keyClick(noDialogo("EdtIEContrib"), Qt::Key_Return); });
    b_->ui.executar(*dialogo());
    QCOMPARE(b_->janela->estado().cancelado, 0);
}

void TestFimAFim::habilitacaoPorVariante() {
    // The five controls used only by production; the taxpayer CNPJ and Ok stay enabled in both
    // variants.
    const char* producao[] = {"EdtCNPJSw", "EdtIEContrib", "rgAssinatura", "EdtAssinatura", "Button3"};
    const auto habilitados = [&] {
        QStringList nomes;
        for (const char* nome : producao)
            if (noDialogo(nome)->isEnabled())
                nomes.append(QString::fromLatin1(nome));
        return nomes;
    };
    QStringList durante;
    // Records the enabled set while the data dialog is open, then lets it close without Ok.
    const auto olhar = [&](QDialog&) { durante = habilitados(); };

    b_->ui.dialogos.push_back(validarCom(QStringLiteral("12345678")));
    b_->ui.dialogos.push_back(olhar);
    b_->controle<QPushButton>(QStringLiteral("BtnTesteAtivacao"))->click();
    QCOMPARE(durante, QStringList());
    QVERIFY(noDialogo("EdtCNPJContrib2")->isEnabled());
    QVERIFY(noDialogo("BtnOk")->isEnabled());
    // Closing the dialog does not re-enable anything; the state set for a variant lasts until a
    // showing of the other one.
    QCOMPARE(habilitados(), QStringList()); // stays until the other variant

    b_->ui.dialogos.push_back(validarCom(QStringLiteral("12345678")));
    b_->ui.dialogos.push_back(olhar);
    b_->controle<QPushButton>(QStringLiteral("BtnTesteProducao"))->click();
    // All five production controls are enabled for production.
    QCOMPARE(durante.size(), 5);
    QVERIFY(noDialogo("EdtCNPJContrib2")->isEnabled());
    QVERIFY(noDialogo("BtnOk")->isEnabled());
    // Both runs were cancelled at the data dialog, so the device was never called.
    QVERIFY(roteiro::chamadas().isEmpty()); // closed both times without "Ok"
}

void TestFimAFim::janelasNoCentroDaTela() {
    // The user dragged the main window into a corner: the prompt, the test's dialog and
    // the SEFAZ window still open at the centre of the screen, not over the window.
    QVERIFY(b_->mostrar());
    b_->janela->move(0, 0);
    // Moving a shown window is asynchronous on some platforms, so the test waits for the position
    // to settle.
    QTRY_COMPARE(b_->janela->pos(), QPoint(0, 0));
    const QPoint centro = b_->janela->screen()->availableGeometry().center();
    // Makes sure the window really is off-centre by more than 100 pixels; otherwise a dialog
    // centred over the window would also pass.
    QVERIFY((b_->janela->frameGeometry().center() - centro).manhattanLength() > 100);

    QMap<QString, QPoint> centros;
    // Wraps a script so it first records the dialog's frame centre under its object name; an empty
    // script, as used for the SEFAZ window, just records.
    const auto anotarE = [&](InteracaoRoteirizada::RoteiroDialogo depois) {
        return [&centros, depois](QDialog& d) {
            centros[d.objectName()] = d.frameGeometry().center();
            if (depois)
                depois(d);
        };
    };
    // The SEFAZ code and message make the TFMSefaz window appear, giving the third dialog to
    // measure.
    roteiro::responder(respostaDeSucesso(cfeDoDispositivo, "1234", "Aviso da SEFAZ"));
    b_->ui.dialogos.push_back(anotarE(validarCom(QStringLiteral("12345678"))));
    // Production does not check check digits, so this software house CNPJ reaches the device.
    b_->ui.dialogos.push_back(anotarE(preencher({QStringLiteral("11222333000181"), QStringLiteral("111222333444"),
                                                 QStringLiteral("11444777000161"), QStringLiteral("assinatura")})));
    b_->ui.dialogos.push_back(anotarE({}));
    QTest::mouseClick(b_->controle<QPushButton>(QStringLiteral("BtnTesteProducao")), Qt::LeftButton);

    // QMap keeps its keys sorted, so this list is alphabetical and does not show the order the
    // dialogs opened in.
    QCOMPARE(centros.keys(), (QStringList{"TFFimAFim", "TFMSefaz", "TFValida"}));
    for (auto c = centros.cbegin(); c != centros.cend(); ++c)
        QVERIFY2((c.value() - centro).manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1 em (%2, %3)").arg(c.key()).arg(c.value().x()).arg(c.value().y())));
}

void TestFimAFim::botaoTestesLimpaAPagina() {
    b_->controle<QLabel>(QStringLiteral("Panel4"))->setText(QStringLiteral("anterior"));
    memo()->setPlainText(QStringLiteral("linha"));
    naveg()->setEnabled(true);
    b_->controle<QLabel>(QStringLiteral("StatusPanel0"))->setText(QStringLiteral("status"));
    b_->controle<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("000123"));

    // The side button selects page 5 and resets it, whatever the page showed before.
    QTest::mouseClick(b_->lateral(QStringLiteral("BtnTestefimafim")), Qt::LeftButton);

    QCOMPARE(b_->paginaAtual(), 5);
    QCOMPARE(titulo(), QString());
    QCOMPARE(linhasDaMemo(), QStringList());
    QVERIFY(!naveg()->isEnabled());
    QCOMPARE(b_->barraDeStatus(), QString());
    // Edit1 is the session box, kept across the reset; every other control set above is cleared.
    QCOMPARE(edit1(), QStringLiteral("000123")); // the session box keeps its number
    QVERIFY(b_->ui.exibidos.isEmpty());
    QVERIFY(roteiro::chamadas().isEmpty());
}

void TestFimAFim::aparenciaDaPagina() {
    QCOMPARE(b_->controle<QPushButton>(QStringLiteral("BtnTesteAtivacao"))->text(),
             QStringLiteral("FimAFim Ativação"));
    QCOMPARE(b_->controle<QPushButton>(QStringLiteral("BtnTesteProducao"))->text(),
             QStringLiteral("FimAFim Produção"));
    QCOMPARE(naveg()->text(), QStringLiteral("Abrir no Navegador"));
    QVERIFY(!naveg()->isEnabled());
    auto* m = memo();
    QVERIFY(m->isReadOnly());
    QCOMPARE(m->lineWrapMode(), QPlainTextEdit::NoWrap);
    // A fixed-pitch 13 px font keeps the indented XML lined up.
    QCOMPARE(m->font().pixelSize(), 13);
    QVERIFY(m->font().fixedPitch());
    auto* e = b_->controle<QLineEdit>(QStringLiteral("Edit1"));
    // Six characters, as in the six-digit session numbers "000042" and "000123" used in these
    // tests.
    QCOMPARE(e->maxLength(), 6);
    QCOMPARE(e->alignment(), Qt::AlignCenter);
    // At the window's design size the memo is 305 pixels high, and it grows with the page.
    b_->selecionarPagina(5);
    QVERIFY(b_->mostrar());
    // At the window's design size the tab page is 407 pixels high.
    QCOMPARE(b_->controle(QStringLiteral("TabTeste"))->height(), 407);
    QCOMPARE(m->height(), 305);
    b_->janela->resize(b_->janela->width() + 100, b_->janela->height() + 100);
    // Adding 100 pixels of window height adds all 100 to the memo, so it is the only thing on the
    // page that grows; QTRY waits for the layout.
    QTRY_COMPARE(m->height(), 405);
}

void TestFimAFim::verificacoes_data() {
    QTest::addColumn<int>("variante");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<Preenchimento>("dados");
    // "(nada)" means neither a message nor a device call, as when the data dialog is closed
    // without Ok.
    QTest::addColumn<QString>("mensagem"); // empty: the device is called
    QTest::addColumn<QString>("titulo");

    const int a = int(VarianteTeste::Ativacao), p = int(VarianteTeste::Producao);
    const QString oito = QStringLiteral("12345678");
    const QString valido = QStringLiteral("11222333000181");

    // A short code stops before the data dialog, and the title stays empty because it is set only
    // after the code passes.
    QTest::newRow("ativação: código de 7")
        << a << QStringLiteral("1234567") << Preenchimento{valido} << codigoCurto << QString();
    QTest::newRow("ativação: código de 7 entre brancos")
        << a << QStringLiteral("  1234567  ") << Preenchimento{valido} << codigoCurto << QString();
    QTest::newRow("ativação: código de 8")
        << a << oito << Preenchimento{valido} << QString() << tituloAtivacao;
    QTest::newRow("ativação: CNPJ vazio")
        << a << oito << Preenchimento{QString()} << cnpjInvalido << tituloAtivacao;
    // 11222333000182 differs from the valid 11222333000181 only in the last check digit.
    QTest::newRow("ativação: CNPJ com dígito errado")
        << a << oito << Preenchimento{QStringLiteral("11222333000182")} << cnpjInvalido << tituloAtivacao;
    // Thirteen digits, one short.
    QTest::newRow("ativação: CNPJ incompleto")
        << a << oito << Preenchimento{QStringLiteral("1122233300018")} << cnpjInvalido << tituloAtivacao;
    QTest::newRow("ativação: CNPJ de zeros")
        << a << oito << Preenchimento{QStringLiteral("00000000000000")} << cnpjInvalido << tituloAtivacao;
    // The title is already set when the data dialog opens, so it shows even though nothing is
    // sent.
    QTest::newRow("ativação: dados fechados sem Ok")
        << a << oito << Preenchimento{.cnpj = valido, .ok = false} << QStringLiteral("(nada)")
        << tituloAtivacao;

    Preenchimento d = producaoCompleta();
    QTest::newRow("produção: código de 7") << p << QStringLiteral("1234567") << d << codigoCurto << QString();
    QTest::newRow("produção: completo") << p << oito << d << QString() << tituloProducao;
    QTest::newRow("produção: dados fechados sem Ok")
        << p << oito << Preenchimento{.cnpj = valido, .ok = false} << QStringLiteral("(nada)")
        << tituloProducao;
    // The production test makes no check-digit test: the CNPJs go as typed.
    d.cnpj = QStringLiteral("11222333000182");
    QTest::newRow("produção: CNPJ com dígito errado vai como digitado")
        << p << oito << d << QString() << tituloProducao;
    // With everything empty the taxpayer CNPJ is reported first, and the rows below fill one more
    // field each to reach the next check: IE, then software house CNPJ, then signature.
    QTest::newRow("produção: tudo vazio")
        << p << oito << Preenchimento{QString(), QString(), QString(), QString()} << cnpjInvalido
        << tituloProducao;
    QTest::newRow("produção: IE vazia antes do CNPJ da software house")
        << p << oito << Preenchimento{valido, QString(), QString(), QString()}
        << QStringLiteral("IE do Contribuinte inválido.") << tituloProducao;
    QTest::newRow("produção: CNPJ da software house vazio antes da assinatura")
        << p << oito << Preenchimento{valido, QStringLiteral("111222333444"), QString(), QString()}
        << QStringLiteral("CNPJ da Software House inválido.") << tituloProducao;
    QTest::newRow("produção: assinatura vazia")
        << p << oito
        << Preenchimento{valido, QStringLiteral("111222333444"), QStringLiteral("16716114000172"), QString()}
        << QStringLiteral("Assinatura não pode estar em branco.") << tituloProducao;
    // Whitespace-only is trimmed to nothing and treated as blank.
    QTest::newRow("produção: assinatura de brancos")
        << p << oito
        << Preenchimento{valido, QStringLiteral("111222333444"), QStringLiteral("16716114000172"),
                         QStringLiteral("   ")}
        << QStringLiteral("Assinatura não pode estar em branco.") << tituloProducao;
}

void TestFimAFim::verificacoes() {
    QFETCH(int, variante);
    QFETCH(QString, codigo);
    QFETCH(Preenchimento, dados);
    QFETCH(QString, mensagem);
    QFETCH(QString, titulo);

    // Preset values show what each row clears and what it keeps: the memo is always emptied, while
    // the session box changes only when the device is called.
    b_->controle<QLineEdit>(QStringLiteral("Edit1"))->setText(QStringLiteral("000042"));
    memo()->setPlainText(QStringLiteral("do teste anterior"));
    // A failure reply, so a call ends with one message and no CF-e.
    roteiro::responder("{sessao}|09001|Código de ativação inválido|||");
    testar(VarianteTeste(variante), codigo, dados);

    QCOMPARE(this->titulo(), titulo);
    QCOMPARE(linhasDaMemo(), QStringList());
    // The data dialog comes only after a code long enough.
    const bool dialogoMostrado = mensagem != codigoCurto;
    // One dialog for the code prompt, plus the data dialog unless the code was too short.
    QCOMPARE(b_->ui.textos(Tipo::Dialogo).size(), dialogoMostrado ? 2 : 1);
    if (mensagem.isEmpty()) {
        QCOMPARE(roteiro::chamadas().size(), 1);
        QCOMPARE(roteiro::chamadas().first().funcao, QStringLiteral("TesteFimAFim"));
        // The code goes to the device trimmed and as Latin-1 bytes.
        QCOMPARE(roteiro::chamadas().first().argumentos.first().toByteArray(), aparar(codigo).toLatin1());
        QCOMPARE(b_->ui.mensagens(), QStringList{QStringLiteral("09001: Código de ativação inválido")});
        // The session box takes the session of the call just made.
        QCOMPARE(edit1(), b_->sessaoDaUltimaChamada());
    } else {
        QVERIFY(roteiro::chamadas().isEmpty());
        QCOMPARE(b_->ui.mensagens(),
                 mensagem == QLatin1String("(nada)") ? QStringList() : QStringList{mensagem});
        QCOMPARE(edit1(), QStringLiteral("000042"));
    }
    if (mensagem.isEmpty() && variante == int(VarianteTeste::Producao)) {
        // The document carries the CNPJs as typed.
        const QByteArray documento = roteiro::chamadas().first().argumentos.at(1).toByteArray();
        // The emitter CNPJ appears exactly as typed, for example 11222333000182 in the wrong
        // check-digit row.
        QVERIFY(documento.contains("<emit><CNPJ>" + dados.cnpj->toLatin1() + "</CNPJ><IE>111222333444</IE>"));
    }
}

// Closing the code prompt without confirming empties the memo but leaves the title, and nothing
// reaches the device.
void TestFimAFim::promptFechado() {
    for (const char* botao : {"BtnTesteAtivacao", "BtnTesteProducao"}) {
        b_->controle<QLabel>(QStringLiteral("Panel4"))->setText(QStringLiteral("anterior"));
        memo()->setPlainText(QStringLiteral("do teste anterior"));
        // Cleared so each pass counts only its own dialogs.
        b_->ui.exibidos.clear();
        b_->ui.dialogos.push_back(digitarEFechar(QStringLiteral("12345678")));
        b_->controle<QPushButton>(QString::fromLatin1(botao))->click();
        QCOMPARE(b_->ui.textos(Tipo::Dialogo),
                 QStringList{QStringLiteral("SAT - BRISEL (Valida Cód. Ativação)")});
        QCOMPARE(titulo(), QStringLiteral("anterior"));
        QCOMPARE(linhasDaMemo(), QStringList());
        QVERIFY(roteiro::chamadas().isEmpty());
    }
}

void TestFimAFim::sucesso_data() {
    QTest::addColumn<QByteArray>("cfe");
    QTest::addColumn<QStringList>("memoEsperada");
    QTest::addColumn<QByteArray>("arquivoEsperado");

    // The file gets the device's bytes followed by one CR LF.
    QTest::newRow("uma linha, nome em UTF-8")
        << cfeDoDispositivo << QStringList{separador} + cfeFormatado + QStringList{separador}
        << cfeDoDispositivo + "\r\n";
    QByteArray emLinhas = cfeDoDispositivo;
    // Adds an LF before ide and a CR LF after emit; the memo must still show the same formatted
    // tree.
    emLinhas.replace("<ide>", "\n<ide>").replace("</emit>", "</emit>\r\n");
    QTest::newRow("linhas do dispositivo, LF e CR LF")
        << emLinhas << QStringList{separador} + cfeFormatado + QStringList{separador}
        << QByteArray(emLinhas).replace("\r\n", "\n").replace("\n", "\r\n") + "\r\n";
    // A byte that is not UTF-8 shows as U+FFFD but reaches the file as the device sent it.
    QByteArray latin = cfeDoDispositivo;
    // Puts a single 0xE9 byte where the UTF-8 "é" was.
    latin.replace("Café", "Caf\xe9");
    QStringList formatado = cfeFormatado;
    // The memo decodes the bytes as UTF-8, so the bad byte shows as U+FFFD, while the file still
    // gets the raw bytes.
    formatado[8] = QStringLiteral("      <xNome>Caf\uFFFD São João</xNome>");
    QTest::newRow("byte que não é UTF-8")
        << latin << QStringList{separador} + formatado + QStringList{separador} << latin + "\r\n";
}

void TestFimAFim::sucesso() {
    QFETCH(QByteArray, cfe);
    QFETCH(QStringList, memoEsperada);
    QFETCH(QByteArray, arquivoEsperado);

    testarAtivacao(respostaDeSucesso(cfe));

    QCOMPARE(roteiro::chamadas().size(), 1);
    const roteiro::Chamada& chamada = roteiro::chamadas().first();
    QCOMPARE(chamada.funcao, QStringLiteral("TesteFimAFim"));
    // The device gets exactly the code and the activation document, with nothing else.
    QCOMPARE(chamada.argumentos, (QVariantList{QByteArray("12345678"), documentoAtivacao}));
    QCOMPARE(edit1(), b_->sessaoDaUltimaChamada());
    QCOMPARE(b_->ui.mensagens(), QStringList{QStringLiteral("09000: Emitido com sucesso")});
    QCOMPARE(linhasDaMemo(), memoEsperada);
    // The cursor is put back at the start, so the view opens at the XML declaration and not at the
    // end.
    QCOMPARE(memo()->textCursor().position(), 0); // shown from its beginning
    QCOMPARE(conteudo(arquivoCFe()), arquivoEsperado);
    QVERIFY(naveg()->isEnabled());
    QCOMPARE(titulo(), tituloAtivacao);
    // Written through a temporary file renamed into place: nothing else is left behind.
    QCOMPARE(QDir(b_->pasta.path()).entryList(QDir::Files), QStringList{QStringLiteral("CFe.xml")});

    // "Abrir no Navegador" opens the file.
    naveg()->click();
    // The button asks for the file to be opened by its native path.
    QCOMPARE(b_->ui.textos(Tipo::Abrir), QStringList{QDir::toNativeSeparators(arquivoCFe())});
}

void TestFimAFim::sucessoComMensagemSefaz() {
    testarAtivacao(respostaDeSucesso(cfeDoDispositivo, "1234", "Aviso da SEFAZ"));
    QStringList ordem;
    for (const auto& e : b_->ui.exibidos)
        ordem.append(e.tipo == Tipo::Dialogo ? e.titulo : e.texto);
    // The SEFAZ window comes after the device's message, and after the prompt and the data dialog,
    // which are shown first.
    QCOMPARE(ordem, (QStringList{QStringLiteral("TFValida"), QStringLiteral("TFFimAFim"),
                                 QStringLiteral("09000: Emitido com sucesso"), QStringLiteral("TFMSefaz")}));
    // The code and the text are joined with a blank line between them.
    QCOMPARE(b_->controle<QPlainTextEdit>(QStringLiteral("MemoSefaz"))->toPlainText(),
             QStringLiteral("Código: 1234\n\nAviso da SEFAZ"));
    // Two separator lines around the formatted CF-e.
    QCOMPARE(linhasDaMemo().size(), cfeFormatado.size() + 2);
}

void TestFimAFim::sucessoDepoisFalha() {
    testarAtivacao(respostaDeSucesso(cfeDoDispositivo));
    QVERIFY(naveg()->isEnabled());
    QVERIFY(QFile::exists(arquivoCFe()));
    const QString sessaoDoSucesso = edit1();
    b_->ui.exibidos.clear();

    // A failure code with SEFAZ fields 3 and 4 set.
    testarAtivacao("{sessao}|09003|SAT bloqueado|4321|Mensagem SEFAZ");
    QCOMPARE(b_->ui.mensagens(), QStringList{QStringLiteral("09003: SAT bloqueado")});
    QCOMPARE(b_->ui.exibidos.last().titulo, QStringLiteral("TFMSefaz"));
    // A failure code deletes the CF-e file left by the earlier success.
    QVERIFY(!QFile::exists(arquivoCFe()));
    QVERIFY(naveg()->isEnabled()); // a failed test does not disable it
    // The memo is cleared for the new test and stays empty, since a failure carries no CF-e.
    QCOMPARE(linhasDaMemo(), QStringList());
    QCOMPARE(edit1(), b_->sessaoDaUltimaChamada());
    // Every call gets its own session, so the box shows a different value now.
    QVERIFY(edit1() != sessaoDoSucesso);

    // The file is gone: the button does nothing.
    b_->ui.exibidos.clear();
    // With no file to open, the click shows nothing at all.
    naveg()->click();
    QVERIFY(b_->ui.exibidos.isEmpty());

    // A second failure with no file to delete is just as quiet about it.
    testarAtivacao("{sessao}|09001|Código de ativação inválido|||");
    // Only the device's message appears; the missing file raises no error.
    QCOMPARE(b_->ui.mensagens(), QStringList{QStringLiteral("09001: Código de ativação inválido")});
}

void TestFimAFim::respostasQueNaoSeLeem_data() {
    QTest::addColumn<QByteArray>("resposta");
    QTest::addColumn<QStringList>("mensagens");
    QTest::addColumn<QStringList>("memoEsperada");
    // A success code leaves an existing file alone when field 5 cannot be read, while a failure
    // code deletes it.
    QTest::addColumn<bool>("arquivoFica"); // a failure code deletes it before the message is read

    const QStringList sucesso{QStringLiteral("09000: Emitido com sucesso")};
    // Only four separators, so field 5 is missing: the message shows but the memo stays empty.
    QTest::newRow("sem o campo 5") << QByteArray("{sessao}|09000|Emitido com sucesso||") << sucesso
                                   << QStringList() << true;
    // Field 5 decodes to text that is not well-formed XML, so only one separator line is shown and
    // nothing is written.
    QTest::newRow("CF-e que não é XML")
        << QByteArray("{sessao}|09000|Emitido com sucesso|||" + QByteArray("<CFe><a></CFe>").toBase64())
        << sucesso << QStringList{separador} << true;
    QTest::newRow("campo 5 vazio") << QByteArray("{sessao}|09000|Emitido com sucesso|||") << sucesso
                                   << QStringList{separador} << true;
    // With no message field there is nothing to show, so even the code goes unmentioned.
    QTest::newRow("sem mensagem") << QByteArray("{sessao}|09000") << QStringList() << QStringList() << true;
    QTest::newRow("resposta vazia") << QByteArray() << QStringList() << QStringList() << true;
    // Failure code with nothing else: the file is deleted and no message is shown.
    QTest::newRow("só o código de falha")
        << QByteArray("{sessao}|09001") << QStringList() << QStringList() << false;
}

void TestFimAFim::respostasQueNaoSeLeem() {
    QFETCH(QByteArray, resposta);
    QFETCH(QStringList, mensagens);
    QFETCH(QStringList, memoEsperada);
    QFETCH(bool, arquivoFica);

    // A file from an earlier run, to see whether each reply keeps it or deletes it.
    gravar(arquivoCFe(), "anterior\r\n");
    testarAtivacao(resposta);

    QCOMPARE(b_->ui.mensagens(), mensagens);
    // None of these replies raises an error dialog.
    QCOMPARE(b_->ui.textos(Tipo::Erro), QStringList());
    QCOMPARE(linhasDaMemo(), memoEsperada);
    // Not written, and the button stays as it was.
    QCOMPARE(conteudo(arquivoCFe()), arquivoFica ? QByteArray("anterior\r\n") : QByteArray("(ausente)"));
    // A fresh bench starts with the button disabled, and no row here enables it.
    QVERIFY(!naveg()->isEnabled());
    QCOMPARE(edit1(), b_->sessaoDaUltimaChamada());
}

void TestFimAFim::respostaNula() {
    gravar(arquivoCFe(), "anterior\r\n");
    // std::nullopt makes the device return no reply at all, which is not the same as an empty one.
    roteiro::responder(std::nullopt);
    testar(VarianteTeste::Ativacao, QStringLiteral("12345678"), {QStringLiteral("11222333000181")});
    QCOMPARE(b_->ui.mensagens(),
             QStringList{QStringLiteral("A biblioteca SAT não devolveu resposta à função TesteFimAFim.")});
    // The session box is still updated, because the call was made.
    QCOMPARE(edit1(), b_->sessaoDaUltimaChamada());
    // Without a reply, the earlier file is left untouched.
    QCOMPARE(conteudo(arquivoCFe()), QByteArray("anterior\r\n"));
}

void TestFimAFim::assinaturaEmArquivo_data() {
    // Two sentinel values in this column: "(pasta)" makes a folder under the file's name, and
    // "(nenhum)" creates nothing.
    QTest::addColumn<QByteArray>("conteudoDoArquivo"); // "(pasta)": a folder; "(nenhum)": no file
    QTest::addColumn<QString>("mensagem");             // empty: the device is called
    QTest::addColumn<QByteArray>("signAC");

    const QByteArray metade1 = assinatura344.left(200), metade2 = assinatura344.mid(200);
    // A 200-character line and a 144-character line, joined back into the 344-character signature.
    QTest::newRow("linhas juntadas") << metade1 + "\r\n" + metade2 + "\n" << QString() << assinatura344;
    QTest::newRow("brancos em volta aparados") << "  " + assinatura344 + " \r\n"
                                               << QString() << assinatura344;
    // Split 200 + 100 + 44 with CR and LF, again giving 344.
    QTest::newRow("344 caracteres em três linhas")
        << metade1 + "\r" + metade2.left(100) + "\n" + metade2.mid(100) << QString() << assinatura344;
    // The message reports the joined length, here 344 + 1 = 345.
    QTest::newRow("345 caracteres recusados")
        << assinatura344 + "A"
        << QStringLiteral(
               "A assinatura tem 345 caracteres; a assinatura do aplicativo comercial tem no máximo 344.")
        << QByteArray();
    QTest::newRow("arquivo vazio") << QByteArray() << QStringLiteral("Assinatura não pode estar em branco.")
                                   << QByteArray();
    // Only line breaks join to an empty signature.
    QTest::newRow("arquivo só de quebras")
        << QByteArray("\r\n\r\n") << QStringLiteral("Assinatura não pode estar em branco.") << QByteArray();
    QTest::newRow("arquivo que não existe")
        << QByteArray("(nenhum)") << QStringLiteral("Arquivo especificado não foi encontrado!")
        << QByteArray();
    // A folder under that path counts as not found, the same as a missing path.
    QTest::newRow("uma pasta não é o arquivo")
        << QByteArray("(pasta)") << QStringLiteral("Arquivo especificado não foi encontrado!")
        << QByteArray();
}

void TestFimAFim::assinaturaEmArquivo() {
    QFETCH(QByteArray, conteudoDoArquivo);
    QFETCH(QString, mensagem);
    QFETCH(QByteArray, signAC);

    const QString caminho = b_->pasta.filePath(QStringLiteral("assinatura.txt"));
    if (conteudoDoArquivo == "(pasta)")
        QVERIFY(QDir(b_->pasta.path()).mkdir(QStringLiteral("assinatura.txt")));
    else if (conteudoDoArquivo != "(nenhum)")
        gravar(caminho, conteudoDoArquivo);

    Preenchimento dados = producaoCompleta();
    // preencher selects the form before writing the path, so the path survives the switch that
    // clears the field.
    dados.forma = TFFimAFim::Arquivo;
    dados.assinatura = caminho;
    roteiro::responder("{sessao}|09001|Código de ativação inválido|||");
    testar(VarianteTeste::Producao, QStringLiteral("12345678"), dados);

    if (mensagem.isEmpty()) {
        QCOMPARE(roteiro::chamadas().size(), 1);
        QByteArray esperado = documentoProducao;
        // In every row that calls the device, signAC is the 344-character signature, so the
        // expected document is documentoProducao itself.
        esperado.replace(assinatura344, signAC);
        QCOMPARE(roteiro::chamadas().first().argumentos.at(1).toByteArray(), esperado);
    } else {
        QVERIFY(roteiro::chamadas().isEmpty());
        QCOMPARE(b_->ui.mensagens(), QStringList{mensagem});
    }
}

// A folder already named CFe.xml stops the file from being written, and the test checks how that
// failure is reported.
void TestFimAFim::cfeQueNaoSeGrava() {
    // A folder where the file should be: it cannot be replaced.
    QVERIFY(QDir(b_->pasta.path()).mkdir(QStringLiteral("CFe.xml")));
    testarAtivacao(respostaDeSucesso(cfeDoDispositivo));
    const QStringList mensagens = b_->ui.mensagens();
    QCOMPARE(mensagens.size(), 2);
    QCOMPARE(mensagens.first(), QStringLiteral("09000: Emitido com sucesso"));
    // The second message names the native path in quotes, followed by ": " and the error text.
    QVERIFY2(mensagens.last().startsWith(QStringLiteral("Não foi possível gravar o arquivo \"") +
                                         QDir::toNativeSeparators(arquivoCFe()) + QStringLiteral("\": ")),
             qPrintable(mensagens.last()));
    // The button stays disabled because no file was written.
    QVERIFY(!naveg()->isEnabled());
    // The memo keeps the CF-e that was shown before the write failed.
    QCOMPARE(linhasDaMemo().size(), cfeFormatado.size() + 2); // what was shown stays
    QVERIFY(QFileInfo(arquivoCFe()).isDir());
}

void TestFimAFim::respostaLongaNaoAlargaAJanela() {
    QVERIFY(b_->mostrar());
    const QSize tamanho = b_->janela->size();
    testarAtivacao(respostaDeSucesso(cfeDoDispositivo));
    // The long device reply is cut in the status bar and ends with " ...".
    QVERIFY(b_->barraDeStatus().endsWith(QStringLiteral(" ...")));
    // The cut text keeps the window's minimum width within its current width.
    QVERIFY(b_->janela->minimumSizeHint().width() <= tamanho.width());
    QTest::qWait(100); // the window would take its new minimum on the next layout pass
    // Waiting lets any pending layout pass resize the window, so an unchanged size here is a real
    // result.
    QCOMPARE(b_->janela->size(), tamanho);
}

// Builds the test's main, which creates the application and runs every private slot in declaration
// order.
QTEST_MAIN(TestFimAFim)
#include "tst_fimafim.moc"
