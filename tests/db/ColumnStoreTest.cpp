// A column store keeps whole numbers, flags and days in the fewest bytes their values need and
// each repeated text once: whatever arrives after narrow values, as a load puts it (a variant or a
// value in its own type) or as an edit sets it, reads back exactly, nulls stay null, and rows
// erased or appended keep the rest.
#include "db/ColumnStore.h"

#include "support/ShownValue.h"
#include "support/ZoneScope.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <limits>
#include <string>
#include <vector>

using namespace db;

namespace {

struct Case {
    const char* name;
    int type;
    QVariant narrow; // what a row held before, for values that arrive by an edit
    std::vector<QVariant> values;
};

std::vector<Case> cases() {
    const qint64 past32 = (qint64(1) << 40) + 3;
    const QVariant null;
    const QDateTime local(QDate(2024, 3, 31), QTime(2, 30, 0, 5));
    std::vector<Case> all = {
        {"integers widening step by step",
         QMetaType::Int,
         QVariant(1),
         {QVariant(0), QVariant(127), null, QVariant(-128), QVariant(128), QVariant(-129),
          QVariant(32767), QVariant(32768), QVariant(-32769), QVariant(2147483647),
          QVariant(-2147483647 - 1), QVariant(past32), null, QVariant(-past32),
          QVariant(std::numeric_limits<qlonglong>::max()),
          QVariant(std::numeric_limits<qlonglong>::min()), QVariant(7)}},
        {"integers from a byte straight past 32 bits",
         QMetaType::LongLong,
         QVariant(1),
         {QVariant(2), null, QVariant(past32), QVariant(3)}},
        {"flags", QMetaType::Bool, QVariant(true), {QVariant(true), QVariant(false), null}},
        {"days",
         QMetaType::QDate,
         QVariant(QDate(2024, 1, 1)),
         {QVariant(QDate(2024, 3, 5)), null, QVariant(QDate(1, 1, 1)),
          QVariant(QDate(9999, 12, 31)), QVariant(QDate::fromJulianDay(5000000000)),
          QVariant(QDate()), QVariant(QDate(-4713, 1, 2))}},
        {"date-times",
         QMetaType::QDateTime,
         QVariant(QDateTime(QDate(2024, 1, 1), QTime(0, 0))),
         {QVariant(local), null, QVariant(QDateTime(QDate(2024, 10, 27), QTime(2, 30))),
          QVariant(QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)))}},
        {"texts",
         QMetaType::QString,
         QVariant(QStringLiteral("x")),
         {QVariant(QStringLiteral("a")), null, QVariant(QString()), QVariant(QStringLiteral("")),
          QVariant(QStringLiteral("a")), QVariant(QStringLiteral("оценка"))}},
    };
    // Past the point where a column stops keeping each distinct text once.
    Case many{"thousands of distinct texts", QMetaType::QString, QVariant(QStringLiteral("x")), {}};
    for (int i = 0; i < 3000; ++i)
        many.values.push_back(i % 7 == 0    ? null
                              : i % 11 == 0 ? QVariant(QString())
                              : i % 5 == 0  ? QVariant(QStringLiteral(""))
                              : i % 3 == 0  ? QVariant(QStringLiteral("общий"))
                                            : QVariant(QStringLiteral("текст %1").arg(i)));
    all.push_back(many);
    return all;
}

void expectRows(const ColumnStore& store, const std::vector<QVariant>& expected,
                const std::string& what) {
    ASSERT_EQ(store.rowCount(), expected.size()) << what;
    for (size_t row = 0; row < expected.size(); ++row) {
        const QVariant got = store.get(row, 0);
        const QVariant& want = expected[row];
        if (!want.isValid()) {
            EXPECT_FALSE(got.isValid())
                << what << " row " << row << ": " << testsupport::shownValue(got);
            continue;
        }
        EXPECT_EQ(got.typeId(), want.typeId())
            << what << " row " << row << ": " << testsupport::shownValue(got);
        EXPECT_EQ(got, want) << what << " row " << row << ": got " << testsupport::shownValue(got)
                             << ", put " << testsupport::shownValue(want);
        if (want.typeId() == QMetaType::QString) {
            EXPECT_EQ(got.toString().isNull(), want.toString().isNull()) << what << " row " << row;
        }
    }
}

