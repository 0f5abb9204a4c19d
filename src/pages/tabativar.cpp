/*
 * Builds the activation page and runs the activation. BtnAtivacaoClick resets the page from the
 * stored CNPJ and UF and shows it, and aoMostrar then puts focus in the first code box.
 * BitAtivaSATClick reads the screen into one Ativacao and lets operations::verificar name a
 * refused field. It then stores the CNPJ and UF, asks the user to accept the wait, calls
 * operations::ativar and reads the device's answer to unlock side-bar buttons and show its
 * messages. The certificate group is disabled and reset to item 0 before each send, so the caption
 * and the type sent stay on the first item.
 */
#include "pages/tabativar.h"

#include "core/caminhosat.h"
#include "core/tabelauf.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"
#include "settings/campos.h"
#include "settings/parameterstore.h"
#include "widgets/pagina.h"
#include "widgets/servicos.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Certificate types in item order; the device receives item + 1.
constexpr const char* tiposCertificado[] = {"AC-SAT - SEFAZ", "ICP-BRASIL", "RENOVAÇÃO ICP-BRASIL"};

// Shown through ui().confirmar before the device is called; declining it stops the activation and
// empties both code boxes.
const QString mensagemEspera = QStringLiteral("Por favor aguarde.\n\rEsta função pode demorar alguns minutos.\n\n\r"
                                              "Clique OK para continuar.");

} // namespace

TabAtivar::TabAtivar(ServicosDaPagina& servicos, QWidget* parent) : pagina::Base(parent), servicos_(servicos) {
    pagina::preparar(this, "TabAtivar");
    pagina::criarPainelTitulo(this, "Panel3", QStringLiteral("ATIVAÇÃO DO SAT"));

    EdtCodAtiv2 = pagina::criarEditCodigo(this, "EdtCodAtiv2", QStringLiteral("Digite o Código de Ativação do SAT:"),
                                          {27, 63}, 334, pagina::limiteDoCodigo);
    EdtCodAtiv2Conf = pagina::criarEditCodigo(this, "EdtCodAtiv2Conf",
                                              QStringLiteral("Digite novamente o Código de Ativação do SAT:"),
                                              {27, 102}, 334, pagina::limiteDoCodigo);

    rgTipoCert = new QGroupBox(QStringLiteral("Tipo de Certificado:"), this);
    rgTipoCert->setObjectName(QStringLiteral("rgTipoCert"));
    rgTipoCert->setGeometry(27, 129, 334, 67);
    itensTipoCert_ = new QButtonGroup(rgTipoCert);
    auto* colunas = new QVBoxLayout(rgTipoCert);
    colunas->setContentsMargins(8, 2, 8, 2);
    colunas->setSpacing(0);
    int item = 0;
    for (const char* tipo : tiposCertificado) {
        auto* opcao = new QRadioButton(QString::fromUtf8(tipo), rgTipoCert);
        opcao->setObjectName(QStringLiteral("rgTipoCertItem%1").arg(item));
        itensTipoCert_->addButton(opcao, item++);
        colunas->addWidget(opcao);
    }
    // Only the newly checked button acts: switching items also fires idToggled for the old one
    // with false, which is ignored.
    connect(itensTipoCert_, &QButtonGroup::idToggled, this, [this](int id, bool marcado) {
        if (marcado)
            rgTipoCertClick(id);
    });
    rgTipoCert->setEnabled(false);

    auto* Label5 = new QLabel(QStringLiteral("CNPJ do Contribuinte:"), this);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setGeometry(27, 199, 236, 16);
    EdtCNPJContrib = pagina::criarEditCNPJ(this, "EdtCNPJContrib", {27, 216}, 236);
    Label5->setBuddy(EdtCNPJContrib);

    auto* Label9 = new QLabel(QStringLiteral("UF:"), this);
    Label9->setObjectName(QStringLiteral("Label9"));
    Label9->setGeometry(286, 219, 26, 16);
    cbo = new QComboBox(this);
    cbo->setObjectName(QStringLiteral("cbo"));
    cbo->setGeometry(314, 216, 47, 21);
    Label9->setBuddy(cbo);
    // Item i is row i of the table: the store keeps the index, the device gets the code.
    for (const UnidadeFederativa& uf : TabelaUF)
        cbo->addItem(QString::fromLatin1(uf.sigla));
    cbo->setCurrentIndex(-1);

    BtnAtivar = new QPushButton(QStringLiteral("&Ativar"), this);
    BtnAtivar->setObjectName(QStringLiteral("BtnAtivar"));
    BtnAtivar->setGeometry(27, 243, 102, 29);
    servicos_.aoClicar(BtnAtivar, [this] { BitAtivaSATClick(); });
    pagina::definirBotaoPadrao(this, BtnAtivar);

    pagina::criarAviso(this, "Memo3",
                       {QString(), QStringLiteral("ATENÇÃO:"), QStringLiteral(" "),
                        QStringLiteral("ESTA FUNÇÃO DEVE SER USADA APENAS ENQUANTO O SAT NÃO ESTIVER ATIVADO."),
                        QString()});

    // Runs after the idToggled connection, so checking item 0 already sets the caption to
    // "&Ativar" through rgTipoCertClick.
    selecionarTipoCertificado(0);
    setTabOrder(EdtCodAtiv2, EdtCodAtiv2Conf);
    setTabOrder(EdtCodAtiv2Conf, rgTipoCert);
    setTabOrder(rgTipoCert, EdtCNPJContrib);
    setTabOrder(EdtCNPJContrib, cbo);
    setTabOrder(cbo, BtnAtivar);
}

