// Value comparison and key hashing for sort, filter, lookup and write-back.
#include "db/ValueCompare.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace db {

// Bool is not listed, so a bool is not a number here; integerKey and compareValues test for it
// themselves.
bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

// Every number except Double and Float, so Char and the unsigned types count as integers.
static bool isInteger(const QVariant& v) {
    return isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float;
}

// Whole numbers of any type fold to one key, so int 5, qint64 5 and 5.0 find the same row, and
// true finds the row of 1; 5.5, NaN and infinities fall back to text keys.
bool KeyIndex::integerKey(const QVariant& v, qint64& out) {
    if (isInteger(v) || v.typeId() == QMetaType::Bool) {
        out = v.toLongLong();
        return true;
    }
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) {
        const double d = v.toDouble();
        // 9e18 stays below the largest qint64 (about 9.22e18), so the cast cannot overflow;
        // comparing with floor rules out fractions.
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e18) {
            out = static_cast<qint64>(d);
            return true;
        }
    }
    return false;
}

// Dates and datetimes take fixed ISO forms so that equal values give one key; everything else uses
// QVariant's own text.
static QString textKey(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(Qt::ISODateWithMs);
    default:
        return v.toString();
    }
}

bool sameValue(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    if (an || bn)
        return an == bn;
    // Two texts compare exactly, case included, unlike in compareValues.
    if (a.typeId() == b.typeId() && a.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    if (isNumber(a) && isNumber(b)) {
        // Two integers compare as qint64, which keeps values beyond a double's precision apart; an
        // integer against a double compares as double, so 5 equals 5.0.
        if (isInteger(a) && isInteger(b))
            return a.toLongLong() == b.toLongLong();
        return a.toDouble() == b.toDouble();
    }
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    if (a.typeId() == QMetaType::QDate && b.typeId() == QMetaType::QDate)
        return a.toDate() == b.toDate();
    // A bool equals another bool, or a number of the same truth (true equals 2), but never a text
    // such as "true", whose type differs and is not a number.
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool() && (isNumber(a) || isNumber(b) || a.typeId() == b.typeId());
    return a == b;
}

// Uses only <, so any type with that operator can be ordered.
template <typename T> static int order(const T& x, const T& y) {
    return x < y ? -1 : (y < x ? 1 : 0);
}

int compareValues(const QVariant& a, const QVariant& b) {
    const bool an = isNullValue(a), bn = isNullValue(b);
    // Null sorts before everything else and equals only null.
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    if ((isNumber(a) || a.typeId() == QMetaType::Bool) &&
        (isNumber(b) || b.typeId() == QMetaType::Bool)) {
        // Bools take part as 0 and 1; only a Double on either side moves the comparison to
        // doubles.
        if (!(a.typeId() == QMetaType::Double || b.typeId() == QMetaType::Double))
            return order(a.toLongLong(), b.toLongLong());
        return order(a.toDouble(), b.toDouble());
    }
    const auto isTime = [](const QVariant& v) {
        return v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime;
    };
    // A date counts as the start of its day, so it orders equal to a datetime at that midnight and
    // before any later time that day.
    if (isTime(a) && isTime(b)) {
        const QDateTime x =
            a.typeId() == QMetaType::QDate ? a.toDate().startOfDay() : a.toDateTime();
        const QDateTime y =
            b.typeId() == QMetaType::QDate ? b.toDate().startOfDay() : b.toDateTime();
        return order(x, y);
    }
    // Everything else, mixed types included, orders as case-folded text by the user's locale.
    return QString::localeAwareCompare(a.toString().toCaseFolded(), b.toString().toCaseFolded());
}

void KeyIndex::clear() {
    // Swapping with empty vectors gives the memory back; an empty index has nothing to prepare.
    std::vector<IntEntry>().swap(ints_);
    std::vector<int>().swap(dense_);
    intsReady_ = true;
    texts_.clear();
}

void KeyIndex::reserve(int n) {
    if (n > 0)
        ints_.reserve(static_cast<size_t>(n));
}

void KeyIndex::insert(const QVariant& key, int row) {
    // Null keys are not indexed, and find returns -1 for null before searching.
    if (isNullValue(key))
        return;
    qint64 i = 0;
    if (!integerKey(key, i)) {
        texts_.insert(textKey(key), row);
        return;
    }
    insertInteger(i, row);
}

void KeyIndex::insertInteger(qint64 i, int row) {
    // A built dense table might not cover the new key, so its entries go back to the list ahead of
    // the new one, letting the new row still win a duplicate key; the next find rebuilds.
    if (intsReady_ && !dense_.empty()) {
        // Keys already in the table go back to the list, to be placed again with this one.
        for (size_t k = 0; k < dense_.size(); ++k) {
            if (dense_[k] >= 0)
                ints_.push_back(IntEntry{denseFrom_ + static_cast<qint64>(k), dense_[k]});
        }
        std::vector<int>().swap(dense_);
    }
    intsReady_ = false;
    ints_.push_back(IntEntry{i, row});
}

// Called from the const find on the first lookup after inserts, which is why the members it
// changes are mutable.
void KeyIndex::prepareInts() const {
    if (intsReady_)
        return;
    intsReady_ = true;
    if (ints_.empty())
        return;
    const auto [least, most] =
        std::minmax_element(ints_.begin(), ints_.end(),
                            [](const IntEntry& a, const IntEntry& b) { return a.key < b.key; });
    // The span, as unsigned: the keys may lie further apart than a signed number holds.
    const quint64 span = static_cast<quint64>(most->key) - static_cast<quint64>(least->key);
    // Dense when there are at most about four slots a key: keys 1 to 1000 span 999 < 4064 and get
    // a 1000-slot table, while keys 0 and 10^12 are sorted instead.
    if (span < 4 * static_cast<quint64>(ints_.size()) + 64) {
        denseFrom_ = least->key;
        dense_.assign(static_cast<size_t>(span) + 1, -1);
        // Filled in insertion order, so a later row for a key overwrites an earlier one.
        for (const IntEntry& e : ints_)
            dense_[static_cast<size_t>(static_cast<quint64>(e.key) -
                                       static_cast<quint64>(denseFrom_))] = e.row;
        std::vector<IntEntry>().swap(ints_);
        return;
    }
    // Stable: equal keys keep their insertion order, and only the last inserted stays.
    std::stable_sort(ints_.begin(), ints_.end(),
                     [](const IntEntry& a, const IntEntry& b) { return a.key < b.key; });
    // unique over the reversed, stably sorted list keeps the first of each run seen from the back,
    // the last inserted; the kept entries gather at the vector's end in ascending order, and the
    // front is erased.
    auto last = std::unique(ints_.rbegin(), ints_.rend(),
                            [](const IntEntry& a, const IntEntry& b) { return a.key == b.key; });
    ints_.erase(ints_.begin(), last.base());
}

int KeyIndex::find(const QVariant& key) const {
    if (isNullValue(key))
        return -1;
    qint64 i = 0;
    // Texts, dates and fractional numbers are looked up by their text key.
    if (!integerKey(key, i))
        return texts_.value(textKey(key), -1);
    prepareInts();
    if (!dense_.empty()) {
        // Unsigned difference: a key below denseFrom_ wraps to a huge value and fails the bound,
        // as key 99 does when denseFrom_ is 100.
        const quint64 at = static_cast<quint64>(i) - static_cast<quint64>(denseFrom_);
        return at < dense_.size() ? dense_[static_cast<size_t>(at)] : -1;
    }
    const auto it = std::lower_bound(ints_.begin(), ints_.end(), i,
                                     [](const IntEntry& e, qint64 k) { return e.key < k; });
    return it != ints_.end() && it->key == i ? it->row : -1;
}

} // namespace db
