// Whole numbers kept narrow until a value needs more bytes.
#include "db/IntColumn.h"

#include <limits>
#include <type_traits>

namespace db {

namespace {

template <typename T> bool fitsIn(qint64 value) {
    return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
}

// The index of the narrowest of IntColumn's vectors that holds the value.
size_t widthOf(qint64 value) {
    if (fitsIn<qint8>(value))
        return 0;
    if (fitsIn<qint16>(value))
        return 1;
    if (fitsIn<qint32>(value))
        return 2;
    return 3;
}

template <typename To, typename From> std::vector<To> widened(const std::vector<From>& from) {
    std::vector<To> to;
    to.reserve(from.capacity());
    to.assign(from.begin(), from.end());
    return to;
}

} // namespace

void IntColumn::widenFor(qint64 value) {
    const size_t needed = widthOf(value);
    if (needed <= values_.index())
        return;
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
}

void IntColumn::set(size_t row, qint64 value) {
    widenFor(value);
    std::visit(
        [row, value](auto& values) {
            using T = typename std::decay_t<decltype(values)>::value_type;
            values[row] = static_cast<T>(value);
        },
        values_);
}

void IntColumn::push(qint64 value) {
    widenFor(value);
    std::visit(
        [value](auto& values) {
            using T = typename std::decay_t<decltype(values)>::value_type;
            values.push_back(static_cast<T>(value));
        },
        values_);
}

void IntColumn::resize(size_t rows) {
    std::visit([rows](auto& values) { values.resize(rows); }, values_);
}

void IntColumn::reserve(size_t rows) {
    std::visit([rows](auto& values) { values.reserve(rows); }, values_);
}

void IntColumn::erase(size_t row) {
    std::visit(
        [row](auto& values) { values.erase(values.begin() + static_cast<std::ptrdiff_t>(row)); },
        values_);
}

void IntColumn::shrinkToFit() {
    std::visit([](auto& values) { values.shrink_to_fit(); }, values_);
}

size_t IntColumn::size() const {
    return std::visit([](const auto& values) { return values.size(); }, values_);
}

size_t IntColumn::capacity() const {
    return std::visit([](const auto& values) { return values.capacity(); }, values_);
}

} // namespace db