void TabAtivar::aoMostrar() { TabAtivarShow(); }

void TabAtivar::TabAtivarShow() { EdtCodAtiv2->setFocus(); }

// Items 1 and 2 share the "&Gerar CSR" caption; any other id leaves the caption unchanged.
void TabAtivar::rgTipoCertClick(int item) {
    if (item == 0)
        BtnAtivar->setText(QStringLiteral("&Ativar"));
    else if (item == 1 || item == 2)
        BtnAtivar->setText(QStringLiteral("&Gerar CSR"));
}

int TabAtivar::tipoCertificado() const { return itensTipoCert_->checkedId(); }

void TabAtivar::selecionarTipoCertificado(int item) { itensTipoCert_->button(item)->setChecked(true); }

void TabAtivar::BtnAtivacaoClick() {
    settings::ParameterStore& cds = servicos_.cds();
    EdtCodAtiv2->clear();
    EdtCodAtiv2Conf->clear();
    selecionarTipoCertificado(0);
    EdtCNPJContrib->setText(cds.text(settings::campo::CNPJContribuinte));
    // A stored state that is not a whole number, or lies outside the table, leaves the
    // list without a selection rather than keeping the page from opening.
    bool numero = false;
    const int uf = cds.integer(settings::campo::uf, &numero);
    // Example: a stored "3" selects item 3 when the table has more than three rows; "abc" fails
    // the conversion and gives -1, as does a stored 99 beyond the last row.
    cbo->setCurrentIndex(numero && uf >= 0 && uf < cbo->count() ? uf : -1);
    servicos_.selecionarPagina(Pagina::TabAtivar);
}

// Shows the message, empties each listed box and moves focus to foco; an empty list, as for the
// CNPJ and UF refusals, keeps every text.
void TabAtivar::falhaNaVerificacao(const QString& mensagem, std::initializer_list<QLineEdit*> esvaziar, QWidget* foco) {
    servicos_.ui().mensagem(mensagem);
    for (QLineEdit* edit : esvaziar)
        edit->clear();
    foco->setFocus();
}

void TabAtivar::BitAtivaSATClick() {
    // Resetting the type here means the Ativacao always carries item 0 even if the group was
    // changed; a UF list whose text is blank is packed as -1 rather than as its index.
    selecionarTipoCertificado(0);
    // The state chosen on screen, not its copy read back from the store: a file that
    // declares a narrower field would otherwise send another state.
    const operations::Ativacao ativacao{tipoCertificado(), aparar(EdtCodAtiv2->text()),
                                        aparar(EdtCodAtiv2Conf->text()),
                                        aparar(pagina::digitos(EdtCNPJContrib)),
                                        aparar(cbo->currentText()).isEmpty() ? -1 : cbo->currentIndex()};
    // verificar gives the refused field with its message; the switch picks which code boxes to
    // empty and where focus goes, e.g. Campo::Ambos empties both code boxes and focuses the first.
    if (const auto recusa = operations::verificar(ativacao)) {
        using Campo = operations::CampoDaAtivacao;
        switch (recusa->campo) {
        case Campo::Codigo: return falhaNaVerificacao(recusa->mensagem, {EdtCodAtiv2}, EdtCodAtiv2);
        case Campo::Confirmacao: return falhaNaVerificacao(recusa->mensagem, {EdtCodAtiv2Conf}, EdtCodAtiv2Conf);
        case Campo::Ambos: return falhaNaVerificacao(recusa->mensagem, {EdtCodAtiv2, EdtCodAtiv2Conf}, EdtCodAtiv2);
        case Campo::Cnpj: return falhaNaVerificacao(recusa->mensagem, {}, EdtCNPJContrib);
        case Campo::Uf: return falhaNaVerificacao(recusa->mensagem, {}, cbo);
        }
    }

    // Remembered before the device is asked, whatever it answers.
    settings::ParameterStore& cds = servicos_.cds();
    // Written before the confirmation too, so the CNPJ digits and UF index stay stored even when
    // the user declines the wait.
    cds.edit();
    cds.setText(settings::campo::CNPJContribuinte, pagina::digitos(EdtCNPJContrib));
    cds.setInteger(settings::campo::uf, cbo->currentIndex());
    cds.post();

    // Declining keeps nothing of the codes: both boxes are emptied and the user starts again at
    // the first one.
    if (!servicos_.ui().confirmar(mensagemEspera)) {
        EdtCodAtiv2->clear();
        EdtCodAtiv2Conf->clear();
        EdtCodAtiv2->setFocus();
        return;
    }

    // On false nothing below runs: no buttons are unlocked, and neither the SEFAZ step nor the
    // window raise follows.
    if (!operations::ativar(servicos_.caminho(), ativacao))
        return;

    const QByteArrayList campos = sat::campos(servicos_.caminho().retorno());
    // The unlocking and the message run inside pagina::ignorarFalhas; MostraMSefaz and the window
    // steps below are outside it.
    pagina::ignorarFalhas([&] {
        // Field 1 of the answer is the result code from which operations::botoesDesbloqueados
        // names the side-bar buttons to enable after an activation.
        const QByteArray& resultado = sat::campo(campos, 1);
        for (const QString& nome :
             operations::botoesDesbloqueados(operations::Desbloqueio::Ativacao, resultado))
            servicos_.botaoLateral(nome)->setEnabled(true);
        servicos_.ui().mensagem(operations::mensagemDaAtivacao(campos));
    });
    servicos_.MostraMSefaz(campos);
    servicos_.janelaPrincipal().show();
    servicos_.janelaPrincipal().raise();
}
