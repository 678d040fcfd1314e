// The texts of one column. While the column's texts repeat (an operator, a login, a remark) it
// keeps each distinct text once and a small number a row; once there are over a thousand distinct
// texts and more than a quarter as many as rows, each row keeps its own text, sharing its
// characters with an equal neighbour.
#pragma once

#include "db/IntColumn.h"

#include <QByteArray>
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
    // A text as UTF-8 bytes: while the column is pooled, bytes met before find their text
    // with no conversion.
    void setUtf8(size_t row, const char* utf8, qsizetype bytes);
    void push(); // a null text
    void resize(size_t rows);
    void reserve(size_t rows);
    void erase(size_t row);
    void shrinkToFit();
    size_t size() const { return pooled_ ? codes_.size() : texts_.size(); }

private:
    qint64 codeOf(size_t row, const QString& text);
    void setCode(size_t row, qint64 code);
    void growSlots();
    void growUtf8Slots();
    void dropUtf8();
    void unpool();

    bool pooled_ = true;
    IntColumn codes_; // 0 a null text, else a place in pool_ plus one
    std::vector<QString> pool_;
    // The pool's codes by their text's hash, 0 a free slot; at most half of them taken.
    std::vector<quint32> slots_;
    std::vector<QString> texts_; // once not pooled
    // The codes of the UTF-8 texts read so far, by their bytes' hash as slots_ holds them; kept
    // while rows are read and given back with the spare room.
    struct Utf8Text {
        QByteArray bytes;
        quint32 code;
    };
    std::vector<Utf8Text> utf8Texts_;
    std::vector<quint32> utf8Slots_;
};

} // namespace db
