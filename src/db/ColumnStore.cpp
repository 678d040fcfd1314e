// Column-wise row storage for data sets.
#include "db/ColumnStore.h"

#include "db/ValueCompare.h"

#include <limits>

namespace db {

// A QDateTime that LocalDateTime cannot represent is held as a Variant. Every other value is
// classified by its type id alone.
ColumnStore::Kind ColumnStore::kindOf(const QVariant& v) {
    // A date-time in UTC or at an offset keeps that as a variant.
    LocalDateTime local;
    if (v.typeId() == QMetaType::QDateTime &&
        !LocalDateTime::fromDateTime(*static_cast<const QDateTime*>(v.constData()), local))
        return Kind::Variant;
    return kindOfType(v.typeId());
}

ColumnStore::Kind ColumnStore::kindOfType(int typeId) {
    switch (typeId) {
    // Int and LongLong share the 64-bit Int kind. get narrows values back to int where they fit.
    case QMetaType::Int:
    case QMetaType::LongLong:
        return Kind::Int;
    case QMetaType::Bool:
        return Kind::Bool;
    case QMetaType::Double:
        return Kind::Double;
    case QMetaType::QDate:
        return Kind::Date;
    case QMetaType::QDateTime:
        return Kind::DateTime;
    case QMetaType::QString:
        return Kind::Text;
    default:
        return Kind::Variant;
    }
}

bool ColumnStore::fits(Kind kind, const QVariant& v) {
    // A Variant column takes anything, and a null value fits every kind.
    return kind == Kind::Variant || isNullValue(v) || kindOf(v) == kind;
}

void ColumnStore::clear() {
    columns_.clear();
    rows_ = 0;
}

// Each column's kind comes from its type id, with storage sized for all rows. Non-variant columns
// get one null flag per row, all clear, so rows read as zero or empty until written. Variant
// columns keep no flags, and a null there is an invalid QVariant.
void ColumnStore::reset(const std::vector<int>& types, size_t rows) {
    clear();
    rows_ = rows;
    columns_.resize(types.size());
    for (size_t c = 0; c < types.size(); ++c) {
        Column& col = columns_[c];
        col.kind = kindOfType(types[c]);
        switch (col.kind) {
        case Kind::Int:
        case Kind::Bool:
        case Kind::Date:
        case Kind::DateTime:
            // Int, Bool, Date and DateTime all use the integer store: 0/1, Julian day, or
            // LocalDateTime's packed form.
            col.ints.resize(rows_);
            break;
        case Kind::Double:
            col.doubles.resize(rows_);
            break;
        case Kind::Text:
            col.texts.resize(rows_);
            break;
        case Kind::Variant:
            col.variants.resize(rows_);
            break;
        }
        if (col.kind != Kind::Variant)
            col.nulls.assign(rows_, false);
    }
}

void ColumnStore::reserve(size_t rows) {
    for (Column& c : columns_) {
        // Only the store a column's kind uses gets capacity. The others reserve nothing.
        c.ints.reserve(usesInts(c.kind) ? rows : 0);
        c.doubles.reserve(c.kind == Kind::Double ? rows : 0);
        c.texts.reserve(c.kind == Kind::Text ? rows : 0);
        c.variants.reserve(c.kind == Kind::Variant ? rows : 0);
        c.nulls.reserve(c.kind != Kind::Variant ? rows : 0);
    }
}

void ColumnStore::pushRow() {
    // Adds a row whose null flags are clear, ready to be filled by put. appendRow adds an all-null
    // row instead.
    addRow(false);
}

void ColumnStore::shrinkToFit() {
    for (Column& c : columns_) {
        c.ints.shrinkToFit();
        c.doubles.shrink_to_fit();
        c.texts.shrinkToFit();
        c.variants.shrink_to_fit();
        c.nulls.shrink_to_fit();
    }
}

// type is v's type id as given by the caller, and UnknownType marks a null. put writes the value
// but leaves the null flag untouched, so it relies on rows from reset or pushRow, where the flag
// starts clear.
void ColumnStore::put(size_t row, size_t column, QVariant&& v, int type) {
    Column& col = columns_[column];
    if (col.kind == Kind::Variant) {
        col.variants[row] = std::move(v);
        return;
    }
    if (type == QMetaType::UnknownType) {
        col.nulls[row] = true;
        return;
    }
    const void* data = v.constData();
    switch (col.kind) {
    case Kind::Int:
        if (type == QMetaType::Int) {
            col.ints.set(row, *static_cast<const int*>(data));
            return;
        }
        if (type == QMetaType::LongLong) {
            col.ints.set(row, *static_cast<const qlonglong*>(data));
            return;
        }
        break;
    case Kind::Bool:
        if (type == QMetaType::Bool) {
            col.ints.set(row, *static_cast<const bool*>(data) ? 1 : 0);
            return;
        }
        break;
    case Kind::Date:
        if (type == QMetaType::QDate) {
            // Dates are stored as Julian day numbers, which get turns back into QDate.
            col.ints.set(row, static_cast<const QDate*>(data)->toJulianDay());
            return;
        }
        break;
    case Kind::Double:
        if (type == QMetaType::Double) {
            col.doubles[row] = *static_cast<const double*>(data);
            return;
        }
        break;
    case Kind::DateTime:
        if (type == QMetaType::QDateTime) {
            LocalDateTime local;
            if (LocalDateTime::fromDateTime(*static_cast<const QDateTime*>(data), local)) {
                col.ints.set(row, local.packed());
                return;
            }
        }
        break;
    case Kind::Text:
        if (type == QMetaType::QString) {
            col.texts.set(row, *static_cast<const QString*>(data));
            return;
        }
        break;
    case Kind::Variant:
        break;
    }
    // A value the column's kind cannot hold: the column keeps variants from now on.
    toVariants(column);
    columns_[column].variants[row] = std::move(v);
}

// Writes the null flag and the value together. A null leaves 0 or an empty string in the value
// slot. set has already checked through fits that the value matches the kind.
void ColumnStore::store(Column& c, size_t row, const QVariant& v) {
    if (c.kind == Kind::Variant) {
        c.variants[row] = v;
        return;
    }
    const bool null = isNullValue(v);
    c.nulls[row] = null;
    switch (c.kind) {
    case Kind::Int:
    case Kind::Bool:
        c.ints.set(row, null ? 0 : v.toLongLong());
        break;
    case Kind::Date:
        c.ints.set(row, null ? 0 : v.toDate().toJulianDay());
        break;
    case Kind::Double:
        c.doubles[row] = null ? 0.0 : v.toDouble();
        break;
    case Kind::DateTime: {
        LocalDateTime local;
        c.ints.set(row, !null && LocalDateTime::fromDateTime(v.toDateTime(), local) ? local.packed()
                                                                                    : 0);
        break;
    }
    case Kind::Text:
        // Reading the QString directly is sound only because fits let through nothing but a
        // QString or a null here.
        c.texts.set(row, null ? QString() : *static_cast<const QString*>(v.constData()));
        break;
    case Kind::Variant:
        break;
    }
}

// A fast path that builds no QVariant. It returns false for any non-Int column, so the caller must
// store the value another way.
bool ColumnStore::putInt(size_t row, size_t column, qint64 v) {
    Column& col = columns_[column];
    if (col.kind != Kind::Int)
        return false;
    col.ints.set(row, v);
    return true;
}

bool ColumnStore::putText(size_t row, size_t column, const char* utf8, qsizetype bytes) {
    Column& col = columns_[column];
    if (col.kind != Kind::Text)
        return false;
    // The text is taken from raw UTF-8 bytes and bypasses QVariant.
    col.texts.setUtf8(row, utf8, bytes);
    return true;
}

void ColumnStore::putNull(size_t row, size_t column) {
    Column& col = columns_[column];
    if (col.kind == Kind::Variant)
        col.variants[row] = QVariant();
    else
        col.nulls[row] = true;
}

void ColumnStore::putDateTime(size_t row, size_t column, const LocalDateTime& v) {
    Column& col = columns_[column];
    if (col.kind == Kind::DateTime)
        col.ints.set(row, v.packed());
    else
        put(row, column, v.value(), QMetaType::QDateTime);
}

QVariant ColumnStore::get(size_t row, size_t column) const {
    const Column& c = columns_[column];
    if (c.kind == Kind::Variant)
        return c.variants[row];
    // A set null flag reads back as an invalid QVariant, whatever the value slot holds.
    if (c.nulls[row])
        return {};
    switch (c.kind) {
    case Kind::Int: {
        const qint64 n = c.ints.at(row);
        // 5 comes back as an int, while a value outside the int range, such as 2 to the 40th,
        // stays a qint64.
        if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
            return QVariant(static_cast<int>(n));
        return QVariant(n);
    }
    case Kind::Bool:
        return QVariant(c.ints.at(row) != 0);
    case Kind::Date:
        return QVariant(QDate::fromJulianDay(c.ints.at(row)));
    case Kind::Double:
        return QVariant(c.doubles[row]);
    case Kind::DateTime:
        return LocalDateTime::fromPacked(c.ints.at(row)).value();
    case Kind::Text:
        return QVariant(c.texts.at(row));
    case Kind::Variant:
        break;
    }
    return {};
}

// Reads an integer without a QVariant. A Bool reads as 0 or 1, and null or any other kind gives
// false.
bool ColumnStore::integerAt(size_t row, size_t column, qint64& out) const {
    const Column& c = columns_[column];
    if ((c.kind != Kind::Int && c.kind != Kind::Bool) || c.nulls[row])
        return false;
    out = c.kind == Kind::Bool ? qint64(c.ints.at(row) != 0) : c.ints.at(row);
    return true;
}

// One-way: the column is rebuilt from get's values, and its typed storage and null flags are
// dropped.
void ColumnStore::toVariants(size_t column) {
    std::vector<QVariant> values(rows_);
    for (size_t r = 0; r < rows_; ++r)
        values[r] = get(r, column);
    Column& c = columns_[column];
    c = Column();
    c.kind = Kind::Variant;
    c.variants = std::move(values);
}

void ColumnStore::set(size_t row, size_t column, const QVariant& v) {
    Column& c = columns_[column];
    // For example, an Int column that holds only nulls and receives a QString becomes a Text
    // column. An Int column that already holds 3 becomes variants instead.
    if (!fits(c.kind, v)) {
        // An all-null column takes the kind of its first value; a mixed one becomes variants.
        bool allNull = true;
        for (bool n : c.nulls) {
            if (!n) {
                allNull = false;
                break;
            }
        }
        if (allNull && kindOf(v) != Kind::Variant) {
            Column fresh;
            fresh.kind = kindOf(v);
            // All flags start set, and store then clears the flag of the row being written.
            fresh.nulls.assign(rows_, true);
            if (fresh.kind == Kind::Double)
                fresh.doubles.resize(rows_);
            else if (fresh.kind == Kind::Text)
                fresh.texts.resize(rows_);
            else
                fresh.ints.resize(rows_);
            c = std::move(fresh);
        } else {
            toVariants(column);
        }
    }
    store(columns_[column], row, v);
}

std::vector<QVariant> ColumnStore::row(size_t row) const {
    std::vector<QVariant> out;
    out.reserve(columns_.size());
    for (size_t c = 0; c < columns_.size(); ++c)
        out.push_back(get(row, c));
    return out;
}

void ColumnStore::setRow(size_t row, const std::vector<QVariant>& values) {
    // Stops at the shorter of the column count and values. Extra values are ignored, and columns
    // past the end of values keep their contents.
    for (size_t c = 0; c < columns_.size() && c < values.size(); ++c)
        set(row, c, values[c]);
}

void ColumnStore::appendRow() {
    addRow(true);
}

// Each column gets a placeholder of 0, 0.0, an empty string or an invalid variant. The null flag
// is set as given.
void ColumnStore::addRow(bool null) {
    ++rows_;
    for (Column& c : columns_) {
        switch (c.kind) {
        case Kind::Int:
        case Kind::Bool:
        case Kind::Date:
        case Kind::DateTime:
            c.ints.push(0);
            break;
        case Kind::Double:
            c.doubles.push_back(0.0);
            break;
        case Kind::Text:
            c.texts.push();
            break;
        case Kind::Variant:
            c.variants.emplace_back();
            break;
        }
        if (c.kind != Kind::Variant)
            c.nulls.push_back(null);
    }
}

// Removes the row from each column's store and its flags, so every later row moves down by one.
void ColumnStore::eraseRow(size_t row) {
    for (Column& c : columns_) {
        const auto at = static_cast<std::ptrdiff_t>(row);
        switch (c.kind) {
        case Kind::Int:
        case Kind::Bool:
        case Kind::Date:
        case Kind::DateTime:
            c.ints.erase(row);
            break;
        case Kind::Double:
            c.doubles.erase(c.doubles.begin() + at);
            break;
        case Kind::Text:
            c.texts.erase(row);
            break;
        case Kind::Variant:
            c.variants.erase(c.variants.begin() + at);
            break;
        }
        if (c.kind != Kind::Variant)
            c.nulls.erase(c.nulls.begin() + at);
    }
    --rows_;
}

} // namespace db
