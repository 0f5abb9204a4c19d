/*
 * Builds the block page, whose three buttons share one code box. Desbloquear and Bloquear each
 * hand the box to comandoComCodigo with their own operations entry point; Desativar only warns
 * and, if the user confirms, clicks Bloquear, so a deactivation follows the block path.
 */
#include "pages/tabbloq.h"

#include "core/caminhosat.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "pages/tablog.h"
#include "sat/resposta.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void comandoComCodigo(ServicosDaPagina& servicos, QLineEdit* edit,
                      bool (*operacao)(CaminhoSat&, const QString&)) {
    const QString codigo = aparar(edit->text());
    // A refusal shows its message and empties the box before anything is sent; the log memo is
    // left as it was.
    if (const operations::Recusa recusa = operations::verificarCodigo(codigo)) {
        servicos.ui().mensagem(*recusa);
        edit->clear();
        return;
    }
    // The log memo is emptied only once the code has passed, right before the device is called.
    esvaziarMemoLogs(servicos);
    // When the call fails nothing is shown here, but the box is still emptied below.
    if (operacao(servicos.caminho(), codigo)) {
        const QByteArrayList campos = sat::campos(servicos.caminho().retorno());
        pagina::ignorarFalhas([&] { servicos.ui().mensagem(sat::mensagemResposta(campos)); });
        servicos.MostraMSefaz(campos);
    }
    edit->clear();
}

TabBloq::TabBloq(ServicosDaPagina& servicos, QWidget* parent) : pagina::Base(parent), servicos_(servicos) {
    pagina::preparar(this, "TabBloq");
    pagina::criarPainelTitulo(this, "Panel6", QStringLiteral("BLOQUEAR/DESBLOQUEAR"));

    EdtCodAtiv6 = pagina::criarEditCodigo(
        this, "EdtCodAtiv6", QStringLiteral("Digite o Código de Ativação do SAT:"), {27, 75}, 334);

    // Creates one button of the row at height 113 and size 102 by 29; the lefts 27, 143 and 259
    // leave 14 pixels between neighbours.
    const auto botao = [this](const char* nome, const char* legenda, int esquerda) {
        auto* b = new QPushButton(QString::fromUtf8(legenda), this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setGeometry(esquerda, 113, 102, 29);
        return b;
    };
    BitBtn5 = botao("BitBtn5", "Desbloquear", 27);
    BitBloquSAT = botao("BitBloquSAT", "Bloquear", 143);
    BitDesatSAT = botao("BitDesatSAT", "Desativar", 259);
    servicos_.aoClicar(BitBtn5, [this] { BitBtn5Click(); });
    servicos_.aoClicar(BitBloquSAT, [this] { BitBloquSATClick(); });
    servicos_.aoClicar(BitDesatSAT, [this] { BitDesatSATClick(); });
    pagina::definirBotaoPadrao(this, BitBtn5);

    Memo1 = pagina::criarAviso(
        this, "Memo1",
        {QString(), QStringLiteral("ATENÇÃO: "),
         QStringLiteral("ESTAS OPÇÕES REFEREM-SE APENAS AO BLOQUEIO PELO CONTRIBUINTE. AS "),
         QStringLiteral("MESMAS NÃO TEM  EFEITO PARA CASOS  DE BLOQUEIO PELA SEFAZ, OU "),
         QStringLiteral("BLOQUEIO AUTONOMO OU BLOQUEIO DEVIDO A ERRO DO CÓDIGO DE "),
         QStringLiteral("ATIVAÇÃO."), QString(), QString()});
    Memo1->setFixedHeight(120);

    setTabOrder(EdtCodAtiv6, BitBtn5);
    setTabOrder(BitBtn5, BitBloquSAT);
    setTabOrder(BitBloquSAT, BitDesatSAT);
}

void TabBloq::aoMostrar() { TabBloqShow(); }

void TabBloq::TabBloqShow() { EdtCodAtiv6->setFocus(); }

void TabBloq::BtnBloquearSATClick() {
    EdtCodAtiv6->clear();
    servicos_.selecionarPagina(Pagina::TabBloq);
}

void TabBloq::BitBloquSATClick() {
    comandoComCodigo(servicos_, EdtCodAtiv6, &operations::bloquear);
}

void TabBloq::BitBtn5Click() {
    comandoComCodigo(servicos_, EdtCodAtiv6, &operations::desbloquear);
}

// click() emits the button's clicked signal, so the block runs through the same aoClicar handler
// as a click by the user.
void TabBloq::BitDesatSATClick() {
    // The deactivation is a block that the device and the SEFAZ complete on their side.
    if (servicos_.ui().confirmar(operations::avisoDesativacao))
        BitBloquSAT->click();
}
