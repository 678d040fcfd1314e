// Duplicate keys found by grouping every record's key values in one hash table: a million
// journal rows as key texts in a QHash kept the window from painting for over a second.
#include "gridevents/DuplicateKeys.h"

#include "db/DataSet.h"
#include "db/Field.h"
#include "db/ValueCompare.h"

#include <QHash>
#include <QSet>

namespace gridevents {

bool isTextKey(const db::Field& f) {
    return f.dataType() == db::FieldType::String || f.dataType() == db::FieldType::WideString;
}

namespace {

// A record's key values as numbers: a whole number as itself, any other text by its place
// among its field's distinct texts. A value is a text when its flag is set.
class KeyValues {
public:
    KeyValues(const std::vector<const db::Field*>& keys, size_t records)
        : keys_(keys)
        , texts_(keys.size()) {
        values_.reserve(records * keys.size());
        isText_.reserve(records * keys.size());
    }

    void readCurrent() {
        for (size_t i = 0; i < keys_.size(); ++i)
            read(*keys_[i], texts_[i]);
    }

    size_t hashOf(size_t record) const {
        quint64 h = 0x9e3779b97f4a7c15ULL;
        for (size_t i = record * keys_.size(); i < (record + 1) * keys_.size(); ++i) {
            h = (h ^ quint64(values_[i]) ^ (quint64(isText_[i]) << 63)) * 0xbf58476d1ce4e5b9ULL;
            h ^= h >> 31;
        }
        return size_t(h);
    }

    bool same(size_t a, size_t b) const {
        const size_t n = keys_.size();
        for (size_t i = 0; i < n; ++i) {
            if (values_[a * n + i] != values_[b * n + i] ||
                isText_[a * n + i] != isText_[b * n + i])
                return false;
        }
        return true;
    }

private:
    void read(const db::Field& f, QHash<QString, qint64>& texts) {
        const QVariant v = f.value();
        // The key filter compares a whole number by its decimal text.
        if (db::isNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float) {
            push(v.toLongLong(), false);
            return;
        }
        QString text = f.textOf(v);
        if (isTextKey(f))
            text = text.toCaseFolded();
        bool number = false;
        const qint64 n = text.toLongLong(&number);
        if (number && QString::number(n) == text) {
            push(n, false);
            return;
        }
        auto it = texts.constFind(text);
        if (it == texts.constEnd())
            it = texts.insert(text, texts.size());
        push(*it, true);
    }

    void push(qint64 value, bool text) {
        values_.push_back(value);
        isText_.push_back(text);
    }

    const std::vector<const db::Field*>& keys_;
    std::vector<QHash<QString, qint64>> texts_;
    std::vector<qint64> values_;
    std::vector<bool> isText_;
};

// For each record, the first record with the same key values.
std::vector<int> groupsOf(const KeyValues& keys, size_t records) {
    size_t size = 16;
    while (size < 2 * records)
        size *= 2;
    std::vector<int> firstOf(size, -1);
    const size_t mask = size - 1;
    std::vector<int> group(records);
    for (size_t r = 0; r < records; ++r) {
        for (size_t slot = keys.hashOf(r) & mask;; slot = (slot + 1) & mask) {
            const int first = firstOf[slot];
            if (first < 0) {
                firstOf[slot] = int(r);
                group[r] = int(r);
                break;
            }
            if (keys.same(size_t(first), r)) {
                group[r] = first;
                break;
            }
        }
    }
    return group;
}

} // namespace

QStringList duplicatedKeys(db::DataSet& ds, const std::vector<const db::Field*>& keys) {
    const int visible = ds.visibleRowCount();
    if (keys.empty() || visible <= 0)
        return {};
    const auto records = size_t(visible);
    std::vector<int> group;
    {
        KeyValues values(keys, records);
        for (int row = 0; row < visible; ++row) {
            db::DisplayRowScope scope(ds, row);
            values.readCurrent();
        }
        group = groupsOf(values, records);
    }
    std::vector<int> shared(records, 0);
    for (const int first : group)
        ++shared[size_t(first)];

    QStringList duplicates;
    QSet<QString> added;
    for (size_t r = 0; r < records; ++r) {
        if (shared[size_t(group[r])] < 2)
            continue;
        db::DisplayRowScope scope(ds, int(r));
        QString keyString;
        for (const db::Field* f : keys)
            keyString += f->text();
        // Lookups in the list ignore case, so it holds each folded key string once.
        const QString folded = keyString.toCaseFolded();
        if (!added.contains(folded)) {
            added.insert(folded);
            duplicates.append(keyString);
        }
    }
    return duplicates;
}

} // namespace gridevents
