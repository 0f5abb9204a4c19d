// The fleet monitor's reading: the Prometheus text made of a status answer, parsed back
// and checked sample by sample (the emulated device's answer and answers shaped as real
// devices send them), the kinds of failure, a busy device waited out, the lock, the
// last good reading kept and the file written whole.

#include "operations/metricas.h"
#include "operations/operacoes.h"
#include "sat/resposta.h"

#include <ctime>
#include <deque>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The samples of a text, by series ("name{k="v",...}", labels in name order, values
// unescaped), with what the text format asks checked on the way: every family has its
// HELP and TYPE before its sample, names and labels are well formed, no series twice.
using Amostras = QMap<QString, double>;

// Splits the text on line feeds, skipping blank lines, and reads it in order. HELP and TYPE lines
// only record the family name, the third space-separated field of "# HELP name ...". Any other
// line must be a sample of a family already announced. On the first bad line it warns and returns
// an empty map, so the caller's comparison then lists every expected series as missing.
Amostras lerTexto(const QByteArray& texto) {
    static const QRegularExpression nomeValido(QStringLiteral("^[a-zA-Z_:][a-zA-Z0-9_:]*$"));
    // A name, an optional brace group taken whole up to the last closing brace, one space and a
    // value with no blanks. A sample with a trailing timestamp, such as "x 1 123", does not match,
    // because the value group cannot hold a space.
    static const QRegularExpression amostra(
        QStringLiteral("^([a-zA-Z_:][a-zA-Z0-9_:]*)(?:\\{(.*)\\})? (\\S+)$"));
    // Matches one label at the start of what is left, with backslash escapes allowed inside the
    // quotes and an optional comma after it. On a="x\"y",b="z" it takes a="x\"y", and leaves
    // b="z".
    static const QRegularExpression rotulo(
        QStringLiteral("^([a-zA-Z_][a-zA-Z0-9_]*)=\"((?:[^\"\\\\]|\\\\.)*)\",?"));
    Amostras amostras;
    QSet<QString> ajudas, tipos;
    if (!texto.endsWith('\n'))
        qWarning("the text does not end with a line feed");
    for (const QString& linha : QString::fromUtf8(texto).split(u'\n', Qt::SkipEmptyParts)) {
        if (linha.startsWith(QStringLiteral("# HELP "))) {
            // For "# HELP sat_x text", field 2 is "sat_x". The help text itself is not checked.
            ajudas.insert(linha.section(u' ', 2, 2));
            continue;
        }
        if (linha.startsWith(QStringLiteral("# TYPE "))) {
            // Field 3 onward must be exactly "gauge". Any other type only warns, and the family is
            // still recorded.
            if (linha.section(u' ', 3) != u"gauge")
                qWarning("not a gauge: %s", qPrintable(linha));
            tipos.insert(linha.section(u' ', 2, 2));
            continue;
        }
        const QRegularExpressionMatch m = amostra.match(linha);
        if (!m.hasMatch()) {
            qWarning("not a sample: %s", qPrintable(linha));
            return {};
        }
        const QString nome = m.captured(1);
        // Both sets are filled as lines are read, so a HELP or TYPE that comes after its sample
        // counts as missing.
        if (!ajudas.contains(nome) || !tipos.contains(nome)) {
            qWarning("no HELP or TYPE before %s", qPrintable(nome));
            return {};
        }
        QStringList rotulos;
        QString resto = m.captured(2);
        while (!resto.isEmpty()) {
            const QRegularExpressionMatch r = rotulo.match(resto);
            if (!r.hasMatch()) {
                qWarning("bad labels: %s", qPrintable(m.captured(2)));
                return {};
            }
            QString valor;
            const QString escapado = r.captured(2);
            for (qsizetype i = 0; i < escapado.size(); ++i) {
                if (escapado[i] == u'\\' && i + 1 < escapado.size()) {
                    ++i;
                    valor += escapado[i] == u'n' ? QChar(u'\n') : escapado[i];
                } else {
                    valor += escapado[i];
                }
            }
            // The label is rebuilt with its unescaped value, so expected keys are written with the
            // raw characters, as in the serial with quotes and a line feed.
            rotulos.append(r.captured(1) + QStringLiteral("=\"") + valor + u'"');
            resto = resto.mid(r.capturedLength());
        }
        // Sorting the "k=\"v\"" strings makes the key independent of the order in which labels
        // appear in the text.
        rotulos.sort();
        const QString serie = rotulos.isEmpty() ? nome : nome + u'{' + rotulos.join(u',') + u'}';
        bool numero = false;
        const double valor = m.captured(3).toDouble(&numero);
        // A value that does not parse as a number, or a series already seen in the same text,
        // rejects the whole text.
        if (!numero || amostras.contains(serie) || !nomeValido.match(nome).hasMatch()) {
            qWarning("bad or repeated sample: %s", qPrintable(linha));
            return {};
        }
        amostras.insert(serie, valor);
    }
    return amostras;
}

// Builds the failure message for a map comparison. It lists expected series that are absent,
// series whose values differ (printed with three decimals), and then series that were not
// expected.
QString diferencas(const Amostras& obtidas, const Amostras& esperadas) {
    QStringList d;
    for (auto i = esperadas.cbegin(); i != esperadas.cend(); ++i) {
        if (!obtidas.contains(i.key()))
            d << QStringLiteral("missing %1").arg(i.key());
        else if (obtidas.value(i.key()) != i.value())
            d << QStringLiteral("%1 is %2, not %3")
                     .arg(i.key())
                     .arg(obtidas.value(i.key()), 0, 'f', 3)
                     .arg(i.value(), 0, 'f', 3);
    }
    for (auto i = obtidas.cbegin(); i != obtidas.cend(); ++i)
        if (!esperadas.contains(i.key()))
            d << QStringLiteral("unexpected %1 %2").arg(i.key()).arg(i.value());
    return d.join(u'\n');
}

