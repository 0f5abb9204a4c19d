// teste: the end-to-end tests, the CF-e shown indented and kept in CFe.xml.
#include "operations/teste.h"

#include "cli/codigo.h"
#include "cli/comando.h"
#include "core/texto.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"

namespace cli {

namespace {

class Teste final : public Comando {
public:
    Teste()
        : Comando("teste", "Testes: FimAFim Ativação, ou FimAFim Produção com --producao.",
                  {opcaoArquivoCodigo,
                   {"producao", "FimAFim Produção (sem ela, FimAFim Ativação).", ""},
                   {"cnpj-contribuinte", "CNPJ do Contribuinte.", "CNPJ"},
                   {"ie", "IE do Contribuinte (produção).", "IE"},
                   {"cnpj-software-house", "CNPJ Software House (produção).", "CNPJ"},
                   {"assinatura", "Assinatura do Aplicativo Comercial (produção; Forma de envio: Texto).",
                    "TEXTO"},
                   {"arquivo-assinatura", "Arquivo com a assinatura (produção; Forma de envio: Arquivo).",
                    "ARQUIVO"},
                   opcaoSaida}) {}

    Preparo preparar(const QCommandLineParser& p, Console& console) const override {
        // Production is chosen only by --producao; without that flag the activation test runs, and
        // the production options are left to verificar.
        const VarianteTeste variante =
            p.isSet(QStringLiteral("producao")) ? VarianteTeste::Producao : VarianteTeste::Ativacao;
        const auto lido = codigoVerificado(p, console);
        if (const Fim* fim = std::get_if<Fim>(&lido))
            return *fim;
        const QString codigo = std::get<QString>(lido);
        // When --arquivo-assinatura is given it wins over --assinatura, and its path is kept
        // untrimmed; a typed signature is trimmed.
        const bool porArquivo = p.isSet(QStringLiteral("arquivo-assinatura"));
        DadosTeste dados{aparar(p.value(QStringLiteral("cnpj-contribuinte"))),
                         aparar(p.value(QStringLiteral("ie"))),
                         aparar(p.value(QStringLiteral("cnpj-software-house"))),
                         porArquivo ? p.value(QStringLiteral("arquivo-assinatura"))
                                    : aparar(p.value(QStringLiteral("assinatura")))};
        // The data are checked against the variant before anything reaches the device, and a
        // refusal ends the command as a usage error.
        if (const operations::Recusa recusa = operations::verificar(variante, dados))
            return Fim{ErroDeUso, *recusa};
        // For production, dados.assinatura, which held a path or a text, is replaced by the
        // signature text that assinaturaDeProducao reads, so the execution always sends the text
        // itself.
        if (variante == VarianteTeste::Producao) {
            const operations::AssinaturaLida assinatura =
                operations::assinaturaDeProducao(dados.assinatura, porArquivo);
            if (assinatura.recusa)
                return Fim{ErroDeUso, *assinatura.recusa};
            dados.assinatura = assinatura.texto;
        }
        // The parser is captured by reference because gravarCFe reads its options when the
        // execution runs, so the parser must still exist at that point.
        return Execucao([=, &p](Contexto& c) {
            if (!operations::testeFimAFim(c.caminho, codigo, variante, dados))
                return desfechoSemResposta(c.caminho);
            // Only the answer testeEmitido counts as success; any other result returns here,
            // before a CF-e is looked for.
            const Saida saida = lerResposta(c, operations::testeEmitido, &sat::mensagemResposta);
            if (saida != Sucesso)
                return saida;
            const QByteArray cfe = operations::cfeDoTeste(sat::campos(c.caminho.retorno()));
            QString formatado;
            // cfeIndentado throws when the CF-e cannot be indented. The fallback shows the bytes
            // as text, so the test result is still shown.
            try {
                formatado = cfeIndentado(cfe);
            } catch (const std::exception&) {
                formatado = textoDoCfe(cfe); // not XML: shown as the device sent it
            }
            // Carriage returns are removed, so the console and the JSON "cfe" value contain only
            // line feeds.
            formatado.remove(u'\r');
            c.saida.insert(QStringLiteral("cfe"), formatado);
            if (!c.json)
                c.console.saida(formatado);
            // The CF-e is written only after it has been shown. A write failure prints its message
            // on the error line and returns its own exit status, even though the device issued the
            // test.
            if (const std::optional<Fim> fim = gravarCFe(p, linhasDeBytes(cfe))) {
                c.console.linhaDeErro(fim->mensagem);
                return fim->saida;
            }
            return saida;
        });
    }
};

} // namespace

const Comando& subcomando::teste() {
    static const Teste comando;
    return comando;
}

} // namespace cli
