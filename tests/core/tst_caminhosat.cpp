// The road of a device call, without any window: session number first, texts in the
// 8-bit code page, the answer copied, and the calls that must not be made.
#include "bibliotecaroteirizada.h"
#include "core/caminhosat.h"
#include "interacaoroteirizada.h"

#include <cstring>
#include <QTest>
#include <stdexcept>

namespace {

// What happened, in order: the observer's two moments and the library's call.
QStringList eventos;

// Records the two moments the path reports into the shared eventos list, so a test can check their
// order against the library's own entry. The answer is read as Latin-1 after a space, so an empty
// answer leaves a trailing space, as in "depois 000001 ".
class ObservadorRegistra final : public ObservadorDoCaminho {
public:
    void antesDaChamada() override { eventos.append(QStringLiteral("antes")); }
    void depoisDaChamada(const QString& numsessao, const QByteArray& retorno) override {
        eventos.append(QStringLiteral("depois %1 %2").arg(numsessao, QString::fromLatin1(retorno)));
    }
};

// A library that answers from one buffer of its own and reuses it at every call.
char bufferDaBiblioteca[64];
// Writes the session zero-padded to six digits before a fixed tail, so session 1 gives
// "000001|08000|ok|||". It returns a pointer into the one static buffer, so the caller must copy
// the text before the buffer is written again.
const char* SAT_CALL consultaComBuffer(int sessao) {
    eventos.append(QStringLiteral("chamada %1").arg(sessao));
    std::snprintf(bufferDaBiblioteca, sizeof bufferDaBiblioteca, "%06d|08000|ok|||", sessao);
    return bufferDaBiblioteca;
}

// The clock of every draw stands at midnight: the first number is "000001".
sat::GeradorSessao geradorDaMeiaNoite() {
    // A clock that never moves makes the drawn number predictable, so tests that use this
    // generator can write "000001" into their expected events.
    return sat::GeradorSessao([] { return QTime(0, 0); });
}

// Claims to be loaded, bound and to have every function, so CaminhoSat passes all its checks and
// reaches chamar. chamar then throws, which drives the path where an exception leaves the call.
class ExecutorQueFalha final : public sat::Executor {
public:
    bool carregar(const QString&, QString&) override { return true; }
    bool vinculada() const override { return true; }
    bool possui(int) const override { return true; }
    sat::RespostaSat chamar(const sat::Invocacao&) override { throw std::runtime_error("canal perdido"); }
};

// An executor whose every call ends as told.
class ExecutorQueResponde final : public sat::Executor {
public:
    // The stored answer is handed back unchanged by every call, whatever the invocation holds.
    explicit ExecutorQueResponde(sat::RespostaSat resposta) : resposta_(std::move(resposta)) {}
    bool carregar(const QString&, QString&) override { return true; }
    bool vinculada() const override { return true; }
    bool possui(int) const override { return true; }
    sat::RespostaSat chamar(const sat::Invocacao&) override { return resposta_; }

private:
    sat::RespostaSat resposta_;
};

} // namespace

class TestCaminhoSat : public QObject {
    Q_OBJECT
private slots:
    void init();

    void chamadaNaOrdemCerta();
    void numeroDeSessaoPrimeiro();
    void argumentos_data();
    void argumentos();
    void respostaCopiadaNaHora();
    void respostaNulaEAvisada();
    void funcaoAusenteNaoEChamada();
    void semBibliotecaNadaEChamado();
    void falhaDoExecutorDevolveOEstadoNormal();
    void chamadaQueNaoTerminou_data();
    void chamadaQueNaoTerminou();
    void invocacaoConfereOsArgumentos_data();
    void invocacaoConfereOsArgumentos();

private:
    InteracaoRoteirizada ui_;
    ObservadorRegistra observador_;
};

// Runs before each test function and each data row. eventos and the roteiro state are globals
// shared by all tests, so without this reset one test's calls and answers would leak into the next
// test's comparisons.
void TestCaminhoSat::init() {
    ui_ = InteracaoRoteirizada();
    eventos.clear();
    roteiro::limpar();
}

// Expects "antes", then the library entry with the session as the integer 1, then "depois" with
// the six-digit text "000001" and the copied answer. The library must run strictly between the two
// observer moments.
void TestCaminhoSat::chamadaNaOrdemCerta() {
    sat::FuncoesSAT funcoes;
    funcoes.ConsultarSAT = &consultaComBuffer;
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(funcoes), geradorDaMeiaNoite());
    caminho.definirObservador(&observador_);

    QVERIFY(caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    QCOMPARE(eventos, (QStringList{QStringLiteral("antes"), QStringLiteral("chamada 1"),
                                   QStringLiteral("depois 000001 000001|08000|ok|||")}));
    // A call that is answered shows nothing to the user.
    QVERIFY(ui_.exibidos.isEmpty());
}