// promtool's own lint of the text, where Prometheus is installed.
void verificarComPromtool(const QByteArray& texto) {
    // Without promtool on the PATH the extra lint is skipped and the test relies on lerTexto
    // alone.
    const QString promtool = QStandardPaths::findExecutable(QStringLiteral("promtool"));
    if (promtool.isEmpty())
        return;
    QProcess p;
    // `promtool check metrics` reads the text from standard input. Closing the write channel gives
    // it end of input; without that it would wait until the 30 s limit.
    p.start(promtool, {QStringLiteral("check"), QStringLiteral("metrics")});
    p.write(texto);
    p.closeWriteChannel();
    QVERIFY(p.waitForFinished(30000));
    // Any output from promtool is put into the failure message, so its complaint shows next to the
    // exit code.
    QVERIFY2(p.exitCode() == 0,
             qPrintable(QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())));
}

// The status fields as a device sends them (positions 5 to 27 of the answer).
QByteArrayList statusTipico() {
    // Index 0 is position 5, so position p is at index p - 5. For example, the device clock
    // "20261211100500" is position 17 (index 12), the certificate dates are positions 25 and 26,
    // and the state "0" is position 27.
    return {"900004019",
            "DHCP",
            "192.168.015.020",
            "02:53:41:54:00:13",
            "255.255.255.000",
            "192.168.015.001",
            "192.168.015.001",
            "",
            "CONECTADO",
            "ALTO",
            "4 GB",
            "11 KB",
            "20261211100500",
            "01.05.00",
            "00.08",
            "35261211222333000181599000040190000010123456",
            QByteArray(44, '0'),
            QByteArray(44, '0'),
            "20261211094512",
            "20261210182000",
            "20261210",
            "20311210",
            "0"};
}

QByteArrayList resposta(const QByteArrayList& status) {
    // Five leading fields (session, code 10000, message and two empty ones) put the first status
    // field at position 5 of the split answer.
    return QByteArrayList{"000123", "10000", "Resposta com Sucesso.", "", ""} + status;
}

// In the workstation's zone of these tests (UTC-3, São Paulo's, without summer time).
const QDateTime instanteDaResposta = QDateTime(QDate(2026, 12, 11), QTime(10, 0, 0));

// A time of the workstation's zone, in seconds since 1970.
double local(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    // Reads the process's local zone each time it is called. The expectations built with it
    // therefore only hold once initTestCase has set TZ, which is before any _data function runs.
    return static_cast<double>(
        QDateTime(QDate(ano, mes, dia), QTime(hora, minuto, segundo)).toSecsSinceEpoch());
}

// What statusTipico() gives.
Amostras amostrasTipicas() {
    // Worked values: memory "4 GB" is 4·1024³ = 4294967296 and "11 KB" is 11·1024 = 11264. The
    // clock "10:05:00" is taken as 10:05:00.5, which minus the reading instant 10:00:00 gives
    // 300.5. The reading and last-success times are the end, 10:00:01. The IP loses its leading
    // zeros, and battery ALTO maps to 3.
    return {
        {"sat_reading_success", 1},
        {"sat_reading_timestamp_seconds", local(2026, 12, 11, 10, 0, 1)},
        {"sat_last_success_timestamp_seconds", local(2026, 12, 11, 10, 0, 1)},
        {"sat_reading_duration_seconds", 1.25},
        {"sat_reading_busy_answers", 0},
        {"sat_device_info{layout_version=\"00.08\",serial=\"900004019\",software_version=\"01.05.00\"}", 1},
        {"sat_network_info{ip=\"192.168.15.20\",lan_type=\"DHCP\",mac=\"02:53:41:54:00:13\"}", 1},
        {"sat_certificate_issued_timestamp_seconds", local(2026, 12, 10)},
        {"sat_certificate_expiry_timestamp_seconds", local(2031, 12, 10)},
        {"sat_sefaz_last_communication_timestamp_seconds", local(2026, 12, 10, 18, 20)},
        {"sat_last_cfe_timestamp_seconds", local(2026, 12, 11, 9, 45, 12)},
        {"sat_memory_total_bytes", 4294967296.0},
        {"sat_memory_used_bytes", 11264},
        {"sat_clock_offset_seconds", 300.5}, // the middle of the device's second
        {"sat_operation_state", 0},
        {"sat_blocked{state=\"DESBLOQUEADO\"}", 0},
        {"sat_lan_connected{status=\"CONECTADO\"}", 1},
        {"sat_battery_level{level=\"ALTO\"}", 3},
    };
}

// A library stand-in: it answers from a queue and records, in one list with the waits,
// which entry point was called.
class ExecutorRoteirizado final : public sat::Executor {
public:
    // Reports any library path as loaded without touching it, so no real library is needed.
    bool carregar(const QString&, QString&) override { return true; }
    // The flag is set per row, so a row can stand for a workstation where no library could be
    // linked.
    bool vinculada() const override { return vinculada_; }
    bool possui(int) const override { return true; }
    // Logs the entry point's name before answering, so even a call that finds the queue empty is
    // counted. A call beyond the script gets a text answer with code 99999, which no test expects.
    sat::RespostaSat chamar(const sat::Invocacao& chamada) override {
        eventos_->append(QString::fromLatin1(sat::nomeDaFuncao(chamada.indice)));
        if (respostas_.empty())
            return {sat::RespostaSat::Tipo::Texto, "000000|99999|fila vazia||", {}};
        sat::RespostaSat r = respostas_.front();
        respostas_.pop_front();
        return r;
    }

