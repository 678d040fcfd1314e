// Whole numbers kept narrow until a value needs more bytes.
#include "db/IntColumn.h"

#include <type_traits>

namespace db {

namespace {

// Copies every row into a vector of the wider type To and keeps the old capacity, so rows reserved
// before the widening stay reserved.
template <typename To, typename From> std::vector<To> widened(const std::vector<From>& from) {
    std::vector<To> to;
    to.reserve(from.capacity());
    to.assign(from.begin(), from.end());
    return to;
}

} // namespace

void IntColumn::widenAndSet(size_t row, qint64 value) {
    // The index of the narrowest of the vectors that holds the value.
    const size_t needed = fits<qint8>(value)    ? 0
                          : fits<qint16>(value) ? 1
                          : fits<qint32>(value) ? 2
                                                : 3;
    // set() calls this only when the value does not fit the current width, so the chosen type is
    // always wider; case 0 can then only fall through to qint64.
    std::visit(
        [this, needed](const auto& values) {
            switch (needed) {
            case 1:
                values_ = widened<qint16>(values);
                break;
            case 2:
                values_ = widened<qint32>(values);
                break;
            default:
                values_ = widened<qint64>(values);
                break;
            }
        },
        values_);
    // A second visit is needed because values_ now holds the new alternative; the cast is exact,
    // since the width was picked to hold the value.
    std::visit(
        [row, value](auto& values) {
            using T = typename std::decay_t<decltype(values)>::value_type;
            values[row] = static_cast<T>(value);
        },
        values_);
}

void IntColumn::resize(size_t rows) {
    // Works on whichever width is current; rows added by growing are zero.
    std::visit([rows](auto& values) { values.resize(rows); }, values_);
}

void IntColumn::reserve(size_t rows) {
    std::visit([rows](auto& values) { values.reserve(rows); }, values_);
}

void IntColumn::erase(size_t row) {
    // Later rows move down one place; the width stays as it was.
    std::visit(
        [row](auto& values) { values.erase(values.begin() + static_cast<std::ptrdiff_t>(row)); },
        values_);
}

void IntColumn::shrinkToFit() {
    // Frees spare capacity only; a column never narrows again.
    std::visit([](auto& values) { values.shrink_to_fit(); }, values_);
}

size_t IntColumn::capacity() const {
    return std::visit([](const auto& values) { return values.capacity(); }, values_);
}

} // namespace db
