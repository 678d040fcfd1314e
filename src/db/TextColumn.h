// The texts of one column. While the column's texts repeat (an operator, a login, a remark) it
// keeps each distinct text once and a small number a row; once there are over a thousand distinct
// texts and more than a quarter as many as rows, each row keeps its own text, sharing its
// characters with an equal neighbour.
#pragma once

#include "db/IntColumn.h"

#include <QString>

#include <vector>

namespace db {

class TextColumn {
public:
    QString at(size_t row) const {
        if (!pooled_)
            return texts_[row];
        const qint64 code = codes_.at(row);
        return code == 0 ? QString() : pool_[static_cast<size_t>(code - 1)];
    }
    void set(size_t row, const QString& text);
    void push(); // a null text
    void resize(size_t rows);
    void reserve(size_t rows);
    void erase(size_t row);
    void shrinkToFit();
    size_t size() const { return pooled_ ? codes_.size() : texts_.size(); }

private:
    qint64 codeOf(size_t row, const QString& text);
    void growSlots();
    void unpool();

    bool pooled_ = true;
    IntColumn codes_; // 0 a null text, else a place in pool_ plus one
    std::vector<QString> pool_;
    // The pool's codes by their text's hash, 0 a free slot; at most half of them taken.
    std::vector<quint32> slots_;
    std::vector<QString> texts_; // once not pooled
};

} // namespace db