    // Shorthand for a plain-text answer with no extra detail.
    static sat::RespostaSat texto(const QByteArray& t) { return {sat::RespostaSat::Tipo::Texto, t, {}}; }

    bool vinculada_ = true;
    std::deque<sat::RespostaSat> respostas_;
    // Must be set before the first call, since chamar appends to it unconditionally.
    QStringList* eventos_ = nullptr;
};

// Keeps every message CaminhoSat is given, in place of showing it, so tests can run without
// output.
class AvisosGuardados final : public Avisos {
public:
    void mensagem(const QString& texto) override { mensagens.append(texto); }
    QStringList mensagens;
};

} // namespace

// Lets the failure rows carry QList<sat::RespostaSat> as a QTest data column.
Q_DECLARE_METATYPE(sat::RespostaSat)

class TestMetricas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void textoDoStatus_data();
    void textoDoStatus();
    void statusDoSatemu();
    void falhas_data();
    void falhas();
    void ocupadoDuasVezes();
    void ocupadoNoSatemu();
    void trava();
    void ultimaLeituraBoa_data();
    void ultimaLeituraBoa();
    void gravarInteiro();

private:
    // A road on satemu (linked into a fresh folder that also keeps its state), activated.
    void abrirSatemu(QTemporaryDir& pasta, CaminhoSat& caminho) {
        // Every step checks with QVERIFY, which leaves only this helper on failure. Callers
        // therefore test QTest::currentTestFailed() right after calling it.
        QVERIFY(pasta.isValid());
        // Set before the library loads, so that the emulator keeps its state, log and fault file
        // in this test's folder. The later tests read satemu-state.txt and write
        // satemu-faults.conf there.
        qputenv("SATEMU_HOME", pasta.path().toLocal8Bit());
        QString erro;
        QVERIFY2(caminho.executor().carregar(QStringLiteral(SATEMU_BIBLIOTECA), erro), qPrintable(erro));
        // The activation code goes in twice, with a CNPJ and the line for SP; ler later uses the
        // same codigo_.
        operations::Ativacao ativacao{0, codigo_, codigo_, QStringLiteral("11222333000181"),
                                      operations::linhaDaUF(QStringLiteral("SP"))};
        QVERIFY(operations::ativar(caminho, ativacao));
        // Field 1 of the activation's answer must be the code that operations::ativado names.
        QCOMPARE(sat::campo(sat::campos(caminho.retorno()), 1), QByteArray(operations::ativado));
    }

    const QString codigo_ = QStringLiteral("c0d1g0-d0-S4T");
};

void TestMetricas::initTestCase() {
    // Device dates are read in the workstation's zone: a fixed one where the TZ variable
    // sets it, so that the times above are those of a Brazilian workstation.
#ifndef Q_OS_WIN
    qputenv("TZ", "<-03>3");
    tzset();
    // 2031-12-10 00:00 at UTC-3, worked out apart (date -d): the zone took.
    QCOMPARE(local(2031, 12, 10), 1954638000.0);
#endif
}

