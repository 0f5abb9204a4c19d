#pragma once

#include "settings/datapacket.h"

#include <QList>
#include <QString>

// A data packet keeps every version of a row: the inserted one, each edit (carrying the
// fields it changed), a deletion, each with RowState flags, and PARAMS CHANGE_LOG says
// which version replaced which, as triples "row replaced-row kind" numbered from 1.
// This is how those versions become the current records, and how the writer records
// its own, compacted, history.
namespace settings {

// RowState flags of a row version.
inline constexpr int kRowSuperseded = 1;
inline constexpr int kRowDeleted = 2;
inline constexpr int kRowInserted = 4;
inline constexpr int kRowModified = 8;

struct RowVersion {
    int state = 0;         // RowState; 0 when the row has none
    Attributes attributes; // the column values, RowState left out
};

// The numbers of a CHANGE_LOG; none when any part is not a whole number, since a log
// read in part is no guide to the versions.
QList<int> parseChangeLog(const QString& text);

// The versions that make up each current record (one neither superseded, deleted nor
// replaced), oldest first, in the order of each record's first version. Which version
// replaces which comes from the change log; without an entry, a modified version
// replaces the nearest earlier superseded one. Entries that point outside the versions,
// at themselves, at a version already replaced, or for a version that already has its
// earlier one are passed over.
QList<QList<qsizetype>> currentRecordVersions(const QList<RowVersion>& versions, const QString& changeLog);

// The change log of a packet written with one inserted version per record:
// "1 0 4 2 0 4 …", empty for none.
QString insertedChangeLog(qsizetype records);

} // namespace settings
