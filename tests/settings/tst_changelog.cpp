// How a packet's row versions become its current records. The logs here are the
// kinds a client dataset writes and the kinds a damaged or hand-edited file holds: an
// entry that cannot be right is passed over, and none makes a version count twice.
#include "settings/changelog.h"

#include <QTest>

using settings::RowVersion;
using Chains = QList<QList<qsizetype>>;

class TestChangeLog : public QObject {
    Q_OBJECT

private slots:
    void currentRecords_data();
    void currentRecords();
    void parse_data();
    void parse();
    void insertedLog();
};

void TestChangeLog::currentRecords_data() {
    QTest::addColumn<QList<int>>("states"); // each version's RowState
    QTest::addColumn<QString>("log");
    QTest::addColumn<Chains>("expected"); // per record, its versions oldest first

    // Inserted (4 | superseded 1), then edited twice (8 | 4 | 1, then 8 | 4).
    QTest::newRow("inserted, edited twice")
        << QList<int>{5, 13, 12} << QStringLiteral("1 0 4 2 1 8 3 2 8") << Chains{{0, 1, 2}};
    QTest::newRow("edited twice, no log") << QList<int>{5, 13, 12} << QString() << Chains{{0, 1, 2}};
    QTest::newRow("unchanged rows") << QList<int>{0, 0} << QString() << Chains{{0}, {1}};
    QTest::newRow("deleted row") << QList<int>{2, 4} << QStringLiteral("1 0 2 2 0 4") << Chains{{1}};
    QTest::newRow("edited, then deleted")
        << QList<int>{5, 13, 14, 4} << QStringLiteral("1 0 4 2 1 8 3 2 2") << Chains{{3}};
    // The third version edits the first; the record stays where it was inserted.
    QTest::newRow("an edited record keeps its place")
        << QList<int>{1, 0, 8} << QStringLiteral("3 1 8") << Chains{{0, 2}, {1}};
    // Without a log, an edit replaces the nearest earlier superseded version.
    QTest::newRow("two records edited, no log")
        << QList<int>{1, 1, 8, 8} << QString() << Chains{{0, 3}, {1, 2}};
    QTest::newRow("no versions") << QList<int>{} << QStringLiteral("1 0 4") << Chains{};

    // Entries that cannot be right are passed over; the flags then decide.
    QTest::newRow("entry beyond the versions")
        << QList<int>{5, 12} << QStringLiteral("2 9 8 9 1 8") << Chains{{0, 1}};
    QTest::newRow("a version replacing itself")
        << QList<int>{0, 0} << QStringLiteral("2 2 8") << Chains{{0}, {1}};
    QTest::newRow("one version replaced twice")
        << QList<int>{1, 8, 8} << QStringLiteral("2 1 8 3 1 8") << Chains{{0, 1}, {2}};
    QTest::newRow("one version replacing two")
        << QList<int>{0, 0, 8} << QStringLiteral("3 1 8 3 2 8") << Chains{{0, 2}, {1}};
    // Read in part, "3 1 8" would make the third version an edit of the first.
    QTest::newRow("log that is no numbers")
        << QList<int>{0, 0, 8} << QStringLiteral("3 1 8 x") << Chains{{0}, {1}, {2}};
    QTest::newRow("log cut short") << QList<int>{0, 0, 8} << QStringLiteral("3 1") << Chains{{0}, {1}, {2}};
    // The first two replace each other, so neither is current, and the third cannot
    // replace one already replaced.
    QTest::newRow("loop in the log") << QList<int>{0, 0, 0} << QStringLiteral("1 2 8 2 1 8 3 1 8")
                                     << Chains{{2}};
}

void TestChangeLog::currentRecords() {
    QFETCH(QList<int>, states);
    QFETCH(QString, log);
    QFETCH(Chains, expected);

    QList<RowVersion> versions;
    for (int state : states)
        versions.append(RowVersion{state, {}});
    QCOMPARE(settings::currentRecordVersions(versions, log), expected);
}

void TestChangeLog::parse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("numbers");

    QTest::newRow("triples") << QStringLiteral("1 0 4 2 1 8") << QList<int>{1, 0, 4, 2, 1, 8};
    QTest::newRow("any blanks") << QStringLiteral("  1\t0\r\n4 ") << QList<int>{1, 0, 4};
    QTest::newRow("empty") << QString() << QList<int>{};
    QTest::newRow("a word spoils it all") << QStringLiteral("1 0 4 dois 0 4") << QList<int>{};
    QTest::newRow("too large a number") << QStringLiteral("1 99999999999 4") << QList<int>{};
}

void TestChangeLog::parse() {
    QFETCH(QString, text);
    QFETCH(QList<int>, numbers);
    QCOMPARE(settings::parseChangeLog(text), numbers);
}

void TestChangeLog::insertedLog() {
    QCOMPARE(settings::insertedChangeLog(0), QString());
    QCOMPARE(settings::insertedChangeLog(1), QStringLiteral("1 0 4"));
    QCOMPARE(settings::insertedChangeLog(3), QStringLiteral("1 0 4 2 0 4 3 0 4"));
}

QTEST_GUILESS_MAIN(TestChangeLog)
#include "tst_changelog.moc"