void TestMetricas::textoDoStatus_data() {
    QTest::addColumn<QByteArrayList>("status");
    QTest::addColumn<Amostras>("esperadas");

    // Builds one row from the typical answer. It keeps the first `quantos` fields, overwrites
    // fields by position (key - 5 as index, so {27,"1"} sets index 22), and then removes and adds
    // series in the typical expectations. Every position given must lie below 5 + quantos.
    const auto linha = [](const char* nome, const QMap<int, QByteArray>& campos, const QStringList& sem,
                          const Amostras& com, int quantos = 23) {
        QByteArrayList status = statusTipico().mid(0, quantos);
        for (auto c = campos.cbegin(); c != campos.cend(); ++c)
            status[c.key() - 5] = c.value();
        Amostras esperadas = amostrasTipicas();
        for (const QString& s : sem)
            esperadas.remove(s);
        for (auto c = com.cbegin(); c != com.cend(); ++c)
            esperadas.insert(c.key(), c.value());
        QTest::newRow(nome) << status << esperadas;
    };
    // Both long keys are reused by the rows that remove or replace these series.
    const QString rede =
        QStringLiteral("sat_network_info{ip=\"192.168.15.20\",lan_type=\"DHCP\",mac=\"02:53:41:54:00:13\"}");
    const QString dispositivo = QStringLiteral(
        "sat_device_info{layout_version=\"00.08\",serial=\"900004019\",software_version=\"01.05.00\"}");

    linha("endereços com três dígitos por octeto", {}, {}, {});
    // Blanks after serial, IP, memory and dates are expected to be trimmed, so the samples stay
    // exactly the typical ones.
    linha("brancos em volta dos valores",
          {{5, "900004019  "},
           {7, "192.168.015.020 "},
           {15, "4 GB "},
           {17, "20261211100500 "},
           {26, "20311210 "}},
          {}, {});
    // Emptying type, IP and MAC drops sat_network_info. With the serial also empty,
    // sat_device_info is still expected, with serial="" beside the two versions. The empty status,
    // battery, memory, clock, SEFAZ and issue-date fields each drop their series; the expiry date
    // (26) is kept.
    linha("campos vazios não dão amostra",
          {{5, ""},
           {6, ""},
           {7, ""},
           {8, ""},
           {13, ""},
           {14, ""},
           {15, ""},
           {16, ""},
           {17, ""},
           {24, ""},
           {25, ""}},
          {rede, dispositivo, "sat_lan_connected{status=\"CONECTADO\"}", "sat_battery_level{level=\"ALTO\"}",
           "sat_memory_total_bytes", "sat_memory_used_bytes", "sat_clock_offset_seconds",
           "sat_sefaz_last_communication_timestamp_seconds", "sat_certificate_issued_timestamp_seconds"},
          {{"sat_device_info{layout_version=\"00.08\",serial=\"\",software_version=\"01.05.00\"}", 1}});
    // All-zero dates (last CF-e, last SEFAZ contact, issue date) are expected to give no sample
    // rather than a 1970 or invalid time. The zeroed key at position 20 changes nothing.
    linha("datas zeradas antes da primeira venda",
          {{20, QByteArray(44, '0')}, {23, QByteArray(14, '0')}, {24, QByteArray(14, '0')}, {25, "00000000"}},
          {"sat_last_cfe_timestamp_seconds", "sat_sefaz_last_communication_timestamp_seconds",
           "sat_certificate_issued_timestamp_seconds"},
          {});
    // Month 13 in the expiry, a seven-digit clock and a letter in the SEFAZ time each lose only
    // their own series.
    linha("datas impossíveis ou curtas", {{26, "20311310"}, {17, "2026121"}, {24, "2026121018200X"}},
          {"sat_certificate_expiry_timestamp_seconds", "sat_clock_offset_seconds",
           "sat_sefaz_last_communication_timestamp_seconds"},
          {});
    // The device clock shows 09:58:30, taken as 09:58:30.5; that minus 10:00:00 gives -89.5.
    linha("relógio do SAT atrasado", {{17, "20261211095830"}}, {}, {{"sat_clock_offset_seconds", -89.5}});
    // State 1 gives sat_operation_state 1, and the sat_blocked series takes the state's name with
    // value 1 in place of the DESBLOQUEADO one at 0.
    linha("bloqueio SEFAZ", {{27, "1"}}, {"sat_blocked{state=\"DESBLOQUEADO\"}"},
          {{"sat_operation_state", 1}, {"sat_blocked{state=\"BLOQUEIO SEFAZ\"}", 1}});
    linha("bloqueio para desativação", {{27, "4"}}, {"sat_blocked{state=\"DESBLOQUEADO\"}"},
          {{"sat_operation_state", 4}, {"sat_blocked{state=\"BLOQUEIO PARA DESATIVACAO\"}", 1}});
    // A state with no name is still reported, labelled with its digits.
    linha("estado sem nome", {{27, "7"}}, {"sat_blocked{state=\"DESBLOQUEADO\"}"},
          {{"sat_operation_state", 7}, {"sat_blocked{state=\"7\"}", 1}});
    // A non-numeric state gives neither the state nor the blocked series.
    linha("estado que não é número", {{27, "X"}},
          {"sat_blocked{state=\"DESBLOQUEADO\"}", "sat_operation_state"}, {});
    // The label keeps the device's word, accents included, and the value follows it: NÃO CONECTADO
    // gives 0 and BAIXO gives 1.
    linha("rede desconectada, bateria baixa", {{13, "NÃO CONECTADO"}, {14, "BAIXO"}},
          {"sat_lan_connected{status=\"CONECTADO\"}", "sat_battery_level{level=\"ALTO\"}"},
          {{"sat_lan_connected{status=\"NÃO CONECTADO\"}", 0}, {"sat_battery_level{level=\"BAIXO\"}", 1}});
    // Unknown words give no series at all, rather than a guessed value.
    linha("palavras que não se conhecem", {{13, "PPPOE?"}, {14, "97%"}},
          {"sat_lan_connected{status=\"CONECTADO\"}", "sat_battery_level{level=\"ALTO\"}"}, {});
    // A decimal comma is read: 3.5·1024³ = 3758096384. "0 KB" of used memory is a valid zero and
    // still gives a sample.
    linha("memória de outros dispositivos", {{15, "3,5 GB"}, {16, "0 KB"}}, {},
          {{"sat_memory_total_bytes", 3758096384.0}, {"sat_memory_used_bytes", 0}});
    // A zero total, here also with no unit, gives no sample.
    linha("memória total zero", {{15, "0"}}, {"sat_memory_total_bytes"}, {});
    // Sizes too large to hold give no sample, in bytes or in GB.
    linha("tamanho que nenhuma memória tem",
          {{15, "99999999999999999999 GB"}, {16, "99999999999999999999999"}},
          {"sat_memory_total_bytes", "sat_memory_used_bytes"}, {});
    // The serial holds a quote, a backslash and a line feed. It must come out escaped in the text
    // and compare equal once lerTexto unescapes it.
    linha("série com aspas, barra e quebra de linha", {{5, "9\"0\\1\n2"}}, {dispositivo},
          {{"sat_device_info{layout_version=\"00.08\",serial=\"9\"0\\1\n2\",software_version=\"01.05.00\"}",
            1}});
    // Only 11 fields (positions 5–15) are kept, so everything after the memory total is gone. The
    // device info is then expected with empty versions.
    linha("resposta que para em MT_TOTAL", {},
          {"sat_memory_used_bytes", "sat_clock_offset_seconds", "sat_last_cfe_timestamp_seconds",
           "sat_sefaz_last_communication_timestamp_seconds", "sat_certificate_issued_timestamp_seconds",
           "sat_certificate_expiry_timestamp_seconds", "sat_operation_state",
           "sat_blocked{state=\"DESBLOQUEADO\"}", dispositivo},
          {{"sat_device_info{layout_version=\"\",serial=\"900004019\",software_version=\"\"}", 1}}, 11);
}

