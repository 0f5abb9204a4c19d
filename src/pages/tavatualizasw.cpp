/*
 * A page for updating the device software from an activation code typed into its edit field. Its
 * button hands that field and operations::atualizar to comandoComCodigo. Showing the page puts the
 * focus in the code field. BitAtualizaSWClick clears the field before it selects this page.
 */
#include "pages/tavatualizasw.h"

#include "operations/operacoes.h"
#include "pages/tabbloq.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QLineEdit>
#include <QPushButton>

TavAtualizaSW::TavAtualizaSW(ServicosDaPagina& servicos, QWidget* parent)
    : pagina::Base(parent), servicos_(servicos) {
    pagina::preparar(this, "TavAtualizaSW");
    pagina::criarPainelTitulo(this, "Panel12", QStringLiteral("ATUALIZAR SOFTWARE BÁSICO"));

    EdtCodAtiv7 = pagina::criarEditCodigo(
        this, "EdtCodAtiv7", QStringLiteral("Digite o Código de Ativação do SAT:"), {27, 75}, 334);
    BtnAtualizarSW = new QPushButton(QStringLiteral("Atualizar"), this);
    BtnAtualizarSW->setObjectName(QStringLiteral("BtnAtualizarSW"));
    BtnAtualizarSW->setGeometry(27, 113, 102, 29);
    servicos_.aoClicar(BtnAtualizarSW, [this] { BtnAtualizarSWClick(); });
    pagina::definirBotaoPadrao(this, BtnAtualizarSW);

    pagina::criarAviso(this, "Memo5",
                       {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                        QStringLiteral("ESTA FUNÇÃO DEVE SER UTILIZADA APENAS APÓS O SAT ESTAR ATIVADO. "),
                        QString()});

    // The code field comes before the button in tab order, so Tab goes from the typed code
    // straight to "Atualizar".
    setTabOrder(EdtCodAtiv7, BtnAtualizarSW);
}

void TavAtualizaSW::aoMostrar() { TavAtualizaSWShow(); }

void TavAtualizaSW::TavAtualizaSWShow() { EdtCodAtiv7->setFocus(); }

void TavAtualizaSW::BitAtualizaSWClick() {
    // Clears the field before selecting the page, so a code typed on an earlier visit is not there
    // on the next one.
    EdtCodAtiv7->clear();
    servicos_.selecionarPagina(Pagina::TavAtualizaSW);
}

void TavAtualizaSW::BtnAtualizarSWClick() {
    comandoComCodigo(servicos_, EdtCodAtiv7, &operations::atualizar);
}
