// A column's texts, each distinct one kept once while they repeat enough.
#include "db/TextColumn.h"

#include <algorithm>
#include <cstring>

namespace db {

namespace {

// Below this many distinct texts a column stays pooled whatever its rows.
constexpr size_t SmallPool = 1024;

// Both must be null or both non-null, because QString's == counts a null text and an empty one as
// equal; sharing a neighbour's copy must not turn one into the other.
bool same(const QString& a, const QString& b) {
    return a.isNull() == b.isNull() && a == b;
}

// Qt's seeded hash of a text cost more than the rest of a pooled column's load; a column's texts
// come from the program's own database, so a plain fast one does.
size_t hashOf(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    size_t left = size;
    // The length goes into the seed because the tail word is padded with zeros: without it, one
    // byte and the same byte followed by a zero byte would hash alike.
    quint64 h = 0x9e3779b97f4a7c15ULL ^ left;
    quint64 word = 0;
    // Whole 8-byte words are read with memcpy, which needs no alignment; 20 bytes take two rounds
    // here and leave 4 for the tail.
    for (; left >= sizeof word; left -= sizeof word, bytes += sizeof word) {
        std::memcpy(&word, bytes, sizeof word);
        h = (h ^ word) * 0xbf58476d1ce4e5b9ULL;
        h ^= h >> 31;
    }
    word = 0;
    // Copies the 0 to 7 bytes left into a zeroed word; with none left the word stays 0 and is
    // still mixed in.
    std::memcpy(&word, bytes, left);
    h = (h ^ word) * 0x94d049bb133111ebULL;
    // Folds the high half into the low one, so the low bits that callers keep with their masks
    // depend on every input byte.
    return static_cast<size_t>(h ^ (h >> 32));
}

size_t hashOf(const QString& text) {
    // Hashes the UTF-16 units, two bytes a character, so this hash differs from the UTF-8 one of
    // the same text; slots_ and utf8Slots_ each use only one kind.
    return hashOf(text.constData(), static_cast<size_t>(text.size()) * sizeof(QChar));
}

} // namespace

// Null is always code 0 and never enters the pool; other codes are the pool index plus one, so the
// first distinct text gets 1.
qint64 TextColumn::codeOf(size_t row, const QString& text) {
    if (text.isNull())
        return 0;
    // Most texts repeat the one above.
    if (row > 0 && row - 1 < codes_.size()) {
        // Reuses the previous row's code without hashing when it holds the same text; the size
        // test keeps a row set past the end from reading beyond codes_.
        const qint64 above = codes_.at(row - 1);
        if (above != 0 && pool_[static_cast<size_t>(above - 1)] == text)
            return above;
    }
    // Keeps the table at most half full, so the probe below always meets a free slot; 7 pooled
    // texts still fit 16 slots when the eighth comes, and the ninth grows them to 32.
    if (slots_.size() < 2 * (pool_.size() + 1))
        growSlots();
    const size_t mask = slots_.size() - 1;
    // Linear probing from the hash slot, wrapping through the mask; reaching a free slot means the
    // text is new, and it takes the next code.
    for (size_t slot = hashOf(text) & mask;; slot = (slot + 1) & mask) {
        const quint32 code = slots_[slot];
        if (code == 0) {
            pool_.push_back(text);
            slots_[slot] = static_cast<quint32>(pool_.size());
            return static_cast<qint64>(pool_.size());
        }
        if (pool_[code - 1] == text)
            return code;
    }
}

void TextColumn::growSlots() {
    // Sizes stay powers of two (16, then doubling), which the masks rely on; every pooled text is
    // placed again because its slot depends on the size.
    std::vector<quint32> table(std::max<size_t>(16, 2 * slots_.size()));
    const size_t mask = table.size() - 1;
    for (size_t code = 1; code <= pool_.size(); ++code) {
        size_t slot = hashOf(pool_[code - 1]) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = static_cast<quint32>(code);
    }
    slots_ = std::move(table);
}

void TextColumn::setCode(size_t row, qint64 code) {
    codes_.set(row, code);
    // Pooling stops once there are over SmallPool distinct texts and more than a quarter as many
    // as rows: 1025 texts over 4000 rows unpool (4100 > 4000), while over 5000 rows they stay.
    if (pool_.size() > SmallPool && pool_.size() * 4 > codes_.size())
        unpool();
}

void TextColumn::setUtf8(size_t row, const char* utf8, qsizetype bytes) {
    // Once unpooled the byte tables are gone, so the bytes go straight to text.
    if (!pooled_) {
        set(row, QString::fromUtf8(utf8, bytes));
        return;
    }
    // The same half-full rule as slots_, here keyed on the raw bytes.
    if (utf8Slots_.size() < 2 * (utf8Texts_.size() + 1))
        growUtf8Slots();
    const size_t mask = utf8Slots_.size() - 1;
    const QByteArrayView key(utf8, bytes);
    size_t slot = hashOf(utf8, static_cast<size_t>(bytes)) & mask;
    for (; utf8Slots_[slot] != 0; slot = (slot + 1) & mask) {
        // utf8Slots_ holds an index into utf8Texts_ plus one, as slots_ does for pool_.
        const Utf8Text& known = utf8Texts_[utf8Slots_[slot] - 1];
        if (known.bytes == key) {
            codes_.set(row, known.code);
            return;
        }
    }
    // Bytes not met before; different bytes may still make a text the pool has (a malformed
    // sequence reads as its replacement character).
    const qint64 code = codeOf(row, QString::fromUtf8(utf8, bytes));
    // The byte entry and its slot are written before setCode, because setCode may unpool and drop
    // both tables; after that the slot found above would no longer exist.
    utf8Texts_.push_back({QByteArray(utf8, bytes), static_cast<quint32>(code)});
    utf8Slots_[slot] = static_cast<quint32>(utf8Texts_.size());
    setCode(row, code);
}

void TextColumn::growUtf8Slots() {
    std::vector<quint32> table(std::max<size_t>(16, 2 * utf8Slots_.size()));
    const size_t mask = table.size() - 1;
    for (size_t i = 0; i < utf8Texts_.size(); ++i) {
        const QByteArray& bytes = utf8Texts_[i].bytes;
        size_t slot = hashOf(bytes.constData(), static_cast<size_t>(bytes.size())) & mask;
        while (table[slot] != 0)
            slot = (slot + 1) & mask;
        table[slot] = static_cast<quint32>(i + 1);
    }
    utf8Slots_ = std::move(table);
}

void TextColumn::dropUtf8() {
    // Swapping with empty vectors gives their memory back, which clear would keep.
    std::vector<Utf8Text>().swap(utf8Texts_);
    std::vector<quint32>().swap(utf8Slots_);
}

void TextColumn::set(size_t row, const QString& text) {
    if (pooled_) {
        setCode(row, codeOf(row, text));
        // setCode may just have unpooled; every row, this one included, is then already in texts_,
        // and the row is stored again below so that it can share with a neighbour.
        if (pooled_)
            return;
    }
    // Journals repeat their texts down a column: equal neighbours share one copy.
    if (row > 0 && same(texts_[row - 1], text))
        texts_[row] = texts_[row - 1];
    else if (row + 1 < texts_.size() && same(texts_[row + 1], text))
        texts_[row] = texts_[row + 1];
    else
        texts_[row] = text;
}

void TextColumn::unpool() {
    std::vector<QString> texts;
    // Keeps the room already reserved for rows.
    texts.reserve(codes_.capacity());
    for (size_t row = 0; row < codes_.size(); ++row)
        texts.push_back(at(row));
    texts_ = std::move(texts);
    pooled_ = false;
    codes_ = IntColumn();
    std::vector<QString>().swap(pool_);
    std::vector<quint32>().swap(slots_);
    dropUtf8();
}

void TextColumn::push() {
    // Code 0 stands for the null text.
    if (pooled_)
        codes_.push(0);
    else
        texts_.emplace_back();
}

void TextColumn::resize(size_t rows) {
    if (pooled_)
        codes_.resize(rows);
    else
        texts_.resize(rows);
}

void TextColumn::reserve(size_t rows) {
    if (pooled_)
        codes_.reserve(rows);
    else
        texts_.reserve(rows);
}

void TextColumn::erase(size_t row) {
    if (pooled_)
        codes_.erase(row);
    else
        texts_.erase(texts_.begin() + static_cast<std::ptrdiff_t>(row));
}

void TextColumn::shrinkToFit() {
    // The byte tables only speed up reading rows in, so they go with the spare room.
    dropUtf8();
    codes_.shrinkToFit();
    pool_.shrink_to_fit();
    texts_.shrink_to_fit();
}

} // namespace db