void TestMetricas::textoDoStatus() {
    QFETCH(QByteArrayList, status);
    QFETCH(Amostras, esperadas);
    metricas::Leitura leitura;
    // Through the answer's own split, as the reading gets it.
    leitura.status = sat::campos(resposta(status).join('|'));
    leitura.instante = instanteDaResposta;
    leitura.fim = instanteDaResposta.addSecs(1);
    leitura.duracao = 1.25;
    // A previous good time of 1700000000 is passed, but a successful reading reports its own end
    // time as the last success.
    const QByteArray texto = metricas::texto(leitura, 1700000000);
    const Amostras obtidas = lerTexto(texto);
    QVERIFY2(obtidas == esperadas,
             qPrintable(diferencas(obtidas, esperadas) + u'\n' + QString::fromUtf8(texto)));
    verificarComPromtool(texto);
}

void TestMetricas::statusDoSatemu() {
    QTemporaryDir pasta;
    AvisosGuardados avisos;
    CaminhoSat caminho(avisos);
    abrirSatemu(pasta, caminho);
    // Leaves when the helper failed, since its QVERIFY returned only from the helper.
    if (QTest::currentTestFailed())
        return;
    // Default repetition settings; the emulator is not made busy here.
    const metricas::Leitura leitura = metricas::ler(caminho, codigo_, metricas::Repeticao{});
    QCOMPARE(leitura.falha, metricas::Falha::Nenhuma);
    // No earlier good reading is given; the success of this one still yields a last-success time.
    const QByteArray texto = metricas::texto(leitura, std::nullopt);
    const Amostras a = lerTexto(texto);
    verificarComPromtool(texto);

    // The certificate's expiry is the one the device keeps in its state.
    QFile estado(QDir(pasta.path()).filePath(QStringLiteral("satemu-state.txt")));
    QVERIFY(estado.open(QIODevice::ReadOnly));
    // The emulator's state file keeps the expiry as a line cert_vencimento=YYYYMMDD.
    const QRegularExpressionMatch vencimento =
        QRegularExpression(QStringLiteral("\ncert_vencimento=(\\d{4})(\\d{2})(\\d{2})\n"))
            .match(QString::fromUtf8(estado.readAll()));
    QVERIFY(vencimento.hasMatch());
    const QDate dia(vencimento.captured(1).toInt(), vencimento.captured(2).toInt(),
                    vencimento.captured(3).toInt());
    // The emulator's certificate runs five years from the day of activation, which is today.
    QCOMPARE(dia, QDate::currentDate().addYears(5));
    QCOMPARE(a.value("sat_certificate_expiry_timestamp_seconds"),
             double(QDateTime(dia, QTime(0, 0)).toSecsSinceEpoch()));
    QCOMPARE(a.value("sat_certificate_issued_timestamp_seconds"),
             double(QDateTime(QDate::currentDate(), QTime(0, 0)).toSecsSinceEpoch()));

    const double agora = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    QCOMPARE(a.value("sat_reading_success", -1), 1.0);
    // Clock-based checks allow a few seconds for the activation and the reading to run.
    QVERIFY(qAbs(a.value("sat_last_success_timestamp_seconds") - agora) <= 5);
    QVERIFY(a.contains(
        "sat_device_info{layout_version=\"00.08\",serial=\"900004019\",software_version=\"01.05.00\"}"));
    QVERIFY(a.contains("sat_network_info{ip=\"192.168.0.119\",lan_type=\"DHCP\",mac=\"02:53:41:54:F8:B3\"}"));
    // The emulator reports 4 GB, so 4·1024³ bytes.
    QCOMPARE(a.value("sat_memory_total_bytes"), 4.0 * 1024 * 1024 * 1024);
    QVERIFY(a.value("sat_memory_used_bytes", -1) > 0);
    // The device's clock is the workstation's: within the second of its answer.
    QVERIFY2(qAbs(a.value("sat_clock_offset_seconds", 99)) <= 1, qPrintable(QString::fromUtf8(texto)));
    // Activation was the last contact with SEFAZ; no CF-e yet.
    QVERIFY(qAbs(a.value("sat_sefaz_last_communication_timestamp_seconds") - agora) <= 60);
    QVERIFY(!a.contains("sat_last_cfe_timestamp_seconds"));
    QCOMPARE(a.value("sat_blocked{state=\"DESBLOQUEADO\"}", -1), 0.0);
    QCOMPARE(a.value("sat_lan_connected{status=\"CONECTADO\"}"), 1.0);
    QCOMPARE(a.value("sat_battery_level{level=\"ALTO\"}"), 3.0);
    QCOMPARE(a.value("sat_reading_busy_answers", -1), 0.0);
    // The 18 typical series less sat_last_cfe_timestamp_seconds, since no CF-e was sent.
    QCOMPARE(a.size(), 17); // the typical answer less DH_CFe
}

