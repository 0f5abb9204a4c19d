/*
 * Builds the operational-status page, with a read-only report memo below the title.
 * BitBtnStatusClick clears the stored code and the memo, prompts for the code and, unless the
 * prompt was cancelled, clicks the hidden BtnStatus. BtnStatusClick checks the code, sends the
 * status query and turns a successful answer into report lines for the memo. A refused answer
 * shows the device's message instead, and the SEFAZ fields are shown after any answer.
 */
#include "pages/tabstatus.h"

#include "core/caminhosat.h"
#include "core/estado.h"
#include "core/linhaslongas.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "operations/status.h"
#include "sat/resposta.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TabStatus::TabStatus(ServicosDaPagina& servicos, QWidget* parent) : QWidget(parent), servicos_(servicos) {
    pagina::preparar(this, "TabStatus");
    pagina::criarPainelTitulo(this, "Panel10", QStringLiteral("STATUS OPERACIONAL"));

    // The code travels from the prompt into the query through this edit; neither it
    // nor the query button is ever shown.
    EdtCodAtiv4 = pagina::criarEditCodigo(this, "EdtCodAtiv4", QStringLiteral("Digite o Código de Ativação do S@T:"),
                                          {16, 60}, 254);
    EdtCodAtiv4->hide();
    pagina::rotuloDe(EdtCodAtiv4)->hide();
    BtnStatus = new QPushButton(QStringLiteral("Solicitar Status"), this);
    BtnStatus->setObjectName(QStringLiteral("BtnStatus"));
    BtnStatus->hide();
    servicos_.aoClicar(BtnStatus, [this] { BtnStatusClick(); });

    MemoStatus = new QPlainTextEdit(this);
    MemoStatus->setObjectName(QStringLiteral("MemoStatus"));
    MemoStatus->setReadOnly(true);
    MemoStatus->setFont(pagina::fonteFixa(13));
    MemoStatus->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report fills the page below the title, in place of the page's stretch.
    auto* colunas = static_cast<QVBoxLayout*>(layout());
    // The page setup's trailing stretch is deleted so the memo, with factor 1, fills the rest of
    // the page.
    delete colunas->takeAt(colunas->count() - 1);
    colunas->addWidget(MemoStatus, 1);
}

void TabStatus::BitBtnStatusClick() {
    servicos_.estado().codigoativacao.clear();
    MemoStatus->clear();
    servicos_.mostrastatus({});
    servicos_.mostrarValida();
    servicos_.selecionarPagina(Pagina::TabStatus);
    // A nonzero cancelado means the prompt was cancelled; then no query is sent.
    if (servicos_.estado().cancelado == 0)
        BtnStatus->click();
}

void TabStatus::BtnStatusClick() {
    EdtCodAtiv4->setText(servicos_.estado().codigoativacao);
    const QString codigo = aparar(EdtCodAtiv4->text());
    // This page passes novoCodigoCurto to the code check, unlike the log and test pages, which use
    // the default rule.
    if (const operations::Recusa recusa = operations::verificarCodigo(codigo, operations::novoCodigoCurto))
        return servicos_.ui().mensagem(*recusa);
    // A false result means there was no answer; the memo stays empty after the earlier clear.
    if (!operations::consultarStatus(servicos_.caminho(), codigo))
        return;

    const QByteArrayList campos = sat::campos(servicos_.caminho().retorno());
    pagina::ignorarFalhas([&] {
        if (sat::campo(campos, 1) != operations::statusLido) {
            servicos_.ui().mensagem(sat::mensagemResposta(campos));
            return;
        }
        // The report lines are joined with newlines and passed through textoExibivel before they
        // replace the memo's text.
        MemoStatus->setPlainText(textoExibivel(relatorioStatus(campos).join(u'\n')));
    });
    servicos_.MostraMSefaz(campos);
}
