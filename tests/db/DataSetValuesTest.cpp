// A data set reads its rows from SQLite value by value, sparing a variant each: what it holds
// must be what the driver's general conversion gives, texts cut to their field's size, whatever
// the column's declared type and whatever the file holds in it.
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Field.h"
#include "db/SqliteDriver.h"

#include "support/ShownValue.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <string>
#include <vector>

using namespace db;

namespace {

struct Case {
    const char* name;
    const char* declared;
    // SQL expressions, one row each; a case's rows are read in this order.
    std::vector<const char*> values;
    // Rows generated after them: `select` over a counter n from 1 to `generated`.
    int generated = 0;
    const char* generator = nullptr;
};

} // namespace

TEST(DataSetValues, ReadAsTheDriversGeneralConversionReadsThemCutToTheFieldsSize) {
    testsupport::TempDir dir;
    const QString path = dir.path(QStringLiteral("values.sqlite"));
    SqliteDriver driver;
    driver.open(ConnectionString(QStringLiteral("Data Source=") + path));
    Connection conn;
    conn.setConnectionString(QStringLiteral("Data Source=") + path);

    const Case cases[] = {
        {"whole numbers",
         "integer",
         {"0", "1", "-1", "2147483647", "2147483648", "-2147483649", "-9223372036854775808",
          "9223372036854775807", "NULL", "1.5", "'12'", "'abc'", "x'01'", "7"}},
        {"big whole numbers", "bigint", {"5", "4294967296", "NULL", "-3"}},
        {"flags", "bit", {"1", "0", "NULL", "2", "-1", "'x'", "1"}},
        {"texts within and past the size",
         "varchar(4)",
         {"'abcd'", "'abcde'", "'абвгд'", "'аб'", "'абвг'", "''", "NULL", "' '", "'abcd'", "'😀'",
          "'😀a'", "'a😀b'", "5", "2.5", "x'41'", "'abcd'"}},
        {"bytes that are not UTF-8",
         "nvarchar(10)",
         {"CAST(x'ff41' AS TEXT)", "CAST(x'fe41' AS TEXT)", "CAST(x'ff41' AS TEXT)", "'\uFFFDA'",
          "CAST(x'c3' AS TEXT)", "CAST(x'4100' AS TEXT)", "'A'"}},
        {"texts without a size", "text", {"'длинный текст без размера'", "''", "NULL", "'x'"}},
        {"empty and null texts repeating", "varchar(3)", {"''", "NULL", "''", "NULL", "'a'", "''"}},
        // Over a thousand distinct texts and more than a quarter as many as rows: the column
        // stops keeping each text once while it is being read.
        {"distinct texts", "varchar(20)", {"'r0'", "'r0'"}, 3000, "'r' || n"},
        {"texts repeating down the column",
         "varchar(20)",
         {"NULL"},
         3000,
         "CASE n % 3 WHEN 0 THEN 'Иванов' WHEN 1 THEN 'Петров' ELSE NULL END"},
        {"a whole number past the size of an int among many",
         "integer",
         {},
         300,
         "CASE n WHEN 200 THEN 8589934592 WHEN 250 THEN NULL ELSE n * 1000 END"},
        {"decimals", "float", {"1.5", "2", "NULL", "'x'"}},
        {"dates", "date", {"'2024-03-05'", "NULL", "'не дата'"}},
    };
    int i = 0;
    for (const Case& c : cases) {
        const QString table = QStringLiteral("t%1").arg(i++);
        driver.execute(QStringLiteral("create table %1 (id integer primary key, v %2)")
                           .arg(table, QLatin1String(c.declared)));
        for (const char* value : c.values)
            driver.execute(QStringLiteral("insert into %1 (v) values (%2)")
                               .arg(table, QString::fromUtf8(value)));
        if (c.generated > 0)
            driver.execute(QStringLiteral("insert into %1 (v) with recursive c(n) as (select 1 "
                                          "union all select n + 1 from c where n < %2) "
                                          "select %3 from c")
                               .arg(table)
                               .arg(c.generated)
                               .arg(QString::fromUtf8(c.generator)));
        const QString sql = QStringLiteral("select id, v from %1 order by id").arg(table);
        const Result general = driver.execute(sql);
        DataSet ds(DataSetKind::Query);
        ds.setConnection(&conn);
        ds.setSql(sql);
        ds.open();
        ASSERT_EQ(size_t(ds.recordCount()), general.rows.size()) << c.name;
        const Field* v = ds.fieldByName(QStringLiteral("v"));
        const Field* id = ds.fieldByName(QStringLiteral("id"));
        int wrong = 0;
        for (size_t row = 0; row < general.rows.size() && wrong < 5; ++row) {
            ds.setRecNo(int(row) + 1);
            QVariant expected = general.rows[row][1];
            if (expected.typeId() == QMetaType::QString && v->size() > 0)
                expected = QVariant(expected.toString().left(v->size()));
            const QVariant got = v->value();
            const bool same = got.typeId() == expected.typeId() && got == expected &&
                              id->value() == general.rows[row][0];
            if (!same)
                ++wrong;
            EXPECT_TRUE(same) << c.name << " row " << row << ": got "
                              << testsupport::shownValue(got) << ", the driver reads "
                              << testsupport::shownValue(expected) << " (id "
                              << testsupport::shownValue(id->value()) << ")";
            // An empty text is not a null one.
            EXPECT_EQ(got.isNull(), expected.isNull()) << c.name << " row " << row;
            if (expected.typeId() == QMetaType::QString) {
                EXPECT_EQ(got.toString().isNull(), expected.toString().isNull())
                    << c.name << " row " << row;
            }
        }
    }
}
