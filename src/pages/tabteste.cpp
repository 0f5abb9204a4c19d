/*
 * Builds the end-to-end test and session-query page. testar prompts for the code and opens the
 * TFFimAFim dialog for taxpayer data, then checks it and runs the test. On success it shows the
 * CF-e indented in MemoCFe and writes it to CFe.xml beside the executable. The browser button is
 * enabled only after that write succeeds. consultar queries either the session number typed in
 * Edit1 or the last fiscal session, shows the decoded answer and rewrites the file. For a
 * completed sale, both the memo and the file get the sale's CF-e. Panel4's text names the action
 * in progress.
 */
#include "pages/tabteste.h"

#include "core/caminhosat.h"
#include "core/estado.h"
#include "core/texto.h"
#include "dialogs/tffimafim.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"
#include "settings/atomicfile.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Separates the blocks that each test or query appends to the memo.
const QString separador = QStringLiteral("------------------------------------------------------");

// The bottom band: the memo above it is 305 pixels high at the page's design size
// (407 pixels, less the 25 of the title) and takes whatever the page grows by.
constexpr int alturaPanel14 = 77;

// Creates a named button inside dono at a fixed place; the caller connects it.
QPushButton* botao(QWidget* dono, const char* nome, const QString& legenda, QRect lugar) {
    auto* b = new QPushButton(legenda, dono);
    b->setObjectName(QString::fromLatin1(nome));
    b->setGeometry(lugar);
    return b;
}

} // namespace

TabTeste::TabTeste(ServicosDaPagina& servicos, QWidget* parent) : QWidget(parent), servicos_(servicos) {
    pagina::preparar(this, "TabTeste");
    Panel4 = pagina::criarPainelTitulo(this, "Panel4", QString());

    MemoCFe = new QPlainTextEdit(this);
    MemoCFe->setObjectName(QStringLiteral("MemoCFe"));
    MemoCFe->setReadOnly(true);
    MemoCFe->setFont(pagina::fonteFixa(13));
    MemoCFe->setLineWrapMode(QPlainTextEdit::NoWrap);
    MemoCFe->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoCFe->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The memo grows with the page, in place of the page's stretch.
    auto* colunas = static_cast<QVBoxLayout*>(layout());
    delete colunas->takeAt(colunas->count() - 1);
    colunas->addWidget(MemoCFe, 1);

    auto* Panel14 = new QWidget(this);
    Panel14->setObjectName(QStringLiteral("Panel14"));
    Panel14->setFixedHeight(alturaPanel14);
    colunas->addWidget(Panel14);

    BtnTesteAtivacao =
        botao(Panel14, "BtnTesteAtivacao", QStringLiteral("FimAFim Ativação"), {8, 6, 125, 29});
    BtnTesteProducao =
        botao(Panel14, "BtnTesteProducao", QStringLiteral("FimAFim Produção"), {139, 6, 125, 29});
    BtnNaveg = botao(Panel14, "BtnNaveg", QStringLiteral("Abrir no Navegador"), {270, 6, 125, 29});
    // The button stays disabled until a CF-e has been written to the file.
    BtnNaveg->setEnabled(false);

    auto* Label1 = new QLabel(QStringLiteral("Sessão:"), Panel14);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 46, 46, 16);
    Edit1 = new QLineEdit(Panel14);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setGeometry(56, 43, 70, 21);
    // The length limit and the validator together allow at most six digits, and an empty field is
    // accepted here. Whether the field is acceptable is decided later by lerNumeroDeSessao.
    Edit1->setMaxLength(6);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), Edit1));
    Label1->setBuddy(Edit1);
    BtnSessao = botao(Panel14, "BtnSessao", QStringLiteral("Consulta Sessão"), {139, 40, 125, 29});
    auto* Label2 = new QLabel(QStringLiteral("Sessão Fiscal:"), Panel14);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(276, 46, 84, 16);
    BtnSessaoFiscal =
        botao(Panel14, "BtnSessaoFiscal", QStringLiteral("Consulta Sessão Fiscal"), {362, 40, 150, 29});
    // Label2's mnemonic moves focus to the fiscal-session button, since that query needs no input.
    Label2->setBuddy(BtnSessaoFiscal);

    servicos_.aoClicar(BtnTesteAtivacao, [this] { BtnTesteAtivacaoClick(); });
    servicos_.aoClicar(BtnTesteProducao, [this] { BtnTesteProducaoClick(); });
    servicos_.aoClicar(BtnNaveg, [this] { BtnNavegClick(); });
    servicos_.aoClicar(BtnSessao, [this] { BtnSessaoClick(); });
    servicos_.aoClicar(BtnSessaoFiscal, [this] { BtnSessaoFiscalClick(); });

    setTabOrder(BtnTesteAtivacao, BtnTesteProducao);
    setTabOrder(BtnTesteProducao, BtnNaveg);
    setTabOrder(BtnNaveg, Edit1);
    setTabOrder(Edit1, BtnSessao);
    setTabOrder(BtnSessao, BtnSessaoFiscal);

    // The page's own dialog, a window of its own beside the code prompt.
    FFimAFim =
        new TFFimAFim(servicos_.cds(), servicos_.estado(), servicos_.ui(), &servicos_.janelaPrincipal());
}

