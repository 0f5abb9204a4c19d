/*
 * Builds the page that changes the activation code and drives its lock. The inputs stay disabled
 * until CheckMudaCodigo is checked, and Checkemergencia swaps the first box's label between
 * current and emergency code. BtnTrocarCodClick packs the trimmed codes into a TrocaDeCodigo, lets
 * operations::verificar refuse it and calls operations::trocarCodigo. On the changed-code answer
 * it unchecks both boxes, locks the inputs and unlocks side-bar buttons. The SEFAZ step runs after
 * the answer is handled, even when handling it fails.
 */
#include "pages/tabcodativa.h"

#include "core/caminhosat.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <exception>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The label texts of EdtCodigo: the current code by default, the emergency code while
// Checkemergencia is checked.
const QString rotuloAtual = QStringLiteral("Digite o Código de Ativação atual:");
const QString rotuloEmergencia = QStringLiteral("Digite o Código de Ativação de Emergência:");

} // namespace

TabCodAtiva::TabCodAtiva(ServicosDaPagina& servicos, QWidget* parent) : pagina::Base(parent), servicos_(servicos) {
    pagina::preparar(this, "TabCodAtiva");
    pagina::criarPainelTitulo(this, "Panel2", QStringLiteral("CÓDIGO DE ATIVAÇÃO"));

    CheckMudaCodigo = new QCheckBox(QStringLiteral("Trocar Código de Ativação"), this);
    CheckMudaCodigo->setObjectName(QStringLiteral("CheckMudaCodigo"));
    CheckMudaCodigo->setGeometry(16, 59, 254, 17);
    EdtCodigo = pagina::criarEditCodigo(this, "EdtCodigo", rotuloAtual, {16, 102}, 254, pagina::limiteDoCodigo);
    Checkemergencia = new QCheckBox(QStringLiteral("Cód. de emergência"), this);
    Checkemergencia->setObjectName(QStringLiteral("Checkemergencia"));
    Checkemergencia->setGeometry(275, 102, 160, 21);
    EdtNovoCodigo = pagina::criarEditCodigo(this, "EdtNovoCodigo", QStringLiteral("Digite o Novo Código de Ativação:"),
                                            {16, 148}, 254, pagina::limiteDoCodigo);
    EdtNovoCodigo2 = pagina::criarEditCodigo(this, "EdtNovoCodigo2", QStringLiteral("Confirme o Novo Código de Ativação:"),
                                             {16, 190}, 254, pagina::limiteDoCodigo);
    BtnTrocarCod = new QPushButton(QStringLiteral("Trocar"), this);
    BtnTrocarCod->setObjectName(QStringLiteral("BtnTrocarCod"));
    BtnTrocarCod->setGeometry(16, 246, 80, 29);
    pagina::definirBotaoPadrao(this, BtnTrocarCod);

    pagina::criarAviso(this, "Memo2",
                       {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                        QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "), QString()});

    // The handlers run on every change of the boxes, by the user or by the command.
    connect(CheckMudaCodigo, &QCheckBox::toggled, this, [this] { servicos_.protegido([this] { CheckMudaCodigoClick(); }); });
    connect(Checkemergencia, &QCheckBox::toggled, this, [this] { servicos_.protegido([this] { CheckemergenciaClick(); }); });
    servicos_.aoClicar(BtnTrocarCod, [this] { BtnTrocarCodClick(); });

    setTabOrder(CheckMudaCodigo, EdtCodigo);
    setTabOrder(EdtCodigo, Checkemergencia);
    setTabOrder(Checkemergencia, EdtNovoCodigo);
    setTabOrder(EdtNovoCodigo, EdtNovoCodigo2);
    setTabOrder(EdtNovoCodigo2, BtnTrocarCod);
}

void TabCodAtiva::aoMostrar() { TabCodAtivaShow(); }

// Covers the three code boxes and the emergency box; BtnTrocarCod is switched by each caller on
// its own.
void TabCodAtiva::habilitarEntradas(bool habilitar) {
    for (QWidget* w : std::initializer_list<QWidget*>{EdtCodigo, EdtNovoCodigo, EdtNovoCodigo2, Checkemergencia})
        w->setEnabled(habilitar);
}

// Only empties the texts; the check boxes and the label keep their state.
void TabCodAtiva::esvaziarCodigos() {
    EdtCodigo->clear();
    EdtNovoCodigo->clear();
    EdtNovoCodigo2->clear();
}

void TabCodAtiva::BtnCodAtivacaoClick() {
    esvaziarCodigos();
    servicos_.selecionarPagina(Pagina::TabCodAtiva);
}

// Every visit starts locked with the caption "Trocar", then unlocks when the change box is
// checked.
void TabCodAtiva::TabCodAtivaShow() {
    for (QWidget* w : std::initializer_list<QWidget*>{CheckMudaCodigo, EdtCodigo, EdtNovoCodigo, EdtNovoCodigo2,
                                                      Checkemergencia})
        w->setVisible(true);
    habilitarEntradas(false);
    BtnTrocarCod->setText(QStringLiteral("Trocar"));
    BtnTrocarCod->setEnabled(false);
    // The boxes keep their state between visits: a page left unlocked opens unlocked.
    if (CheckMudaCodigo->isChecked()) {
        habilitarEntradas(true);
        BtnTrocarCod->setEnabled(true);
        EdtCodigo->setFocus();
    }
}

void TabCodAtiva::CheckMudaCodigoClick() {
    const bool marcado = CheckMudaCodigo->isChecked();
    habilitarEntradas(marcado);
    BtnTrocarCod->setEnabled(marcado);
    if (marcado)
        EdtCodigo->setFocus();
}

// Example: checked gives the emergency label in red (255, 0, 0); unchecked restores the
// current-code label in the page's own window-text colour.
void TabCodAtiva::CheckemergenciaClick() {
    QLabel* rotulo = pagina::rotuloDe(EdtCodigo);
    const bool emergencia = Checkemergencia->isChecked();
    rotulo->setText(emergencia ? rotuloEmergencia : rotuloAtual);
    QPalette paleta = rotulo->palette();
    paleta.setColor(QPalette::WindowText, emergencia ? QColor(255, 0, 0) : palette().color(QPalette::WindowText));
    rotulo->setPalette(paleta);
    EdtCodigo->setFocus();
}

void TabCodAtiva::BtnTrocarCodClick() {
    const operations::TrocaDeCodigo troca{aparar(EdtCodigo->text()), Checkemergencia->isChecked(),
                                          aparar(EdtNovoCodigo->text()), aparar(EdtNovoCodigo2->text())};
    // A refusal empties only the new code and its confirmation; the current code stays typed.
    const auto recusar = [this](const QString& mensagem) {
        servicos_.ui().mensagem(mensagem);
        EdtNovoCodigo->clear();
        EdtNovoCodigo2->clear();
        EdtNovoCodigo->setFocus();
    };
    if (const operations::Recusa recusa = operations::verificar(troca))
        return recusar(*recusa);
    // A false call leaves the boxes as typed and skips the SEFAZ step.
    if (!operations::trocarCodigo(servicos_.caminho(), troca))
        return;

    const QByteArrayList campos = sat::campos(servicos_.caminho().retorno());
    // The SEFAZ step runs in any case; an answer too short to read is reported after it.
    std::exception_ptr falha;
    try {
        servicos_.ui().mensagem(sat::mensagemResposta(campos));
        // Unchecking the boxes fires their toggled handlers, which restore the label and disable
        // the inputs; the setEnabled lines set the same locked state directly, so it holds where a
        // box was already unchecked and its handler did not run.
        if (campos[1] == operations::codigoTrocado) {
            Checkemergencia->setChecked(false);
            CheckMudaCodigo->setVisible(true);
            CheckMudaCodigo->setChecked(false);
            BtnTrocarCod->setEnabled(false);
            EdtCodigo->setEnabled(false);
            for (const QString& nome :
                 operations::botoesDesbloqueados(operations::Desbloqueio::TrocaDeCodigo, campos[1]))
                servicos_.botaoLateral(nome)->setEnabled(true);
            esvaziarCodigos();
            EdtCodigo->setEnabled(false);
            EdtNovoCodigo->setEnabled(false);
            EdtNovoCodigo2->setEnabled(false);
        } else {
            // Any other answer empties all three codes for a new try and keeps the page unlocked.
            esvaziarCodigos();
            EdtCodigo->setFocus();
        }
    } catch (...) {
        // The exception is held instead of thrown so MostraMSefaz still runs; it is rethrown
        // unchanged afterwards.
        falha = std::current_exception();
    }
    servicos_.MostraMSefaz(campos);
    if (falha)
        std::rethrow_exception(falha);
    // Reached only when no exception was held.
    repaint();
}