void TestMetricas::falhas_data() {
    using R = ExecutorRoteirizado;
    using T = sat::RespostaSat::Tipo;
    // Columns: whether the library is linked, the scripted answers, what the timeout check
    // returns, the expected failure label and code, and how many library calls are expected.
    QTest::addColumn<bool>("vinculada");
    QTest::addColumn<QList<sat::RespostaSat>>("respostas");
    QTest::addColumn<bool>("esgotado");
    QTest::addColumn<QString>("rotulo");
    QTest::addColumn<QString>("codigo");
    QTest::addColumn<int>("chamadas");

    const sat::RespostaSat consultaBoa = R::texto("000001|08000|SAT em operação.||");
    // With no library, the reading fails before any call.
    QTest::newRow("sem biblioteca") << false << QList<sat::RespostaSat>{} << false << "no_library"
                                    << "" << 0;
    // A null answer to the consult stops the reading after one call.
    QTest::newRow("resposta nula") << true << QList<sat::RespostaSat>{{T::Nula, {}, {}}} << false
                                   << "no_answer"
                                   << "" << 1;
    // The consult succeeds and the status call is cut off, giving two calls.
    QTest::newRow("a biblioteca parou")
        << true << QList<sat::RespostaSat>{consultaBoa, {T::Interrompida, {}, "segv"}} << false << "crashed"
        << "" << 2;
    // The same kind of cut-off answer counts as a timeout only when the timeout check says the
    // time ran out.
    QTest::newRow("tempo esgotado") << true << QList<sat::RespostaSat>{{T::Interrompida, {}, "abandonada"}}
                                    << true << "timeout"
                                    << "" << 1;
    QTest::newRow("auxiliar indisponível")
        << true << QList<sat::RespostaSat>{{T::Indisponivel, {}, "não iniciou"}} << false << "no_answer"
        << "" << 1;
    // A refusal carries the device's code, which then appears as a label of the success sample.
    QTest::newRow("código recusado")
        << true
        << QList<sat::RespostaSat>{consultaBoa, R::texto("000002|10001|Código de ativação inválido.||")}
        << false << "refused"
        << "10001" << 2;
    QTest::newRow("não ativado") << true
                                 << QList<sat::RespostaSat>{consultaBoa,
                                                            R::texto("000002|10002|SAT ainda não ativado.||")}
                                 << false << "refused"
                                 << "10002" << 2;
    // An empty answer, or one with no '|', is malformed on the first call and ends the reading.
    QTest::newRow("resposta vazia") << true << QList<sat::RespostaSat>{R::texto("")} << false << "malformed"
                                    << "" << 1;
    QTest::newRow("resposta sem separador")
        << true << QList<sat::RespostaSat>{R::texto("000001 08000 SAT em operação.")} << false << "malformed"
        << "" << 1;
    const sat::RespostaSat ocupado = R::texto("000003|10098|SAT em processamento. Tente novamente.||");
    // With three attempts, the consult and three busy status calls make four calls with two waits;
    // the third busy answer ends it.
    QTest::newRow("ocupado em todas as tentativas")
        << true << QList<sat::RespostaSat>{consultaBoa, ocupado, ocupado, ocupado} << false << "busy"
        << "10098" << 4;
    // One budget for the whole reading: a busy consult spends of the status's attempts.
    QTest::newRow("ocupado no consult e no status")
        << true
        << QList<sat::RespostaSat>{R::texto("000001|08098|SAT em processamento. Tente novamente.||"),
                                   consultaBoa, ocupado, ocupado, ocupado}
        << false << "busy"
        << "10098" << 4;
}

void TestMetricas::falhas() {
    QFETCH(bool, vinculada);
    QFETCH(QList<sat::RespostaSat>, respostas);
    QFETCH(bool, esgotado);
    QFETCH(QString, rotulo);
    QFETCH(QString, codigo);
    QFETCH(int, chamadas);

    QStringList eventos;
    auto executor = std::make_unique<ExecutorRoteirizado>();
    executor->vinculada_ = vinculada;
    executor->respostas_.assign(respostas.begin(), respostas.end());
    executor->eventos_ = &eventos;
    AvisosGuardados avisos;
    CaminhoSat caminho(avisos, std::move(executor));
    // Three attempts and a 5 s interval. The hook stands in for the wait, so nothing sleeps and
    // each wait is logged among the calls.
    metricas::Repeticao repeticao{3, 5000ms,
                                  [&eventos](std::chrono::milliseconds) { eventos.append("espera"); }};
    const metricas::Leitura leitura =
        metricas::ler(caminho, codigo_, repeticao, [esgotado] { return esgotado; });

    QCOMPARE(metricas::rotulo(leitura.falha), rotulo);
    QCOMPARE(QString::fromLatin1(leitura.codigo), codigo);
    // Every logged event that is not a wait is one library call.
    QCOMPARE(eventos.size() - eventos.count("espera"), chamadas);
    // A busy device is asked three times in all, the status twice again after waits.
    QCOMPARE(eventos.count("espera"), rotulo == u"busy" ? 2 : 0);

    // The file says so, keeps the last good reading and has nothing of the device.
    const QDateTime fim = QDateTime::fromSecsSinceEpoch(1796994001);
    metricas::Leitura comFim = leitura;
    comFim.fim = fim;
    comFim.duracao = 0.5;
    // A failed reading is written with the earlier good time 1796990000 passed in, which must
    // appear as the last success.
    const QByteArray texto = metricas::texto(comFim, 1796990000);
    // The code label appears only when the device gave a code. Sorted, it comes before failure.
    const QString sucesso =
        codigo.isEmpty()
            ? QStringLiteral("sat_reading_success{failure=\"%1\"}").arg(rotulo)
            : QStringLiteral("sat_reading_success{code=\"%1\",failure=\"%2\"}").arg(codigo, rotulo);
    // Exactly five series: none of the device's own series survive a failure.
    const Amostras esperadas{{sucesso, 0},
                             {"sat_reading_timestamp_seconds", 1796994001},
                             {"sat_last_success_timestamp_seconds", 1796990000},
                             {"sat_reading_duration_seconds", 0.5},
                             {"sat_reading_busy_answers", rotulo == u"busy" ? 3 : 0}};
    const Amostras obtidas = lerTexto(texto);
    QVERIFY2(obtidas == esperadas, qPrintable(diferencas(obtidas, esperadas)));
    verificarComPromtool(texto);
    // Never a good reading before: no time of one, rather than a made-up one.
    QVERIFY(!lerTexto(metricas::texto(comFim, std::nullopt)).contains("sat_last_success_timestamp_seconds"));
}