// Uses the default generator. The number is empty until the first call. Each call draws a fresh
// six-digit number, and the library receives it as an integer, so leading zeros drop in toInt.
// Each number is also appended to sessoesusadas at index i, in call order.
void TestCaminhoSat::numeroDeSessaoPrimeiro() {
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(roteiro::funcoes()));
    QVERIFY(caminho.numsessao().isEmpty());
    QStringList numeros;
    for (int i = 0; i < 3; ++i) {
        QVERIFY(caminho.chamar(&sat::FuncoesSAT::ConsultarStatusOperacional, QStringLiteral("12345678")));
        QCOMPARE(caminho.numsessao().size(), 6);
        QCOMPARE(roteiro::chamadas().last().sessao, caminho.numsessao().toInt());
        QCOMPARE(caminho.sessoes().sessoesusadas()[static_cast<std::size_t>(i)], caminho.numsessao());
        numeros.append(caminho.numsessao());
    }
    // Three distinct numbers remain only if no draw repeated an earlier one.
    numeros.removeDuplicates();
    QCOMPARE(numeros.size(), 3);
}

// Each row lists exactly what the scripted library must receive. Integers stay integers in their
// own position, and texts arrive as QByteArray in the 8-bit code page. The last row expects "?" in
// place of a character the code page cannot hold.
void TestCaminhoSat::argumentos_data() {
    QTest::addColumn<QString>("funcao");
    QTest::addColumn<QVariantList>("recebidos");
    QTest::newRow("AtivarSAT: inteiros e textos acentuados em 8 bits")
        << "AtivarSAT"
        << QVariantList{1,
                        QByteArray("c\xf3"
                                   "digo"),
                        QByteArray("11222333000181"), 35};
    QTest::newRow("TrocarCodigoDeAtivacao: opção no meio dos textos")
        << "TrocarCodigoDeAtivacao"
        << QVariantList{QByteArray("atual123"), 2,
                        QByteArray("n\xe3"
                                   "o \x80"),
                        QByteArray("n\xe3"
                                   "o \x80")};
    QTest::newRow("ConsultarNumeroSessao: número consultado como inteiro")
        << "ConsultarNumeroSessao" << QVariantList{QByteArray("12345678"), 42};
    QTest::newRow("caractere fora do código de página vira ?")
        << "ConsultarStatusOperacional" << QVariantList{QByteArray("?-ok")};
}

void TestCaminhoSat::argumentos() {
    QFETCH(QString, funcao);
    QFETCH(QVariantList, recebidos);
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(roteiro::funcoes()));
    // The final comparison of retorno with numsessao plus the tail shows that "{sessao}" in the
    // scripted answer is replaced by the drawn number.
    roteiro::responder(QByteArray("{sessao}|00000|ok|||"));

    // Each branch passes the typed arguments for one data row. The row name picks the branch, and
    // the default branch covers the code-page row.
    bool respondida = false;
    if (funcao == QLatin1String("AtivarSAT"))
        respondida = caminho.chamar(&sat::FuncoesSAT::AtivarSAT, 1, QStringLiteral("código"),
                                    QStringLiteral("11222333000181"), 35);
    else if (funcao == QLatin1String("TrocarCodigoDeAtivacao"))
        respondida = caminho.chamar(&sat::FuncoesSAT::TrocarCodigoDeAtivacao, QStringLiteral("atual123"), 2,
                                    QStringLiteral("não €"), QStringLiteral("não €"));
    else if (funcao == QLatin1String("ConsultarNumeroSessao"))
        respondida = caminho.chamar(&sat::FuncoesSAT::ConsultarNumeroSessao, QStringLiteral("12345678"), 42);
    else
        respondida = caminho.chamar(&sat::FuncoesSAT::ConsultarStatusOperacional, QStringLiteral("✓-ok"));

    QVERIFY(respondida);
    QCOMPARE(roteiro::chamadas().size(), 1);
    const roteiro::Chamada& c = roteiro::chamadas().first();
    QCOMPARE(c.funcao, funcao);
    // The library receives the session as an integer equal to the drawn text read as a number.
    QCOMPARE(c.sessao, caminho.numsessao().toInt());
    QCOMPARE(c.argumentos, recebidos);
    QCOMPARE(caminho.retorno(), caminho.numsessao().toLatin1() + "|00000|ok|||");
}

