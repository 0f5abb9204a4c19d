/*
 * Turns a data packet's row versions into current records, and writes the change log for a packet
 * that has one inserted version per record. currentRecordVersions first links each version to the
 * one it replaced, using the log's triples. It then links each modified version that is still
 * unlinked to the nearest earlier superseded version. Finally it walks each chain back from every
 * version that is neither superseded, deleted nor replaced.
 */
#include "settings/changelog.h"

#include <algorithm>
#include <QRegularExpression>
#include <QStringList>

namespace settings {

QList<int> parseChangeLog(const QString& text) {
    QList<int> numbers;
    static const QRegularExpression kBlanks(QStringLiteral("\\s+"));
    const QStringList parts = text.split(kBlanks, Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        bool ok = false;
        const int number = part.toInt(&ok);
        // One part that is not a number voids the whole log: "1 0 4 x" gives an empty list, not
        // the first three numbers.
        if (!ok)
            return {};
        numbers.append(number);
    }
    return numbers;
}

QList<QList<qsizetype>> currentRecordVersions(const QList<RowVersion>& versions, const QString& changeLog) {
    const qsizetype count = versions.size();
    QList<qsizetype> previous(count, -1);
    QList<bool> replaced(count, false);
    const QList<int> log = parseChangeLog(changeLog);
    // Triples are read from the start, and one or two numbers left at the end are ignored: seven
    // numbers give two triples. The third number, the kind, is never looked at.
    for (qsizetype i = 0; i + 2 < log.size(); i += 3) {
        // The log counts from 1, so a replaced-row of 0, as in "1 0 4", becomes -1 and the range
        // test skips that triple.
        const qsizetype row = log[i] - 1;
        const qsizetype old = log[i + 1] - 1;
        if (row < 0 || row >= count || old < 0 || old >= count || row == old || previous[row] >= 0 ||
            replaced[old])
            continue;
        previous[row] = old;
        replaced[old] = true;
    }
    // Only modified versions that no log entry linked reach this fallback. Each superseded version
    // is given to one successor at most, because `replaced` is set as it is taken.
    for (qsizetype v = 0; v < count; ++v) {
        if ((versions[v].state & kRowModified) == 0 || previous[v] >= 0)
            continue;
        for (qsizetype u = v - 1; u >= 0; --u) {
            if ((versions[u].state & kRowSuperseded) != 0 && !replaced[u]) {
                previous[v] = u;
                replaced[u] = true;
                break;
            }
        }
    }

    QList<QList<qsizetype>> records;
    for (qsizetype v = 0; v < count; ++v) {
        if ((versions[v].state & (kRowSuperseded | kRowDeleted)) != 0 || replaced[v])
            continue;
        // A chain cannot go round: a version replaces one at most and is replaced by one
        // at most, and the current one by none. The bound only keeps that plain.
        QList<qsizetype> chain{v};
        for (qsizetype p = previous[v]; p >= 0 && chain.size() <= count; p = previous[p])
            chain.prepend(p);
        records.append(chain);
    }
    // A record keeps the place of its first version.
    std::stable_sort(
        records.begin(), records.end(),
        [](const QList<qsizetype>& a, const QList<qsizetype>& b) { return a.front() < b.front(); });
    return records;
}

// Records of 0 or fewer leave the loop unrun and give an empty string.
QString insertedChangeLog(qsizetype records) {
    QStringList log;
    for (qsizetype r = 1; r <= records; ++r)
        log << QString::number(r) << QStringLiteral("0") << QString::number(kRowInserted);
    return log.join(u' ');
}

} // namespace settings
