// Speed and memory of data sets on a journal-shaped SQLite table: opening with lookups and
// a calculated field against a bare forward-only fetch, lookup text, key-filter counts, a post.
#include "../ProcessStatus.h"
#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/SqliteDriver.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <memory>
#include <sqlite3.h>

namespace {

// Key ranges of the four name tables; each journal row takes its keys as 1 + i modulo one of
// these, so every key has a matching name row. For example row 3000 gets student 1, teacher 1 and
// form 1.
constexpr int students = 3000, teachers = 200, marks = 30, forms = 5;

// Function-local static, so one directory serves every benchmark and main's measurements for the
// whole process, and its files are removed when it is destroyed at exit.
QTemporaryDir& tempDir() {
    static QTemporaryDir dir;
    return dir;
}

// A database file with `rows` journal rows and the four name tables, made once per size.
QString databaseWith(int rows) {
    // Built files by row count: a second call for the same size returns the path without touching
    // the database again.
    static std::map<int, QString> made;
    if (auto it = made.find(rows); it != made.end())
        return it->second;
    // The row count is part of the file name, so the 1,000-, 10,000- and 100,000-row files live
    // side by side.
    const QString path = tempDir().filePath(QStringLiteral("journal%1.sqlite").arg(rows));
    {
        // A named connection keeps this build apart from the others. The inner scope ends the
        // QSqlDatabase and QSqlQuery before removeDatabase, which Qt requires of a connection
        // still referenced.
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // The fifteen columns here, in this order, are what the fifteen positional placeholders of
        // the row insert fill.
        q.exec(QStringLiteral("CREATE TABLE mark_mag (id_mark_mag INTEGER PRIMARY KEY, id_group "
                              "INTEGER, id_student INTEGER, id_examination INTEGER, id_estimation "
                              "INTEGER, id_discipline INTEGER, id_semester INTEGER, id_teacher "
                              "INTEGER, p35 VARCHAR(50), p36 DATETIME, id_f_est INTEGER, oper "
                              "VARCHAR(5), u_date DATETIME, primech VARCHAR(50), dopusk_izm BIT)"));
        q.exec(QStringLiteral(
            "CREATE TABLE s_fio (id_student INTEGER PRIMARY KEY, s_fio VARCHAR(70))"));
        q.exec(QStringLiteral(
            "CREATE TABLE t_fio (id_teacher INTEGER PRIMARY KEY, t_fio VARCHAR(60))"));
        q.exec(QStringLiteral(
            "CREATE TABLE estimation (id_estimation INTEGER PRIMARY KEY, p31 VARCHAR(30))"));
        q.exec(QStringLiteral("CREATE TABLE f_est (id_f_e INTEGER PRIMARY KEY, p109 VARCHAR(30))"));
        // One transaction around all the inserts; without it SQLite would commit each insert on
        // its own.
        db.transaction();
        // Fills a two-column name table with keys 1..n and the stem followed by the key; for
        // example the estimation table gets keys 1 to 30.
        const auto names = [&](const QString& table, int n, const QString& stem) {
            q.prepare(QStringLiteral("INSERT INTO %1 VALUES (?, ?)").arg(table));
            for (int i = 1; i <= n; ++i) {
                q.addBindValue(i);
                q.addBindValue(stem + QString::number(i));
                q.exec();
            }
        };
        names(QStringLiteral("s_fio"), students, QStringLiteral("Студентов Студент Студентович "));
        names(QStringLiteral("t_fio"), teachers, QStringLiteral("Преподавателев П.П. "));
        names(QStringLiteral("estimation"), marks, QStringLiteral("оценка "));
        names(QStringLiteral("f_est"), forms, QStringLiteral("Ведомость "));
        // Prepared once and executed for every row with freshly bound values.
        q.prepare(QStringLiteral("INSERT INTO mark_mag VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                 "?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            // Values for row i, in column order. For i = 7: group 7, student 8, examination 4,
            // estimation 8, discipline 7, semester 7, teacher 8, p35 "7", form 3, a null QString
            // for primech (set only when i is a multiple of 3), and dopusk_izm 1.
            for (const QVariant& v :
                 {QVariant(i), QVariant(i % 40), QVariant(1 + i % students), QVariant(1 + i % 4),
                  QVariant(1 + i % marks), QVariant(i % 60), QVariant(i % 10),
                  QVariant(1 + i % teachers), QVariant(QString::number(i % 500)),
                  QVariant(QStringLiteral("2024-03-05 14:30:00")), QVariant(1 + i % forms),
                  QVariant(QStringLiteral("adm")), QVariant(QStringLiteral("2024-03-06 00:00:00")),
                  QVariant(i % 3 ? QString() : QStringLiteral("д")), QVariant(i % 2)})
                q.addBindValue(v);
            // A failed insert is reported and the loop goes on, so the table can end up with fewer
            // rows than asked.
            if (!q.exec())
                std::fprintf(stderr, "%s\n", qPrintable(q.lastError().text()));
        }
        db.commit();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    // The path is recorded only after the build has committed and the connection is gone.
    made[rows] = path;
    return path;
}

// The journal's shape: its data columns, four lookups and the row number.
struct Journal {
    // Declared first, so it is built before the data sets that use it and destroyed after them;
    // members are destroyed in reverse order.
    db::Connection conn;
    // Owns the four lookup sources. The raw pointers handed to field definitions stay valid when
    // the vector grows, because the objects themselves never move.
    std::vector<std::unique_ptr<db::DataSet>> lookups;
    db::DataSet ds{db::DataSetKind::Query};

    // Opens the four lookup sources at once but leaves the journal data set closed, so callers
    // time or measure its open on their own.
    explicit Journal(int rows) {
        conn.setConnectionString(QStringLiteral("Data Source=") + databaseWith(rows));
        using db::FieldDef, db::FieldKind, db::FieldType;
        // Creates a query data set on the shared connection, opens it, keeps it in `lookups` and
        // returns a pointer to it.
        const auto lookupSource = [&](const char* sql) {
            auto l = std::make_unique<db::DataSet>(db::DataSetKind::Query);
            l->setConnection(&conn);
            l->setSql(QString::fromUtf8(sql));
            l->open();
            lookups.push_back(std::move(l));
            return lookups.back().get();
        };
        db::DataSet* s = lookupSource("select * from s_fio");
        db::DataSet* t = lookupSource("select * from t_fio");
        db::DataSet* e = lookupSource("select * from estimation");
        db::DataSet* f = lookupSource("select * from f_est");
        // `size` stays 0 for non-string types; only the string columns pass one.
        const auto data = [&](const char* name, FieldType type, int size = 0) {
            FieldDef d;
            d.name = QString::fromUtf8(name);
            d.type = type;
            d.size = size;
            ds.addFieldDef(d);
        };
        // `key` names the source's column, `own` the journal's column matched against it, and
        // `result` the source column whose value the field shows. For example "teacher" matches
        // the journal's id_teacher to t_fio.id_teacher and shows t_fio.
        const auto lookup = [&](const char* name, db::DataSet* source, const char* key,
                                const char* result, const char* own, int size) {
            FieldDef d;
            d.name = QString::fromUtf8(name);
            d.kind = FieldKind::Lookup;
            d.size = size;
            d.lookupDataSet = source;
            d.lookupKeyFields = QString::fromUtf8(key);
            d.lookupResultField = QString::fromUtf8(result);
            d.keyFields = QString::fromUtf8(own);
            ds.addFieldDef(d);
        };
        // Fields are added in this order: the data columns, four lookups, the calculated No, then
        // primech and dopusk_izm.
        data("id_mark_mag", FieldType::AutoInc);
        for (const char* n : {"id_group", "id_student", "id_examination", "id_estimation",
                              "id_discipline", "id_semester", "id_teacher"})
            data(n, FieldType::Integer);
        data("p35", FieldType::String, 50);
        data("p36", FieldType::DateTime);
        data("id_f_est", FieldType::Integer);
        data("oper", FieldType::String, 5);
        data("u_date", FieldType::DateTime);
        lookup("estimation", e, "id_estimation", "p31", "id_estimation", 30);
        lookup("teacher", t, "id_teacher", "t_fio", "id_teacher", 60);
        // Here the source key (id_f_e) and the journal's own key (id_f_est) have different names,
        // which is why a lookup takes them separately.
        lookup("f_est", f, "id_f_e", "p109", "id_f_est", 30);
        lookup("student", s, "id_student", "s_fio", "id_student", 70);
        // A calculated field with no column behind it; the hook set below gives it its value.
        FieldDef no;
        no.name = QStringLiteral("No");
        no.kind = FieldKind::Calculated;
        no.type = FieldType::Integer;
        ds.addFieldDef(no);
        data("primech", FieldType::String, 50);
        data("dopusk_izm", FieldType::Boolean);
        // Takes the absolute value of recNo(), so No never holds a negative number.
        ds.onCalcFields = [](db::DataSet& d) {
            d.fieldByName(QStringLiteral("No"))->setValue(std::abs(d.recNo()));
        };
        ds.setConnection(&conn);
        ds.setSql(QStringLiteral("select * from mark_mag"));
        // Names the table and key column the data set writes to; PostOneRow's post goes through
        // this.
        ds.setUpdateTable(QStringLiteral("mark_mag"), QStringLiteral("id_mark_mag"));
    }
};

// The floor: every row fetched forward-only by Qt's SQLite driver and kept as values.
std::vector<std::vector<QVariant>> bareFetch(const QString& path) {
    // The rows are kept and returned, so the caller can measure their memory as well as the time
    // to fetch them.
    std::vector<std::vector<QVariant>> rows;
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        // Forward-only mode lets Qt drop each row once it has been read, instead of caching rows
        // for scrolling back.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from mark_mag"));
        // The column count is read once from the result's record, before the first row.
        const int n = q.record().count();
        while (q.next()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i)
                row.push_back(q.value(i));
            rows.push_back(std::move(row));
        }
    }
    // Runs only after the scope has destroyed the database and query objects that use the
    // connection.
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
    return rows;
}

// The engine's own floor: the same statement stepped with sqlite3_step on the data set's own
// open connection, each column kept in an array of its type. Numbers as 64-bit integers,
// date-times packed as the data set packs them, texts as the QString the client shows.
struct RawColumns {
    // One vector per integer, bit or date-time column, in column order.
    std::vector<std::vector<qint64>> numbers;
    // One vector per VARCHAR column, in column order.
    std::vector<std::vector<QString>> texts;
    // Rows stepped; every vector above holds exactly this many values.
    size_t rows = 0;
};

// "YYYY-MM-DD HH:MM:SS" to Julian day * milliseconds a day + milliseconds since midnight.
qint64 packedDateTime(const unsigned char* t, int n) {
    // Anything shorter than "YYYY-MM-DD HH:MM:SS", including a NULL value (0 bytes), packs to 0.
    // Characters after the 19th are ignored.
    if (n < 19)
        return 0;
    // Reads fixed-position decimal digits with no check that they are digits.
    const auto num = [t](int at, int digits) {
        int v = 0;
        for (int i = 0; i < digits; ++i)
            v = v * 10 + (t[at + i] - '0');
        return v;
    };
    const qint64 day = QDate(num(0, 4), num(5, 2), num(8, 2)).toJulianDay();
    // For "2024-03-05 14:30:00": Julian day 2460375 × 86,400,000 plus (14×3600 + 30×60) × 1000 =
    // 212,576,452,200,000. `day` is 64-bit, so the product cannot overflow; the time of day stays
    // below 86,400,000 and fits in an int.
    return day * 86400000 + (num(11, 2) * 3600 + num(14, 2) * 60 + num(17, 2)) * 1000;
}

RawColumns rawStep(sqlite3* handle, const char* sql) {
    RawColumns out;
    sqlite3_stmt* stmt = nullptr;
    // If the statement cannot be prepared, the result is empty with zero rows.
    if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) != SQLITE_OK)
        return out;
    enum class Kind { Number, DateTime, Text };
    const int n = sqlite3_column_count(stmt);
    std::vector<Kind> kinds;
    std::vector<size_t> slot;
    for (int i = 0; i < n; ++i) {
        // The declared type comes from the table's schema; an expression column has none and falls
        // through to Number.
        const char* declared = sqlite3_column_decltype(stmt, i);
        const QByteArray type = QByteArray(declared != nullptr ? declared : "").toUpper();
        // VARCHAR becomes text, DATETIME becomes a packed number, and everything else (INTEGER,
        // BIT) a 64-bit integer. For mark_mag that gives 12 number vectors and 3 text vectors.
        const Kind kind = type.startsWith("VARCHAR")    ? Kind::Text
                          : type.startsWith("DATETIME") ? Kind::DateTime
                                                        : Kind::Number;
        kinds.push_back(kind);
        // `slot` maps each column to its vector's index within its own group.
        if (kind == Kind::Text) {
            slot.push_back(out.texts.size());
            out.texts.emplace_back();
        } else {
            slot.push_back(out.numbers.size());
            out.numbers.emplace_back();
        }
    }
    // Stepping stops at the first result other than SQLITE_ROW, so an error ends the loop the way
    // the last row does.
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const size_t at = slot[size_t(i)];
            switch (kinds[size_t(i)]) {
            case Kind::Number:
                // A NULL column reads as 0.
                out.numbers[at].push_back(sqlite3_column_int64(stmt, i));
                break;
            case Kind::DateTime:
                out.numbers[at].push_back(
                    packedDateTime(sqlite3_column_text(stmt, i), sqlite3_column_bytes(stmt, i)));
                break;
            case Kind::Text:
                // A NULL text gives a null pointer and 0 bytes, which becomes an empty string.
                out.texts[at].push_back(
                    QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                      sqlite3_column_bytes(stmt, i)));
                break;
            }
        }
        ++out.rows;
    }
    sqlite3_finalize(stmt);
    return out;
}