// retorno must be copied when the call returns, not kept as the pointer the library handed back.
void TestCaminhoSat::respostaCopiadaNaHora() {
    sat::FuncoesSAT funcoes;
    funcoes.ConsultarSAT = &consultaComBuffer;
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(funcoes));
    QVERIFY(caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    const QByteArray primeira = caminho.numsessao().toLatin1() + "|08000|ok|||";
    QCOMPARE(caminho.retorno(), primeira);
    // The library writes over its buffer afterwards: the copy does not change.
    std::strcpy(bufferDaBiblioteca, "reutilizado");
    QCOMPARE(caminho.retorno(), primeira);
}

// The first call fills retorno with "anterior", so the test can see that a null answer empties it
// instead of leaving the old text.
void TestCaminhoSat::respostaNulaEAvisada() {
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(roteiro::funcoes()));
    caminho.definirObservador(&observador_);
    roteiro::responder(QByteArray("anterior"));
    QVERIFY(caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    eventos.clear();

    // The scripted library now returns a null pointer. The library is still called, which is why
    // the count is 2, but chamar reports false and tells the user by name which function gave no
    // answer.
    roteiro::responder(std::nullopt);
    QVERIFY(!caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    QCOMPARE(caminho.retorno(), QByteArray());
    QCOMPARE(roteiro::chamadas().size(), 2);
    // The waiting state ends as after any call, before the user is told.
    QCOMPARE(eventos,
             (QStringList{QStringLiteral("antes"), QStringLiteral("depois %1 ").arg(caminho.numsessao())}));
    QCOMPARE(ui_.mensagens(),
             QStringList{QStringLiteral("A biblioteca SAT não devolveu resposta à função ConsultarSAT.")});
}

// With the function pointer cleared, chamar refuses before anything else happens. It makes no
// library call, fires no observer moment and draws no session number; the only result is one
// message naming the missing function.
void TestCaminhoSat::funcaoAusenteNaoEChamada() {
    sat::FuncoesSAT funcoes = roteiro::funcoes();
    funcoes.BloquearSAT = nullptr;
    CaminhoSat caminho(ui_, std::make_unique<sat::ExecutorLocal>(funcoes));
    caminho.definirObservador(&observador_);
    QVERIFY(!caminho.chamar(&sat::FuncoesSAT::BloquearSAT, QStringLiteral("12345678")));
    QVERIFY(roteiro::chamadas().isEmpty());
    QVERIFY(eventos.isEmpty());             // no waiting state
    QVERIFY(caminho.numsessao().isEmpty()); // no session number drawn
    QCOMPARE(ui_.mensagens(),
             QStringList{QStringLiteral("A biblioteca SAT carregada não possui a função BloquearSAT.")});
}

// Built without an executor, the path has nothing bound. Every call is refused before drawing a
// number or notifying the observer.
void TestCaminhoSat::semBibliotecaNadaEChamado() {
    CaminhoSat caminho(ui_);
    caminho.definirObservador(&observador_);
    QVERIFY(!caminho.executor().vinculada());
    QVERIFY(!caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    QVERIFY(eventos.isEmpty());
    QVERIFY(caminho.numsessao().isEmpty());
    QCOMPARE(ui_.mensagens(),
             QStringList{QStringLiteral(
                 "Nenhuma biblioteca SAT está carregada: a função ConsultarSAT não pode ser chamada.")});
}

// The executor's exception leaves chamar unchanged, but "depois" still runs with the drawn number
// and an empty answer. The waiting state therefore ends even on a throw, and retorno stays empty.
void TestCaminhoSat::falhaDoExecutorDevolveOEstadoNormal() {
    CaminhoSat caminho(ui_, std::make_unique<ExecutorQueFalha>(), geradorDaMeiaNoite());
    caminho.definirObservador(&observador_);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, caminho.chamar(&sat::FuncoesSAT::ConsultarSAT));
    QCOMPARE(eventos, (QStringList{QStringLiteral("antes"), QStringLiteral("depois 000001 ")}));
    QCOMPARE(caminho.retorno(), QByteArray());
}

// Two ways a call can fail to finish give different messages. Interrompida warns that the SAT
// state is unknown and that the library will be reloaded. Indisponivel says the function was not
// called. Both end with the detail text carried in RespostaSat.
void TestCaminhoSat::chamadaQueNaoTerminou_data() {
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("interrompida")
        << int(sat::RespostaSat::Tipo::Interrompida)
        << "A biblioteca SAT parou durante a função ExtrairLogs (falha de segmentação).\n\n"
           "O estado do SAT é desconhecido: a operação pode ter sido feita ou não. Consulte "
           "o SAT (botão \"Consultar SAT\") antes de repeti-la. A biblioteca será carregada "
           "de novo no próximo comando.";
    QTest::newRow("indisponível") << int(sat::RespostaSat::Tipo::Indisponivel)
                                  << "A função ExtrairLogs não foi chamada: falha de segmentação.";
}

void TestCaminhoSat::chamadaQueNaoTerminou() {
    QFETCH(int, tipo);
    QFETCH(QString, mensagem);
    // The payload "ignorada" must never reach retorno. When the call did not finish, the path
    // keeps no answer and leaves no call marked as in progress.
    CaminhoSat caminho(
        ui_,
        std::make_unique<ExecutorQueResponde>(sat::RespostaSat{
            static_cast<sat::RespostaSat::Tipo>(tipo), "ignorada", QStringLiteral("falha de segmentação")}),
        geradorDaMeiaNoite());
    caminho.definirObservador(&observador_);
    QVERIFY(!caminho.chamar(&sat::FuncoesSAT::ExtrairLogs, QStringLiteral("12345678")));
    QCOMPARE(caminho.retorno(), QByteArray());
    QCOMPARE(caminho.chamadaEmCurso(), QString());
    QCOMPARE(eventos, (QStringList{QStringLiteral("antes"), QStringLiteral("depois 000001 ")}));
    QCOMPARE(ui_.mensagens(), QStringList{mensagem});
}

// These rows call sat::invocar directly, with a function index, session 7 and a list of arguments.
// They check how it answers a wrong count, a wrong type or a missing function before the library
// is reached.
void TestCaminhoSat::invocacaoConfereOsArgumentos_data() {
    QTest::addColumn<int>("indice");
    QTest::addColumn<int>("argumentosDados"); // how many of the ones below are passed
    QTest::addColumn<bool>("textoNoLugarDoInteiro");
    QTest::addColumn<int>("resultado");
    const int ativar = sat::indiceDaFuncao(&sat::FuncoesSAT::AtivarSAT);
    QTest::newRow("certa") << ativar << 4 << false << int(sat::ResultadoInvocacao::Respondida);
    QTest::newRow("um argumento a menos")
        << ativar << 3 << false << int(sat::ResultadoInvocacao::ArgumentosErrados);
    QTest::newRow("texto onde vai inteiro")
        << ativar << 4 << true << int(sat::ResultadoInvocacao::ArgumentosErrados);
    // The row names this index as outside the table, so no function can be looked up for it.
    QTest::newRow("fora da tabela") << 17 << 4 << false << int(sat::ResultadoInvocacao::SemFuncao);
    // SetDriver is cleared in the test body, so its valid index still yields SemFuncao.
    QTest::newRow("SetDriver ausente") << sat::indiceDaFuncao(&sat::FuncoesSAT::SetDriver) << 1 << false
                                       << int(sat::ResultadoInvocacao::SemFuncao);
}

void TestCaminhoSat::invocacaoConfereOsArgumentos() {
    QFETCH(int, indice);
    QFETCH(int, argumentosDados);
    QFETCH(bool, textoNoLugarDoInteiro);
    QFETCH(int, resultado);
    sat::FuncoesSAT funcoes = roteiro::funcoes();
    funcoes.SetDriver = nullptr;
    // The first argument is the integer 1, or the text "1" when the row asks for a type mismatch.
    // The resize cuts the list to the row's count, so the short row drops the trailing 35.
    std::vector<sat::ArgumentoSat> todos{textoNoLugarDoInteiro ? sat::ArgumentoSat(std::string("1")) : 1,
                                         std::string("12345678"), std::string("11222333000181"), 35};
    todos.resize(static_cast<std::size_t>(argumentosDados));
    // resposta starts non-null, so the test can see that invocar sets it to nullptr whenever the
    // call is not answered.
    const char* resposta = "intocada";
    QCOMPARE(int(sat::invocar(funcoes, {indice, 7, todos}, resposta)), resultado);
    // The library is reached only when every check passes. Every refusal leaves the call list
    // empty.
    QCOMPARE(roteiro::chamadas().size(), resultado == int(sat::ResultadoInvocacao::Respondida) ? 1 : 0);
    if (resultado != int(sat::ResultadoInvocacao::Respondida))
        QCOMPARE(resposta, nullptr);
    else
        QCOMPARE(roteiro::chamadas().first().argumentos,
                 (QVariantList{1, QByteArray("12345678"), QByteArray("11222333000181"), 35}));
}

// Generates main, which builds the application object Qt Test needs and runs every private slot of
// TestCaminhoSat.
QTEST_MAIN(TestCaminhoSat)
#include "tst_caminhosat.moc"
