// Where a driver puts a result's rows as it reads them, so that they need not be held twice.
#pragma once

#include "db/LocalDateTime.h"
#include "db/Result.h"

#include <vector>

namespace db {

// Takes a row's values one at a time in their own types, sparing a variant for each: a row is
// startRow() and then one put for each column, in order. Each put stands for the value row()
// would have been given: putInt for a whole number (an int when it fits, else a qlonglong),
// putText for a text as UTF-8, putDateTime for a stored date-time (only to a sink that takes
// them), putValue for anything else.
class TypedRow {
public:
    virtual void startRow() = 0;
    virtual void putNull(size_t column) = 0;
    virtual void putInt(size_t column, qint64 value) = 0;
    virtual void putText(size_t column, const char* utf8, qsizetype bytes) = 0;
    virtual void putDateTime(size_t column, const LocalDateTime& value) = 0;
    virtual void putValue(size_t column, QVariant&& value) = 0;

protected:
    ~TypedRow() = default;
};

class RowSink {
public:
    virtual ~RowSink() = default;
    // The result's columns, once, before its first row; about `rowsHint` rows follow (0 when
    // not known). Not called for a statement without rows.
    virtual void begin(const std::vector<Column>& columns, size_t rowsHint) = 0;
    // One row: a value per column, converted as Result describes; they may be moved from.
    virtual void row(std::vector<QVariant>& values) = 0;
    // True when the sink places date-times in the zone itself: a driver may then pass a
    // DateTime column's values as LocalDateTime.
    virtual bool takesStoredDateTimes() const { return false; }
    // Where the rows may go value by value instead of through row(); asked after begin(),
    // null when only row() takes them. A driver may use either for any row.
    virtual TypedRow* typedRow() { return nullptr; }

    // Hands over a result already read, row by row, releasing each row as it goes.
    void take(Result&& result) {
        if (!result.hasRows())
            return;
        begin(result.columns, result.rows.size());
        for (auto& values : result.rows) {
            row(values);
            std::vector<QVariant>().swap(values);
        }
    }
};

// Keeps every row: a whole result.
class ResultCollector : public RowSink {
public:
    void begin(const std::vector<Column>& columns, size_t rowsHint) override {
        result.columns = columns;
        result.rows.reserve(rowsHint);
    }
    void row(std::vector<QVariant>& values) override { result.rows.push_back(std::move(values)); }

    Result result;
};

} // namespace db