sqlite3* handleOf(db::Connection& conn) {
    // Gives nullptr when the connection's driver is not the SQLite one. rawStep would then be
    // called with a null handle.
    auto* driver = dynamic_cast<db::SqliteDriver*>(&conn.driver());
    return driver != nullptr ? driver->handle() : nullptr;
}

// Qt's own model on the same file: every row fetched with fetchMore, as a view scrolled to the
// end would have it.
class ModelFetch {
public:
    // Opens its own named connection and fetches every row before the constructor returns, so
    // rowCount() is the full count.
    explicit ModelFetch(const QString& path) {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("model"));
        db.setDatabaseName(path);
        db.open();
        model_ = std::make_unique<QSqlQueryModel>();
        model_->setQuery(QStringLiteral("select * from mark_mag"), db);
        // QSqlQueryModel fetches in batches, and this loop keeps asking until nothing is left.
        while (model_->canFetchMore())
            model_->fetchMore();
    }
    ~ModelFetch() {
        // The model holds a query on the connection, so it must go before removeDatabase.
        model_.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("model"));
    }
    int rowCount() const { return model_->rowCount(); }

private:
    std::unique_ptr<QSqlQueryModel> model_;
};

void OpenDataSet(benchmark::State& state) {
    // The journal is built and its lookups opened outside the timed loop.
    Journal j(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        j.ds.open();
        benchmark::DoNotOptimize(j.ds.recordCount());
        // Closing is left out of the timing, so each iteration times only the open and the record
        // count.
        state.PauseTiming();
        j.ds.close();
        state.ResumeTiming();
    }
    // Items are journal rows, so the reported rate is rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(OpenDataSet)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BareForwardOnlyFetch(benchmark::State& state) {
    // Builds the file here if no earlier benchmark has, keeping the build out of the timing.
    const QString path = databaseWith(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(bareFetch(path).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BareForwardOnlyFetch)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void RawSqliteStep(benchmark::State& state) {
    Journal j(static_cast<int>(state.range(0)));
    // Opened first, so its connection is open when its handle is taken.
    j.ds.open();
    sqlite3* handle = handleOf(j.conn);
    for (auto _ : state)
        benchmark::DoNotOptimize(rawStep(handle, "select * from mark_mag").rows);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(RawSqliteStep)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void QSqlQueryModelFetchAll(benchmark::State& state) {
    const QString path = databaseWith(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Each iteration also opens and removes the model's connection.
        ModelFetch model(path);
        benchmark::DoNotOptimize(model.rowCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(QSqlQueryModelFetchAll)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void LookupTextOfARow(benchmark::State& state) {
    Journal j(static_cast<int>(state.range(0)));
    j.ds.open();
    db::Field* student = j.ds.fieldByName(QStringLiteral("student"));
    db::Field* teacher = j.ds.fieldByName(QStringLiteral("teacher"));
    int row = 0;
    const int n = j.ds.recordCount();
    for (auto _ : state) {
        j.ds.setDisplayRow(row);
        benchmark::DoNotOptimize(student->text());
        benchmark::DoNotOptimize(teacher->text());
        // A stride of 7919 (prime, and coprime with both sizes) walks every row before repeating,
        // away from any cache of neighbours. With n = 10000 the rows go 0, 7919, 5838, 3757, …
        row = (row + 7919) % n;
    }
}
BENCHMARK(LookupTextOfARow)->Arg(10000)->Arg(100000);

void RecordCountUnderKeyFilter(benchmark::State& state) {
    Journal j(static_cast<int>(state.range(0)));
    j.ds.open();
    int student = 1;
    for (auto _ : state) {
        // For student 1 this is "id_student=1 and id_examination=2"; each iteration sets a new
        // filter string.
        j.ds.setFilter(QStringLiteral("id_student=%1 and id_examination=%2")
                           .arg(student)
                           .arg(1 + student % 4));
        j.ds.setFiltered(true);
        benchmark::DoNotOptimize(j.ds.recordCount());
        j.ds.setFiltered(false);
        // Cycles 1, 2, …, 3000, then back to 1.
        student = student % students + 1;
    }
}
BENCHMARK(RecordCountUnderKeyFilter)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

void PostOneRow(benchmark::State& state) {
    Journal j(10000);
    j.ds.open();
    // Every post edits the same record, 500, with a new p35 text each time.
    j.ds.setRecNo(500);
    int i = 0;
    for (auto _ : state) {
        j.ds.edit();
        j.ds.fieldByName(QStringLiteral("p35"))->setValue(QString::number(++i));
        j.ds.post();
    }
}
BENCHMARK(PostOneRow)->Unit(benchmark::kMicrosecond);

// Bytes the allocator has handed out and not taken back.
size_t heapInUse() {
    const struct mallinfo2 m = mallinfo2();
    // Bytes in use from the heap plus bytes in separately mapped blocks, so large allocations made
    // outside the heap count too.
    return m.uordblks + m.hblkhd;
}

double cpuSeconds() {
    timespec ts{};
    // CPU time of the whole process across all its threads, not wall time, so waits caused by
    // other programs do not count.
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

long residentKb(const char* key) {
    return bench::processStatusKb(key);
}

// Starts a new peak of the resident set (Linux: "5" to clear_refs).
void resetPeakResident() {
    // Fails silently when the file cannot be opened; the peak then keeps its earlier level.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Takes a copy, so the caller's order is kept. Needs a non-empty vector; with an even count it
// gives the upper of the two middle values.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Created first: Qt needs a QCoreApplication instance to load its SQL driver plugins.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Memory, then the ratio in one run: medians of five process-time measurements each,
    // so that other programs on the machine do not tilt it.
    const int rows = 100000;
    const QString path = databaseWith(rows);
    size_t before = heapInUse();
    size_t bareBytes = 0;
    {
        auto bare = bareFetch(path);
        // Measured inside the scope, while the fetched rows are still alive.
        bareBytes = heapInUse() - before;
    }
    // The raw data: the values themselves, 8 bytes a number or date-time, 2 a character.
    size_t rawBytes = 0;
    for (const auto& row : bareFetch(path)) {
        for (const QVariant& v : row)
            rawBytes += v.typeId() == QMetaType::QString ? 2 * size_t(v.toString().size()) : 8;
    }
    // Built before the baseline, so the lookup sources' rows are not counted as the data set's
    // memory.
    Journal j(rows);
    // Heap kept while open and the peak of the resident set while opening, each against
    // Qt's model holding the same rows; the peak counts from the level before the open.
    malloc_trim(0);
    resetPeakResident();
    long base = residentKb("VmRSS:");
    before = heapInUse();
    j.ds.open();
    const size_t dataSetBytes = heapInUse() - before;
    // Growth from the baseline to the peak, not the peak itself.
    const long dataSetPeak = residentKb("VmHWM:") - base;
    j.ds.close();
    malloc_trim(0);
    resetPeakResident();
    base = residentKb("VmRSS:");
    before = heapInUse();
    size_t modelBytes = 0;
    long modelPeak = 0;
    {
        ModelFetch model(path);
        modelBytes = heapInUse() - before;
        modelPeak = residentKb("VmHWM:") - base;
    }
    std::printf("memory per %d rows: data set %.1f MiB, bare fetched rows %.1f MiB, raw values "
                "%.1f MiB (data set %.2fx the bare rows, %.2fx the raw values)\n",
                rows, double(dataSetBytes) / 1048576.0, double(bareBytes) / 1048576.0,
                double(rawBytes) / 1048576.0, double(dataSetBytes) / double(bareBytes),
                double(dataSetBytes) / double(rawBytes));
    std::printf("heap kept while open: data set %.1f MiB, QSqlQueryModel %.1f MiB, ratio %.2f\n",
                double(dataSetBytes) / 1048576.0, double(modelBytes) / 1048576.0,
                double(dataSetBytes) / double(modelBytes));
    std::printf("peak resident growth while opening: data set %ld KiB, QSqlQueryModel %ld KiB, "
                "ratio %.2f\n",
                dataSetPeak, modelPeak, double(dataSetPeak) / double(std::max(modelPeak, 1L)));

    std::vector<double> open, bare, model, raw;
    j.ds.open();
    // Taken once; closing the data set does not clear the pointer, and each round's open comes
    // before the raw step.
    sqlite3* handle = handleOf(j.conn);
    j.ds.close();
    // Each round runs all four fetches in turn, so a slow spell of the machine affects each of
    // them alike.
    for (int i = 0; i < 5; ++i) {
        double t = cpuSeconds();
        benchmark::DoNotOptimize(bareFetch(path).size());
        bare.push_back(cpuSeconds() - t);
        t = cpuSeconds();
        auto m = std::make_unique<ModelFetch>(path);
        benchmark::DoNotOptimize(m->rowCount());
        model.push_back(cpuSeconds() - t);
        m.reset();
        t = cpuSeconds();
        j.ds.open();
        open.push_back(cpuSeconds() - t);
        j.ds.close();
        // Right after the data set, on its connection: the same pages cached, the same
        // session settings.
        t = cpuSeconds();
        benchmark::DoNotOptimize(rawStep(handle, "select * from mark_mag").rows);
        raw.push_back(cpuSeconds() - t);
    }
    std::printf("open %d rows: data set %.1f ms, bare fetch %.1f ms, QSqlQueryModel %.1f ms "
                "(process time)\n",
                rows, median(open) * 1e3, median(bare) * 1e3, median(model) * 1e3);
    // Above 1 means the data set's open takes more process time than the bare forward-only fetch.
    std::printf("open %d rows ratio: %.2f\n", rows, median(open) / median(bare));
    std::printf("open %d rows vs QSqlQueryModel ratio: %.2f\n", rows, median(open) / median(model));
    std::printf("open %d rows: raw sqlite3_step into typed arrays %.1f ms (process time)\n", rows,
                median(raw) * 1e3);
    std::printf("open %d rows vs raw sqlite ratio: %.2f\n", rows, median(open) / median(raw));
    return 0;
}