void TestMetricas::ocupadoDuasVezes() {
    using R = ExecutorRoteirizado;
    QStringList eventos;
    auto executor = std::make_unique<ExecutorRoteirizado>();
    const QByteArray ocupado = "000002|10098|SAT em processamento. Tente novamente.||";
    executor->respostas_ = {R::texto("000001|08000|SAT em operação.||"), R::texto(ocupado), R::texto(ocupado),
                            R::texto(resposta(statusTipico()).join('|'))};
    executor->eventos_ = &eventos;
    AvisosGuardados avisos;
    CaminhoSat caminho(avisos, std::move(executor));
    // Six attempts. The hook records each requested wait in milliseconds, showing that each wait
    // lasts exactly the interval.
    metricas::Repeticao repeticao{6, 10000ms, [&eventos](std::chrono::milliseconds quanto) {
                                      eventos.append(QStringLiteral("espera %1 ms").arg(quanto.count()));
                                  }};
    const metricas::Leitura leitura = metricas::ler(caminho, codigo_, repeticao);
    QCOMPARE(leitura.falha, metricas::Falha::Nenhuma);
    QCOMPARE(leitura.ocupado, 2);
    // The consult is asked once, and only the status call is repeated, each time after a wait.
    QCOMPARE(eventos,
             QStringList({"ConsultarSAT", "ConsultarStatusOperacional", "espera 10000 ms",
                          "ConsultarStatusOperacional", "espera 10000 ms", "ConsultarStatusOperacional"}));
    const Amostras a = lerTexto(metricas::texto(leitura, std::nullopt));
    QCOMPARE(a.value("sat_reading_success", -1), 1.0);
    QCOMPARE(a.value("sat_reading_busy_answers"), 2.0);
    // The status finally answered is the one read: the typical expiry, 2031-12-10 local midnight.
    QCOMPARE(a.value("sat_certificate_expiry_timestamp_seconds"), local(2031, 12, 10));
}

void TestMetricas::ocupadoNoSatemu() {
    QTemporaryDir pasta;
    AvisosGuardados avisos;
    CaminhoSat caminho(avisos);
    abrirSatemu(pasta, caminho);
    if (QTest::currentTestFailed())
        return;
    QFile falhas(QDir(pasta.path()).filePath(QStringLiteral("satemu-faults.conf")));
    QVERIFY(falhas.open(QIODevice::WriteOnly));
    // The emulator is expected to answer the status with 10098 for its first two calls and
    // normally after that.
    falhas.write("code.ConsultarStatusOperacional=10098\ncode_count=2\n");
    falhas.close();
    // Real waits, short: the device sees the calls spaced by them.
    QElapsedTimer relogio;
    relogio.start();
    // An empty hook means real waits of 300 ms.
    const metricas::Leitura leitura = metricas::ler(caminho, codigo_, metricas::Repeticao{6, 300ms, {}});
    QCOMPARE(leitura.falha, metricas::Falha::Nenhuma);
    QCOMPARE(leitura.ocupado, 2);
    // Two waits of 300 ms make at least 600 ms.
    QVERIFY(relogio.elapsed() >= 600);
    // Field 5 of the stored status is the emulator's serial.
    QCOMPARE(sat::campo(leitura.status, 5), QByteArray("900004019"));

    // The device's log: three status calls, the first two busy, each 300 ms or more
    // after the one before.
    QFile estado(QDir(pasta.path()).filePath(QStringLiteral("satemu-state.txt")));
    QVERIFY(estado.open(QIODevice::ReadOnly));
    // The log lines carry hh:mm:ss.mmm, the entry point and the code it answered.
    static const QRegularExpression chamada(
        QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d{3})\\|SAT\\|info\\|Sessao \\d+ "
                       "ConsultarStatusOperacional: (\\d+)"));
    QList<int> instantes;
    QStringList codigos;
    for (auto m = chamada.globalMatch(QString::fromUtf8(estado.readAll())); m.hasNext();) {
        const QRegularExpressionMatch c = m.next();
        // Milliseconds since midnight, for example 10:00:01.250 gives 36001250.
        instantes.append(((c.captured(1).toInt() * 60 + c.captured(2).toInt()) * 60 + c.captured(3).toInt()) *
                             1000 +
                         c.captured(4).toInt());
        codigos.append(c.captured(5));
    }
    QCOMPARE(codigos, QStringList({"10098", "10098", "10000"}));
    // Adding a day before the modulo keeps a call just after midnight ordered. For 86399900 then
    // 100, (100 - 86399900 + 86400000) % 86400000 = 200.
    for (qsizetype i = 1; i < instantes.size(); ++i)
        QVERIFY2((instantes[i] - instantes[i - 1] + 86400000) % 86400000 >= 300,
                 qPrintable(QStringLiteral("%1 ms apart").arg(instantes[i] - instantes[i - 1])));
}