// The one path used to write, remove and open the CF-e, always in the executable's folder.
QString TabTeste::arquivoCFe() const {
    return QDir(servicos_.pastaDoExecutavel()).absoluteFilePath(QStringLiteral("CFe.xml"));
}

// Resets the page for a new test: empty title and memo, browser button off, status cleared.
void TabTeste::BtnTestefimafimClick() {
    Panel4->clear();
    MemoCFe->clear();
    BtnNaveg->setEnabled(false);
    servicos_.mostrastatus({});
    servicos_.selecionarPagina(Pagina::TabTeste);
}

void TabTeste::BtnTesteAtivacaoClick() {
    testar(VarianteTeste::Ativacao);
}

void TabTeste::BtnTesteProducaoClick() {
    testar(VarianteTeste::Producao);
}

void TabTeste::adicionarLinhas(const QStringList& linhas) {
    for (const QString& linha : linhas)
        MemoCFe->appendPlainText(linha);
}

bool TabTeste::gravarCFe(const QByteArrayList& linhas) {
    // Atomic, so that the browser never opens a half-written document; the old file
    // stays when the new one cannot be written, and the user is told, as the button
    // would otherwise open the previous CF-e as if it were this one.
    QString motivo;
    // conteudoCFe builds the file's bytes from the lines. On failure, motivo holds the reason used
    // in the message.
    if (settings::writeFileAtomically(arquivoCFe(), conteudoCFe(linhas), &motivo))
        return true;
    servicos_.ui().mensagem(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                                .arg(QDir::toNativeSeparators(arquivoCFe()), motivo));
    return false;
}

// Whether the dialog's send form is Arquivo is passed on and decides how the production signature
// is read. A refusal is shown, and the test stops with no value.
std::optional<QString> TabTeste::assinaturaDeProducao() {
    const operations::AssinaturaLida assinatura = operations::assinaturaDeProducao(
        FFimAFim->assinatura(), FFimAFim->formaDeEnvio() == TFFimAFim::Arquivo);
    if (assinatura.recusa) {
        servicos_.ui().mensagem(*assinatura.recusa);
        return std::nullopt;
    }
    return assinatura.texto;
}

// Clears the stored code and the memo, then prompts. The result is true unless the prompt was
// cancelled; an empty code still returns true and is refused by the caller's check.
bool TabTeste::pedirCodigo() {
    EstadoConsole& estado = servicos_.estado();
    estado.codigoativacao.clear();
    MemoCFe->clear();
    servicos_.mostrarValida();
    return estado.cancelado == 0;
}

void TabTeste::testar(VarianteTeste variante) {
    const bool producao = variante == VarianteTeste::Producao;
    if (!pedirCodigo())
        return;
    EstadoConsole& estado = servicos_.estado();
    const QString codigo = aparar(estado.codigoativacao);
    if (const operations::Recusa recusa = operations::verificarCodigo(codigo))
        return servicos_.ui().mensagem(*recusa);

    // The title is set only after the code passed, so a refused code leaves the earlier title.
    Panel4->setText(producao ? QStringLiteral("FIM-A-FIM PRODUÇÃO") : QStringLiteral("FIM-A-FIM ATIVAÇÃO"));
    // The production-only fields of the dialog are enabled just for the Producao variant.
    FFimAFim->habilitarDadosDeProducao(producao);
    servicos_.ui().executar(*FFimAFim);
    // cancelado is checked again after the dialog, so that leaving the dialog stops the test
    // before any data is checked.
    if (estado.cancelado != 0)
        return;

    // Every dialog field is trimmed before the variant-specific check.
    DadosTeste dados{aparar(FFimAFim->cnpjContribuinte()), aparar(FFimAFim->ieContribuinte()),
                     aparar(FFimAFim->cnpjSoftwareHouse()), aparar(FFimAFim->assinatura())};
    if (const operations::Recusa recusa = operations::verificar(variante, dados))
        return servicos_.ui().mensagem(*recusa);
    // For production, the trimmed signature is replaced by the one assinaturaDeProducao reads. A
    // refusal there stops the test.
    if (producao) {
        const std::optional<QString> assinatura = assinaturaDeProducao();
        if (!assinatura)
            return;
        dados.assinatura = *assinatura;
    }

    if (!operations::testeFimAFim(servicos_.caminho(), codigo, variante, dados))
        return;

    const QByteArrayList campos = sat::campos(servicos_.caminho().retorno());
    pagina::ignorarFalhas([&] {
        if (sat::campo(campos, 1) != operations::testeEmitido) {
            // The file must not go on showing an earlier test's CF-e as this one's.
            QFile::remove(arquivoCFe());
            servicos_.ui().mensagem(sat::mensagemResposta(campos));
            servicos_.MostraMSefaz(campos);
            return;
        }
        // A successful test shows the device's message and the SEFAZ fields, as a refusal does,
        // and then the CF-e.
        servicos_.ui().mensagem(sat::mensagemResposta(campos));
        servicos_.MostraMSefaz(campos);
        mostrarCFeDoTeste(campos);
    });
}

