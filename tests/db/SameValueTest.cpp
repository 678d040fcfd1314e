// "The same value" as the write-back, the update-history recorder and the lookup selectors
// decide it, on the pairs a plain comparison gets wrong.
#include "db/ValueCompare.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace {

QVariant nullOf(QMetaType::Type type) {
    return QVariant(QMetaType(type));
}

TEST(SameValue, DecidesWhatCountsAsAChange) {
    const QDate day(2024, 4, 5);
    const struct {
        const char* name;
        QVariant a, b;
        bool same;
    } cases[] = {
        {"null and empty text differ", QVariant(), QStringLiteral(""), false},
        {"a typed null and an empty text differ", nullOf(QMetaType::QString), QStringLiteral(""),
         false},
        {"null and zero differ", QVariant(), 0, false},
        {"nulls of any type are the same", QVariant(), nullOf(QMetaType::Int), true},
        {"int and double of one value", 5, 5.0, true},
        {"int and int64 of one value", 5, qint64(5), true},
        {"int64 beyond a double's precision", qint64(9007199254740993LL),
         qint64(9007199254740992LL), false},
        {"a fraction is not rounded to a whole key", 5.5, 6, false},
        {"true and one", true, 1, true},
        {"false and zero", false, 0, true},
        {"a number read as text", QStringLiteral("5"), 5, true},
        {"trailing spaces count", QStringLiteral("Иванов"), QStringLiteral("Иванов "), false},
        {"case counts", QStringLiteral("отлично"), QStringLiteral("Отлично"), false},
        {"date-times a fraction apart", QDateTime(day, QTime(10, 0)),
         QDateTime(day, QTime(10, 0, 0, 500)), false},
        {"a server's date-time ticks and a typed whole second", QDateTime(day, QTime(10, 0)),
         QDateTime(day, QTime(10, 0, 0, 3)), false},
        {"one date", day, day, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(db::sameValue(c.a, c.b), c.same) << c.name;
        EXPECT_EQ(db::sameValue(c.b, c.a), c.same) << c.name << " (swapped)";
    }
}

// The index a lookup and a re-read find rows by: keys close together (a table's own numbers) and
// keys far apart, the extremes, a key inserted again (the last row wins), and keys inserted after
// a search.
TEST(KeyIndex, FindsEveryKeyItHoldsAndNoOther) {
    const struct {
        const char* name;
        qint64 step;
    } spreads[] = {{"close together", 1}, {"sharing their low bits", qint64(1) << 32}};
    for (const auto& spread : spreads) {
        SCOPED_TRACE(spread.name);
        std::map<qint64, int> held;
        db::KeyIndex index;
        const auto add = [&](qint64 key, int row) {
            index.insert(QVariant(key), row);
            held[key] = row;
        };
        for (int i = 0; i < 5000; ++i)
            add(qint64(i) * spread.step, i);
        add(qint64(7) * spread.step, 42); // again: this row wins
        index.insert(QVariant(), 43);     // a null is never a key
        index.insert(QStringLiteral("Иванов"), 44);
        for (const auto& [key, row] : held)
            ASSERT_EQ(index.find(QVariant(key)), row) << key;

        // After a search: a key held, a new one and one far beyond the rest.
        add(qint64(9) * spread.step, 45);
        add(qint64(7) * spread.step, 49);
        add(-spread.step, 46);
        add(std::numeric_limits<qint64>::min(), 47);
        add(std::numeric_limits<qint64>::max(), 48);
        for (const auto& [key, row] : held)
            ASSERT_EQ(index.find(QVariant(key)), row) << key;

        EXPECT_EQ(index.find(QVariant(double(qint64(3) * spread.step))), 3) << "a whole double";
        EXPECT_EQ(index.find(QVariant(int(0))), 0) << "an int finds a 64-bit key";
        EXPECT_EQ(index.find(QVariant(qint64(5000) * spread.step)), -1);
        EXPECT_EQ(index.find(QVariant(-2 * spread.step)), -1);
        EXPECT_EQ(index.find(QVariant()), -1);
        EXPECT_EQ(index.find(QStringLiteral("Иванов")), 44);
        EXPECT_EQ(index.find(QStringLiteral("иванов")), -1);

        index.clear();
        EXPECT_EQ(index.find(QVariant(0)), -1);
        index.insert(QVariant(0), 1);
        EXPECT_EQ(index.find(QVariant(qint64(0))), 1);
    }
}

} // namespace