void TestMetricas::trava() {
    // A folder with blanks, accents and characters outside Windows-1252.
    QTemporaryDir base;
    // Blanks, accents and Japanese characters in the path check that the lock path is not narrowed
    // to a code page.
    const QString pasta = QDir(base.path()).filePath(QStringLiteral("Conceição e 日本"));
    QVERIFY(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("métricas.lock"));

    // Held through a pointer so the lock can be let go mid-test by destroying it.
    auto primeira = std::make_unique<metricas::Trava>(arquivo);
    QVERIFY(primeira->obter());
    QVERIFY(QFile::exists(arquivo));
    // The second gives up at once, and says who holds the lock.
    metricas::Trava segunda(arquivo);
    QElapsedTimer relogio;
    relogio.start();
    // A lock already held is refused without waiting; the elapsed time must stay under a second.
    QVERIFY(!segunda.obter());
    QVERIFY(relogio.elapsed() < 1000);
    // The refusal names the holding process; here it is this test's own process.
    QVERIFY2(segunda.motivo().startsWith(QStringLiteral("outra leitura está em andamento (processo %1")
                                             .arg(QCoreApplication::applicationPid())),
             qPrintable(segunda.motivo()));

#ifdef Q_OS_WIN
    // Windows keeps a held lock file from being written or removed by anyone else.
    QVERIFY(!QFile(arquivo).open(QIODevice::ReadWrite));
    // Removing the held file fails too.
    QVERIFY(!QFile::remove(arquivo));
#else
    // A reading that has held the lock for an hour (waiting out a busy device, say)
    // still holds it while it runs.
    QFile lock(arquivo);
    QVERIFY(lock.open(QIODevice::ReadWrite));
    // Backdating the lock file's modification time by an hour must not make it look abandoned
    // while its holder still runs.
    QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    lock.close();
    metricas::Trava terceira(arquivo);
    QVERIFY(!terceira.obter());
#endif

    // Once it ends, the next reading takes it.
    primeira.reset();
    metricas::Trava quarta(arquivo);
    QVERIFY(quarta.obter());

    // A lock that cannot be made is said so.
    metricas::Trava impossivel(QDir(pasta).filePath(QStringLiteral("não existe/x.lock")));
    QVERIFY(!impossivel.obter());
    QVERIFY2(impossivel.motivo().startsWith(QStringLiteral("não foi possível criar a trava")),
             qPrintable(impossivel.motivo()));
}

void TestMetricas::ultimaLeituraBoa_data() {
    QTest::addColumn<QByteArray>("texto");
    // Rows whose time is 0 expect no time at all.
    QTest::addColumn<qint64>("esperado"); // 0: none
    // A successful reading's file gives its own end time as the last good reading.
    QTest::newRow("um arquivo escrito antes")
        << metricas::texto(
               {metricas::Falha::Nenhuma, {}, {}, {}, QDateTime::fromSecsSinceEpoch(1796994001), 0, 1},
               std::nullopt)
        << qint64(1796994001);
    // A failed reading's file gives back the earlier good time it kept, not its own end.
    QTest::newRow("uma falha que guardou a anterior")
        << metricas::texto(
               {metricas::Falha::Ocupado, "10098", {}, {}, QDateTime::fromSecsSinceEpoch(1796994901), 6, 60},
               1796994001)
        << qint64(1796994001);
    // The value may be written in scientific notation.
    QTest::newRow("em notação científica")
        << QByteArray("sat_last_success_timestamp_seconds 1.796994001e+09\n") << qint64(1796994001);
    // A time far past any possible reading is refused, as is an infinite one.
    QTest::newRow("hora que nenhuma leitura teve")
        << QByteArray("sat_last_success_timestamp_seconds 1.796994001e+29\n") << qint64(0);
    QTest::newRow("infinita") << QByteArray("sat_last_success_timestamp_seconds +Inf\n") << qint64(0);
    // A file that never had a good reading has no last-success line.
    QTest::newRow("nunca houve leitura boa")
        << QByteArray("sat_reading_success{failure=\"busy\"} 0\n") << qint64(0);
    // An unparseable value followed by bytes that are not valid UTF-8 gives no time.
    QTest::newRow("arquivo estragado")
        << QByteArray("sat_last_success_timestamp_seconds lixo\n\xff\xfe") << qint64(0);
    QTest::newRow("vazio") << QByteArray() << qint64(0);
}

void TestMetricas::ultimaLeituraBoa() {
    QFETCH(QByteArray, texto);
    QFETCH(qint64, esperado);
    // value_or(0) turns "no time" into the 0 of the expectation column.
    QCOMPARE(metricas::ultimaLeituraBoa(texto).value_or(0), esperado);
}

void TestMetricas::gravarInteiro() {
    QTemporaryDir base;
    const QString pasta = QDir(base.path()).filePath(QStringLiteral("textfile ção 日本"));
    QVERIFY(QDir().mkpath(pasta));
    const QString arquivo = QDir(pasta).filePath(QStringLiteral("sat.prom"));
    // The second write must replace the first whole.
    QVERIFY(metricas::gravar(arquivo, "primeiro\n"));
    QVERIFY(metricas::gravar(arquivo, "segundo\n"));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("segundo\n"));
    // Nothing but the file is left in the collector's folder.
    QCOMPARE(QDir(pasta).entryList(QDir::Files | QDir::Hidden), QStringList{"sat.prom"});
    QString motivo;
    // Writing into a folder that does not exist fails and fills the reason.
    QVERIFY(!metricas::gravar(QDir(pasta).filePath(QStringLiteral("não existe/sat.prom")), "x", &motivo));
    QVERIFY(!motivo.isEmpty());
}

QTEST_GUILESS_MAIN(TestMetricas)
#include "tst_metricas.moc"
