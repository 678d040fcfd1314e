// Whole numbers of one column, each in the fewest bytes (1, 2, 4 or 8) that hold every value the
// column has had: most of a journal's columns are small codes, a few are keys.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <limits>
#include <type_traits>
#include <variant>
#include <vector>

namespace db {

class IntColumn {
public:
    qint64 at(size_t row) const {
        return std::visit([row](const auto& values) -> qint64 { return values[row]; }, values_);
    }
    // A value wider than the column has held so far widens every row first.
    void set(size_t row, qint64 value) {
        const bool stored = std::visit(
            [row, value](auto& values) {
                using T = typename std::decay_t<decltype(values)>::value_type;
                if (!fits<T>(value))
                    return false;
                values[row] = static_cast<T>(value);
                return true;
            },
            values_);
        if (!stored)
            widenAndSet(row, value);
    }
    void push(qint64 value) {
        std::visit([](auto& values) { values.emplace_back(); }, values_);
        if (value != 0)
            set(size() - 1, value);
    }
    void resize(size_t rows);
    void reserve(size_t rows);
    void erase(size_t row);
    void shrinkToFit();
    size_t size() const {
        return std::visit([](const auto& values) { return values.size(); }, values_);
    }
    size_t capacity() const;

private:
    using Values = std::variant<std::vector<qint8>, std::vector<qint16>, std::vector<qint32>,
                                std::vector<qint64>>;
    template <typename T> static bool fits(qint64 value) {
        return value >= std::numeric_limits<T>::min() && value <= std::numeric_limits<T>::max();
    }
    void widenAndSet(size_t row, qint64 value);

    Values values_;
};

} // namespace db