void TabTeste::mostrarCFeDoTeste(const QByteArrayList& campos) {
    // The device's bytes go to the file unchanged: the document declares UTF-8, so
    // they must not pass through the 8-bit code page.
    const QByteArray cfe = operations::cfeDoTeste(campos);
    adicionarLinhas({separador});
    adicionarLinhas(linhasDeTexto(cfeIndentado(cfe)));
    adicionarLinhas({separador});
    MemoCFe->moveCursor(QTextCursor::Start); // the document from its beginning
    // The browser button is turned on only when this write succeeds; a failed write leaves the
    // button as it was.
    if (gravarCFe(linhasDeBytes(cfe)))
        BtnNaveg->setEnabled(true);
}

void TabTeste::BtnSessaoClick() {
    consultar(false);
}

void TabTeste::BtnSessaoFiscalClick() {
    consultar(true);
}

void TabTeste::consultar(bool fiscal) {
    if (!pedirCodigo())
        return;
    EstadoConsole& estado = servicos_.estado();
    // Unlike testar, the title is set before the code is checked, so it shows even when the code
    // is refused.
    Panel4->setText(fiscal ? QStringLiteral("CONSULTAR ÚLTIMA SESSÃO FISCAL")
                           : QStringLiteral("CONSULTAR NÚMERO DE SESSÃO"));
    const QString codigo = aparar(estado.codigoativacao);
    if (const operations::Recusa recusa = operations::verificarCodigo(codigo))
        return servicos_.ui().mensagem(*recusa);

    bool respondeu = false;
    if (fiscal) {
        respondeu = operations::consultarSessaoFiscal(servicos_.caminho(), codigo);
    } else {
        // The session number comes from Edit1 only for this query. A refusal from
        // lerNumeroDeSessao stops the query before anything is sent.
        const operations::NumeroDeSessao sessao = operations::lerNumeroDeSessao(Edit1->text());
        if (sessao.recusa)
            return servicos_.ui().mensagem(*sessao.recusa);
        respondeu = operations::consultarSessao(servicos_.caminho(), codigo, sessao.numero);
    }
    if (!respondeu)
        return;

    const QByteArray& retorno = servicos_.caminho().retorno();
    const QByteArrayList campos = sat::campos(retorno);
    pagina::ignorarFalhas([&] {
        // numsessao from the shared path lets this tell an answer to the query itself apart from
        // the stored session's answer.
        if (operations::respondeuAPropriaConsulta(campos, servicos_.caminho().numsessao())) {
            // The device answered the query itself (a refusal): no session to show.
            servicos_.ui().mensagem(sat::mensagemResposta(campos));
            return;
        }
        adicionarLinhas({separador});
        adicionarLinhas(linhasDeTexto(sat::decodificar(retorno)));
        // By default the file gets the answer's fields. A completed sale replaces them with the
        // sale's CF-e lines.
        QByteArrayList linhasDoArquivo = campos;
        if (sat::campo(campos, 1) == operations::vendaConcluida)
            mostrarVenda(campos, linhasDoArquivo);
        MemoCFe->moveCursor(QTextCursor::Start);
        // The result is not used here, so a session query never enables the browser button.
        gravarCFe(linhasDoArquivo);
    });
}

// Takes the session from field 0 and the key from field 8. It replaces linhasDoArquivo with the
// sale's CF-e and appends both, decoded, to the memo between separators.
void TabTeste::mostrarVenda(const QByteArrayList& campos, QByteArrayList& linhasDoArquivo) {
    const QByteArray sessao = sat::campo(campos, 0);
    const QByteArray chave = sat::campo(campos, 8);
    linhasDoArquivo = linhasDeBytes(cfeDaVenda(servicos_.caminho().retorno()));
    adicionarLinhas({separador, QStringLiteral("Sessão: ") + sat::decodificar(sessao),
                     QStringLiteral("Chave: ") + sat::decodificar(chave), separador});
    QStringList linhas;
    for (const QByteArray& linha : linhasDoArquivo)
        linhas.append(sat::decodificar(linha));
    adicionarLinhas(linhas);
    adicionarLinhas({separador});
}

void TabTeste::BtnNavegClick() {
    // Opens the file only when it exists and the memo is not empty. This keeps a leftover file
    // from being opened on a cleared page.
    if (QFileInfo::exists(arquivoCFe()) && !MemoCFe->document()->isEmpty())
        servicos_.ui().abrirComProgramaAssociado(QDir::toNativeSeparators(arquivoCFe()));
}
