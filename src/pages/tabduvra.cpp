/*
 * Builds the device-status page and reports whether the device is in operation, by coloring a
 * status label and a side button green or red. The constructor places a title panel, a hidden
 * status label, an image, the query button and a bottom bar that holds the company and
 * library-version labels. BtnPrincipalClick runs the query through the shared caminho(), splits
 * the answer into fields and hands the verdict to mostrarVeredito. Each resize reaches FormResize,
 * which re-centers the image and the button.
 */
#include "pages/tabduvra.h"

#include "core/caminhosat.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QByteArrayList>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

// Centers the image and the button horizontally and puts the image two thirds of the way down the
// free height. For example, a 528×407 page with a 200×200 image and a 139-wide button gives image
// left (528−200)/2 = 164, image top ((407−200)·2)/3 = 138 and button left (528−139)/2 = 194.
// Integer division truncates, and a page smaller than the image gives negative positions.
PosicoesTabDuvra posicoesFormResize(int w, int h, int larguraImagem, int alturaImagem, int larguraBotao) {
    return {(w - larguraImagem) / 2, ((h - alturaImagem) * 2) / 3, (w - larguraBotao) / 2};
}

TabDuvra::TabDuvra(ServicosDaPagina& servicos, QWidget* parent) : QWidget(parent), servicos_(servicos) {
    pagina::preparar(this, "TabDuvra");
    pagina::criarPainelTitulo(this, "Panel7", QStringLiteral("SAT BRISEL"));

    auto* Label8 = new QLabel(QStringLiteral("Status:"), this);
    Label8->setObjectName(QStringLiteral("Label8"));
    Label8->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 13px;"));
    Label8->setGeometry(11, 42, 120, 17);

    // The label starts red with the "inoperante" text and stays hidden until the first query shows
    // it.
    lbloperante = new QLabel(QStringLiteral("SAT inoperante"), this);
    lbloperante->setObjectName(QStringLiteral("lbloperante"));
    QFont negrito13 = lbloperante->font();
    negrito13.setBold(true);
    negrito13.setPixelSize(13);
    lbloperante->setFont(negrito13);
    QPalette vermelho = lbloperante->palette();
    vermelho.setColor(QPalette::WindowText, QColor(255, 0, 0));
    lbloperante->setPalette(vermelho);
    lbloperante->setGeometry(11, 67, 170, 17);
    lbloperante->setAttribute(Qt::WA_TranslucentBackground);
    lbloperante->hide();

    ImgSAT = new QLabel(this);
    ImgSAT->setObjectName(QStringLiteral("ImgSAT"));
    ImgSAT->setPixmap(QPixmap(QStringLiteral(":/imagens/sat.png")));
    ImgSAT->setAlignment(Qt::AlignCenter);
    // This is only the starting place: FormResize moves the image on every resize.
    ImgSAT->setGeometry(164, 150, 200, 200);

    BitBtn6 = new QPushButton(QStringLiteral("Consultar SAT"), this);
    BitBtn6->setObjectName(QStringLiteral("BitBtn6"));
    BitBtn6->setGeometry(189, 97, 139, 29);
    servicos_.aoClicar(BitBtn6, [this] { BtnPrincipalClick(); });

    auto* Panel13 = new QFrame(this);
    Panel13->setObjectName(QStringLiteral("Panel13"));
    Panel13->setFixedHeight(24);
    Panel13->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    lblEmpresa = new QLabel(QStringLiteral("Brisel Informática"), Panel13);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblVersaoDLL = new QLabel(QStringLiteral("Versão da DLL: "), Panel13);
    lblVersaoDLL->setObjectName(QStringLiteral("lblVersaoDLL"));
    lblVersaoDLL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* barra = new QHBoxLayout(Panel13);
    barra->setContentsMargins(4, 0, 4, 0);
    barra->addWidget(lblEmpresa);
    barra->addStretch(1);
    barra->addWidget(lblVersaoDLL);
    // The bar goes at the end of the page's vertical layout, after whatever pagina::preparar put
    // there, while the other widgets keep fixed geometry.
    static_cast<QVBoxLayout*>(layout())->addWidget(Panel13);
}

// The page is selected both before and after the query. The second selection comes after
// MostraMSefaz, and the main window is repainted so the new verdict shows at once.
void TabDuvra::BtnPrincipalClick() {
    servicos_.selecionarPagina(Pagina::TabDuvra);
    const bool consultado = operations::consultar(servicos_.caminho());
    lbloperante->show();
    if (!consultado) {
        // No library, no entry point or no answer: not in operation either.
        mostrarVeredito(false);
    } else {
        const QByteArrayList campos = sat::campos(servicos_.caminho().retorno());
        if (operations::emOperacaoNaResposta(campos)) {
            mostrarVeredito(true);
        } else {
            // The device's own message is shown only when the answer has more than two fields and
            // field 1 equals consultaComMensagem; any other non-operating answer just turns the
            // verdict red.
            if (campos.size() > 2 && campos[1] == operations::consultaComMensagem)
                servicos_.ui().mensagem(sat::mensagemResposta(campos));
            mostrarVeredito(false);
        }
        // This runs for every answer, whatever the verdict, but not when the query got no answer.
        servicos_.MostraMSefaz(campos);
    }
    servicos_.selecionarPagina(Pagina::TabDuvra);
    servicos_.janelaPrincipal().repaint();
}

// The same color, green (0,128,0) or red (255,0,0), goes to the label's text and to the text of
// the side button named BtnPrincipal, so both show the same verdict.
void TabDuvra::mostrarVeredito(bool emOperacao) {
    const QColor cor = emOperacao ? QColor(0, 128, 0) : QColor(255, 0, 0);
    lbloperante->setText(emOperacao ? QStringLiteral("SAT em operação") : QStringLiteral("SAT inoperante"));
    QPalette paleta = lbloperante->palette();
    paleta.setColor(QPalette::WindowText, cor);
    lbloperante->setPalette(paleta);

    QPushButton* botao = servicos_.botaoLateral(QStringLiteral("BtnPrincipal"));
    paleta = botao->palette();
    paleta.setColor(QPalette::ButtonText, cor);
    botao->setPalette(paleta);
}

// The base handler runs first, so width() and height() already hold the new size when FormResize
// reads them.
void TabDuvra::resizeEvent(QResizeEvent* evento) {
    QWidget::resizeEvent(evento);
    FormResize();
}

void TabDuvra::FormResize() {
    const PosicoesTabDuvra p = posicoesFormResize(width(), height(), ImgSAT->width(), ImgSAT->height(),
                                                  BitBtn6->width());
    ImgSAT->move(p.imagemEsquerda, p.imagemTopo);
    // Only the button's horizontal position follows the page; its vertical position stays where
    // the constructor put it.
    BitBtn6->move(p.botaoEsquerda, BitBtn6->y());
}
