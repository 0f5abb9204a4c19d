// The one escape both hand-written documents use. Each must come out byte for byte as
// its original program writes it, so every kind of character that either escapes is checked in
// both ways.
#include "settings/xmlescape.h"

#include <QTest>

using settings::XmlEscape;

// Each value is escaped once for each destination, and each character test checks both the length
// of the first character and whether the whole text is valid.
class TestXmlEscape : public QObject {
    Q_OBJECT

private slots:
    void escapes_data();
    void escapes();
    void characters_data();
    void characters();
};

// Attribute escaping also covers quotes, backslash and control characters, and it writes
// three-digit padded decimal references (&#013;); character data escapes only markup and line
// breaks, with unpadded references (&#13;).
void TestXmlEscape::escapes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("attribute"); // as a data packet attribute
    QTest::addColumn<QString>("text");      // as character data of the network document

    QTest::newRow("plain") << QStringLiteral("ETHE 192.168.0.1") << QStringLiteral("ETHE 192.168.0.1")
                           << QStringLiteral("ETHE 192.168.0.1");
    QTest::newRow("markup") << QStringLiteral("a&b<c>d") << QStringLiteral("a&amp;b&lt;c&gt;d")
                            << QStringLiteral("a&amp;b&lt;c&gt;d");
    // An existing entity is not recognised, so its ampersand is escaped again, and escaping twice
    // does not give the same result as escaping once.
    QTest::newRow("an entity stays text")
        << QStringLiteral("&amp;") << QStringLiteral("&amp;amp;") << QStringLiteral("&amp;amp;");
    QTest::newRow("quotes") << QStringLiteral("\"chave'") << QStringLiteral("&quot;chave&apos;")
                            << QStringLiteral("\"chave'");
    QTest::newRow("backslash") << QStringLiteral("C:\\SAT") << QStringLiteral("C:&#092;SAT")
                               << QStringLiteral("C:\\SAT");
    QTest::newRow("line breaks") << QStringLiteral("a\r\nb\nc") << QStringLiteral("a&#013;&#010;b&#010;c")
                                 << QStringLiteral("a&#13;&#10;b&#10;c");
    QTest::newRow("tab") << QStringLiteral("a\tb") << QStringLiteral("a&#009;b") << QStringLiteral("a\tb");
    // Never in a stored value (the store and isXmlText keep them out), but escaped in an
    // attribute all the same.
    QTest::newRow("other control characters")
        << QStringLiteral("\x01\x1F") << QStringLiteral("&#001;&#031;") << QStringLiteral("\x01\x1F");
    // Characters outside ASCII, including a surrogate pair, are written as they are in both modes,
    // never as numeric references.
    QTest::newRow("beyond the code page")
        << QStringLiteral("Conceição € Ā中😀") << QStringLiteral("Conceição € Ā中😀")
        << QStringLiteral("Conceição € Ā中😀");
    // An empty value appends nothing, leaving only the prefix.
    QTest::newRow("empty") << QString() << QString() << QString();
}

void TestXmlEscape::escapes() {
    QFETCH(QString, value);
    QFETCH(QString, attribute);
    QFETCH(QString, text);

    // Appended after what is there, never in place of it.
    QString out = QStringLiteral("x=");
    settings::appendXmlEscaped(out, value, XmlEscape::PacketAttribute);
    QCOMPARE(out, QStringLiteral("x=") + attribute);
    // A new prefix for the second mode, so the first call's output cannot count toward the second
    // comparison.
    out = QStringLiteral("<e>");
    settings::appendXmlEscaped(out, value, XmlEscape::CharacterData);
    QCOMPARE(out, QStringLiteral("<e>") + text);
}

void TestXmlEscape::characters_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("firstLength"); // xmlCharLength(text, 0)
    QTest::addColumn<bool>("xml");              // isXmlText(text)

    // Builds strings one UTF-16 unit at a time, so that lone or reversed surrogates and
    // non-characters can be placed in them.
    const auto units = [](std::initializer_list<char16_t> list) {
        QString s;
        for (char16_t c : list)
            s += QChar(c);
        return s;
    };
    // firstLength is 1 for an allowed basic-plane unit, 2 for a well-formed pair and 0 for
    // anything not allowed at position 0.
    QTest::newRow("letter") << QStringLiteral("a") << qsizetype(1) << true;
    QTest::newRow("tab, line feed, return") << QStringLiteral("\t\n\r") << qsizetype(1) << true;
    QTest::newRow("control character") << units({0x1}) << qsizetype(0) << false;
    QTest::newRow("unit separator, last before the blank") << units({0x1F}) << qsizetype(0) << false;
    // Only position 0 is measured, so "a" then U+0008 gives 1, while isXmlText still rejects the
    // whole text.
    QTest::newRow("control character after text") << units({u'a', 0x8}) << qsizetype(1) << false;
    QTest::newRow("last of the basic plane before the surrogates") << units({0xD7FF}) << qsizetype(1) << true;
    QTest::newRow("replacement character") << units({0xFFFD}) << qsizetype(1) << true;
    QTest::newRow("non-character FFFE") << units({0xFFFE}) << qsizetype(0) << false;
    QTest::newRow("non-character FFFF") << units({0xFFFF}) << qsizetype(0) << false;
    QTest::newRow("surrogate pair") << QStringLiteral("😀") << qsizetype(2) << true;
    QTest::newRow("high surrogate alone") << units({0xD83D}) << qsizetype(0) << false;
    // A high surrogate counts only when a low surrogate follows it; before a letter its length is
    // 0.
    QTest::newRow("high surrogate before a letter") << units({0xD83D, u'a'}) << qsizetype(0) << false;
    QTest::newRow("low surrogate alone") << units({0xDE00, u'a'}) << qsizetype(0) << false;
    QTest::newRow("pair reversed") << units({0xDE00, 0xD83D}) << qsizetype(0) << false;
    // The letter measures 1, but the high surrogate left at the end makes the whole text invalid.
    QTest::newRow("pair cut at the end") << units({u'a', 0xD83D}) << qsizetype(1) << false;
}

void TestXmlEscape::characters() {
    QFETCH(QString, text);
    QFETCH(qsizetype, firstLength);
    QFETCH(bool, xml);

    QCOMPARE(settings::xmlCharLength(text, 0), firstLength);
    QCOMPARE(settings::isXmlText(text), xml);
}

QTEST_GUILESS_MAIN(TestXmlEscape)
#include "tst_xmlescape.moc"
