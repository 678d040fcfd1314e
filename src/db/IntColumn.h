// Whole numbers of one column, each in the fewest bytes (1, 2, 4 or 8) that hold every value the
// column has had: most of a journal's columns are small codes, a few are keys.
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <variant>
#include <vector>

namespace db {

class IntColumn {
public:
    qint64 at(size_t row) const {
        return std::visit([row](const auto& values) -> qint64 { return values[row]; }, values_);
    }
    // A value wider than the column has held so far widens every row first.
    void set(size_t row, qint64 value);
    void push(qint64 value);
    void resize(size_t rows);
    void reserve(size_t rows);
    void erase(size_t row);
    void shrinkToFit();
    size_t size() const;
    size_t capacity() const;

private:
    using Values = std::variant<std::vector<qint8>, std::vector<qint16>, std::vector<qint32>,
                                std::vector<qint64>>;
    void widenFor(qint64 value);

    Values values_;
};

} // namespace db