// How a load or an edit hands a value over.
enum class Way { Put, Typed, Set };

// A value as a driver reading SQLite hands it over without a variant; false for one it does not.
bool putTyped(ColumnStore& store, size_t row, const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        store.putNull(row, 0);
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
        return store.putInt(row, 0, v.toLongLong());
    case QMetaType::QString: {
        const QString* text = static_cast<const QString*>(v.constData());
        if (text->isNull())
            return false; // a database's text is never a null one
        const QByteArray utf8 = text->toUtf8();
        return store.putText(row, 0, utf8.constData(), utf8.size());
    }
    default:
        return false;
    }
}

} // namespace

TEST(ColumnStore, ValuesReadBackExactlyWhateverArrivesAfterNarrowOnes) {
    for (const char* zone : {"UTC", "Europe/Moscow"}) {
        testsupport::ZoneScope inZone(zone);
        for (const Case& c : cases()) {
            for (const Way way : {Way::Put, Way::Typed, Way::Set}) {
                const std::string what = std::string(c.name) +
                                         (way == Way::Set     ? ", set"
                                          : way == Way::Typed ? ", put typed"
                                                              : ", put") +
                                         " in " + zone;
                const size_t n = c.values.size();
                ColumnStore store;
                if (way == Way::Set) {
                    // Loaded narrow, then each row edited.
                    store.reset({c.type}, n);
                    for (size_t row = 0; row < n; ++row)
                        store.put(row, 0, QVariant(c.narrow), c.narrow.typeId());
                    for (size_t row = 0; row < n; ++row)
                        store.set(row, 0, c.values[row]);
                } else {
                    // Read one row at a time, as a data set's load does.
                    store.reset({c.type}, 0);
                    store.reserve(n);
                    for (size_t row = 0; row < n; ++row) {
                        store.pushRow();
                        const QVariant& v = c.values[row];
                        if (way != Way::Typed || !putTyped(store, row, v))
                            store.put(row, 0, QVariant(v), v.isValid() ? v.typeId() : 0);
                    }
                    store.shrinkToFit();
                }
                expectRows(store, c.values, what);

                // Erasing the first row and appending one moves nothing else.
                std::vector<QVariant> after(c.values.begin() + 1, c.values.end());
                after.emplace_back();
                store.eraseRow(0);
                store.appendRow();
                expectRows(store, after, what + ", first row erased, one appended");
                // The appended row takes a value past what the column held.
                const QVariant last = c.values[n - 2];
                store.set(n - 1, 0, last);
                after.back() = last;
                expectRows(store, after, what + ", appended row set");
            }
        }
    }
}

// A value of another kind turns a widened column into variants with every value intact.
TEST(ColumnStore, AColumnTurnedIntoVariantsKeepsItsWideValues) {
    const qint64 past32 = (qint64(1) << 40) + 3;
    ColumnStore store;
    store.reset({QMetaType::Int, QMetaType::QString}, 3);
    store.put(0, 0, QVariant(5), QMetaType::Int);
    store.put(1, 0, QVariant(past32), QMetaType::LongLong);
    store.put(2, 0, QVariant(), QMetaType::UnknownType);
    store.put(0, 1, QVariant(QStringLiteral("a")), QMetaType::QString);
    store.put(1, 1, QVariant(QStringLiteral("a")), QMetaType::QString);
    store.put(2, 1, QVariant(), QMetaType::UnknownType);
    store.set(0, 0, QVariant(QStringLiteral("пять")));
    store.set(0, 1, QVariant(2.5));
    EXPECT_EQ(store.get(0, 0), QVariant(QStringLiteral("пять")));
    EXPECT_EQ(store.get(1, 0), QVariant(past32));
    EXPECT_EQ(store.get(1, 0).typeId(), QMetaType::LongLong);
    EXPECT_FALSE(store.get(2, 0).isValid());
    EXPECT_EQ(store.get(0, 1), QVariant(2.5));
    EXPECT_EQ(store.get(1, 1), QVariant(QStringLiteral("a")));
    EXPECT_FALSE(store.get(2, 1).isValid());
}
