/*
 * Opens an SQLite file through Qt's QSQLITE driver under a connection name unique to each
 * instance, then prepares and steps statements directly on the native sqlite3 handle through
 * SqliteStatement. execute and query offer each statement to intercept first; run applies rewrite
 * under a progress-handler time-out; executeRaw checks that the file is still in place before and
 * after runStatement, which streams rows to a RowSink. interruptible_ mirrors the handle under
 * interruptMutex_ so that cancel from another thread can interrupt it: open publishes it only
 * after setup succeeds, and close clears it before anything is closed.
 */
#include "db/SqliteDriver.h"

#include "db/DatabaseError.h"
#include "db/InferredType.h"
#include "db/SqliteStatement.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>

#include <sqlite3.h>

namespace db {
namespace {

// Pre-incremented by each constructor so every driver gets its own Qt connection name; being
// atomic, concurrent constructions still get distinct numbers.
QAtomicInteger<quint64> connectionCounter;

// How long a statement waits for another writer's lock before it gives up. The client waits
// in its window's thread, so this stays short; the journal's writes take milliseconds.
constexpr int LockWaitMilliseconds = 2000;

// Prefers SQLite's own message and falls back to Qt's composed text when the driver gave none.
QString errorText(const QSqlError& e) {
    const QString text = e.databaseText();
    return text.isEmpty() ? e.text() : text;
}

// Interrupts a statement that runs past its time-out.
int interruptWhenLate(void* deadline) {
    // A nonzero return makes SQLite abort the running statement with SQLITE_INTERRUPT, which then
    // surfaces as a DatabaseError in run.
    return static_cast<QDeadlineTimer*>(deadline)->hasExpired() ? 1 : 0;
}

// Holds the progress handler for one statement.
class StatementTimeout {
public:
    // Zero or negative seconds means no time-out: handle_ stays null, no handler is installed and
    // expired() stays false. SQLite calls the handler every 1000 virtual-machine steps with a
    // pointer to deadline_, so the object must stay where it is, which is why copying is deleted.
    StatementTimeout(sqlite3* handle, int seconds)
        : handle_(seconds > 0 ? handle : nullptr)
        , deadline_(std::chrono::seconds(seconds)) {
        if (handle_ != nullptr)
            sqlite3_progress_handler(handle_, 1000, &interruptWhenLate, &deadline_);
    }
    // Removes the handler so that later statements on the handle are no longer checked against a
    // deadline that is going away.
    ~StatementTimeout() {
        if (handle_ != nullptr)
            sqlite3_progress_handler(handle_, 0, nullptr, nullptr);
    }
    // Lets run tell a time-out from any other failure once a DatabaseError has been thrown.
    bool expired() const { return handle_ != nullptr && deadline_.hasExpired(); }
    StatementTimeout(const StatementTimeout&) = delete;
    StatementTimeout& operator=(const StatementTimeout&) = delete;

private:
    sqlite3* handle_;
    QDeadlineTimer deadline_;
};

} // namespace

// The first driver built is named kel-sqlite-1, the next kel-sqlite-2, and so on.
SqliteDriver::SqliteDriver()
    : connectionName_(QStringLiteral("kel-sqlite-%1").arg(++connectionCounter)) {}

SqliteDriver::~SqliteDriver() {
    close();
}

// Closes any earlier connection first, so the same connection name can be added again.
void SqliteDriver::open(const ConnectionString& settings) {
    close();
    const QString path = settings.embeddedPath();
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    db_.setDatabaseName(path);
    if (!db_.open()) {
        // The text is read before close, because close removes the database whose lastError holds
        // it.
        const QString text = errorText(db_.lastError());
        close();
        throw DatabaseError(text);
    }
    try {
        // These run through executeRaw, so a subclass's intercept and rewrite never touch them;
        // busy_timeout makes a locked write wait up to 2000 ms before SQLITE_BUSY, and
        // foreign_keys must be set on each connection.
        executeRaw(QStringLiteral("PRAGMA busy_timeout = %1").arg(LockWaitMilliseconds));
        executeRaw(QStringLiteral("PRAGMA journal_mode = WAL"));
        executeRaw(QStringLiteral("PRAGMA foreign_keys = ON"));
        // A large ORDER BY (the journal's) sorts in memory instead of spilling to files.
        executeRaw(QStringLiteral("PRAGMA temp_store = MEMORY"));
        {
            std::lock_guard lock(interruptMutex_);
            interruptible_ = handle();
        }
        // afterOpen may throw to refuse a login; the catch below closes the connection before
        // rethrowing.
        afterOpen(settings);
    } catch (...) {
        close();
        throw;
    }
}

void SqliteDriver::close() {
    {
        // Cleared first, so a concurrent cancel cannot reach the handle once closing has begun.
        std::lock_guard lock(interruptMutex_);
        interruptible_ = nullptr;
    }
    // A driver that was never opened, or was already closed, returns here, so repeated calls and
    // the destructor's call do nothing.
    if (!db_.isValid())
        return;
    db_.close();
    // The copy in db_ is dropped before removeDatabase, because Qt expects no QSqlDatabase to
    // refer to a connection it removes.
    db_ = QSqlDatabase();
    QSqlDatabase::removeDatabase(connectionName_);
}

bool SqliteDriver::isOpen() const {
    return db_.isValid() && db_.isOpen();
}

void SqliteDriver::cancel() {
    // While closed, interruptible_ is null and a cancel does nothing.
    std::lock_guard lock(interruptMutex_);
    if (interruptible_ != nullptr)
        sqlite3_interrupt(interruptible_);
}

sqlite3* SqliteDriver::handle() const {
    if (!isOpen())
        return nullptr;
    // Qt's SQLite driver hands out its sqlite3 pointer wrapped in a QVariant; the pointer is read
    // through constData.
    const QVariant v = db_.driver()->handle();
    return v.isValid() ? *static_cast<sqlite3* const*>(v.constData()) : nullptr;
}

Result SqliteDriver::execute(const QString& sql, const std::vector<QVariant>& binds,
                             int timeoutSeconds) {
    // A statement the subclass answered itself is returned as is, with no rewrite, time-out or
    // file check.
    if (auto answered = intercept(sql, binds))
        return std::move(*answered);
    ResultCollector collector;
    // rowsAffected is -1 when the statement returned rows.
    collector.result.rowsAffected = run(sql, binds, timeoutSeconds, collector);
    return std::move(collector.result);
}

void SqliteDriver::query(const QString& sql, const std::vector<QVariant>& binds, int timeoutSeconds,
                         RowSink& sink) {
    if (auto answered = intercept(sql, binds)) {
        sink.take(std::move(*answered));
        return;
    }
    run(sql, binds, timeoutSeconds, sink);
}

// rewrite is applied only here, so execute and query rewrite while direct executeRaw callers do
// not; the time-out spans the file checks as well as the statement.
int SqliteDriver::run(const QString& sql, const std::vector<QVariant>& binds, int timeoutSeconds,
                      RowSink& sink) {
    StatementTimeout timeout(handle(), timeoutSeconds);
    try {
        return executeRaw(rewrite(sql), binds, sink);
    } catch (const DatabaseError&) {
        // Any DatabaseError raised after the deadline has passed is reported as a time-out with
        // state code HYT00; otherwise the original error is rethrown.
        if (timeout.expired())
            throw DatabaseError(QStringLiteral("Время ожидания запроса истекло"),
                                QStringLiteral("HYT00"));
        throw;
    }
}

// SQLITE_FCNTL_HAS_MOVED sets moved when the file at the path has been unlinked, renamed or
// replaced. A closed handle, or a file control that fails, returns without throwing.
void SqliteDriver::checkFileInPlace() {
    int moved = 0;
    sqlite3* h = handle();
    if (h == nullptr ||
        sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK)
        return;
    if (moved != 0)
        throw DatabaseError(QStringLiteral("Файл базы данных «%1» удален или заменен другим файлом "
                                           "во время работы. Изменения не сохранены; подключитесь "
                                           "к базе данных заново.")
                                .arg(db_.databaseName()));
}

Result SqliteDriver::executeRaw(const QString& sql, const std::vector<QVariant>& binds) {
    ResultCollector collector;
    collector.result.rowsAffected = executeRaw(sql, binds, collector);
    return std::move(collector.result);
}

int SqliteDriver::executeRaw(const QString& sql, const std::vector<QVariant>& binds,
                             RowSink& sink) {
    if (!isOpen())
        throw DatabaseError(QStringLiteral("The connection is closed."));
    // A session on a deleted or replaced file would write where nobody reads; it stops
    // before the statement, and after it, so that such a write is never reported as saved.
    checkFileInPlace();
    int changed = -1;
    try {
        changed = runStatement(sql, binds, sink);
    } catch (const SqliteError& e) {
        // The error thrown once busy_timeout has run out is replaced by a message that names the
        // wait, 2000 / 1000 = 2 seconds, and keeps the code so that kindOfEngineCode still
        // classifies it as Busy.
        if (e.code() == SQLITE_BUSY || e.code() == SQLITE_LOCKED)
            throw SqliteError(QStringLiteral("База данных занята: в нее записывает другой "
                                             "пользователь или программа, ожидание (%1 с) "
                                             "истекло. Изменение не сохранено; повторите "
                                             "попытку.")
                                  .arg(LockWaitMilliseconds / 1000),
                              e.code());
        throw;
    }
    checkFileInPlace();
    return changed;
}

int SqliteDriver::runStatement(const QString& sql, const std::vector<QVariant>& binds,
                               RowSink& sink) {
    // SQLite reads a statement only up to a NUL: a NUL could cut a WHERE off unseen. Texts
    // with a NUL travel as bound values, where the server judges them.
    if (sql.contains(QChar(0)))
        throw DatabaseError(QStringLiteral("Текст запроса содержит символ с кодом 0; запрос не "
                                           "выполнен."));
    // The statement is finalized by its destructor when this method returns or throws.
    SqliteStatement statement(handle(), sql);
    statement.bind(binds);
    // sqlite3_changes counts the rows changed by the latest INSERT, UPDATE or DELETE; a last rowid
    // of 0 means none, and is kept as a null QVariant.
    if (!statement.returnsRows()) {
        statement.run();
        sqlite3* h = handle();
        const qint64 id = sqlite3_last_insert_rowid(h);
        lastInsertId_ = id != 0 ? QVariant(id) : QVariant();
        return sqlite3_changes(h);
    }
    // readAs keeps the declared types and stays Unknown for expressions even after inference. For
    // SELECT id, count(*) the result is readAs {Integer, Unknown} and undecided 1.
    std::vector<Column> columns = statement.columns();
    const size_t n = columns.size();
    // Columns without a declared type (expressions) take the type of their first value, so
    // rows wait until each such column has shown one (mostly the first row) or the end.
    std::vector<FieldType> readAs(n);
    size_t undecided = 0;
    for (size_t i = 0; i < n; ++i) {
        readAs[i] = columns[i].type;
        if (readAs[i] == FieldType::Unknown)
            ++undecided;
    }
    std::vector<std::vector<QVariant>> waiting;
    bool begun = false;
    // A column still Unknown when the sink is started (it had no rows, or only values that could
    // not be typed) becomes String; held rows are then sent in their original order.
    const auto start = [&] {
        for (Column& c : columns)
            if (c.type == FieldType::Unknown)
                c.type = FieldType::String;
        sink.begin(columns, 0);
        begun = true;
        for (auto& row : waiting)
            sink.row(row);
        waiting.clear();
    };
    const bool storedDateTimes = sink.takesStoredDateTimes();
    // Once the sink has begun, a sink that offers a TypedRow gets the remaining rows through put,
    // without building a QVariant per value.
    TypedRow* typed = nullptr;
    std::vector<QVariant> values(n);
    while (statement.next()) {
        if (typed != nullptr) {
            typed->startRow();
            for (size_t i = 0; i < n; ++i)
                statement.put(int(i), readAs[i], storedDateTimes, *typed);
            continue;
        }
        values.resize(n);
        for (size_t i = 0; i < n; ++i)
            values[i] = statement.value(int(i), readAs[i], storedDateTimes);
        if (!begun) {
            for (size_t i = 0; i < n; ++i) {
                if (columns[i].type != FieldType::Unknown)
                    continue;
                // A value that inferredType cannot type leaves its column undecided, so the row is
                // held and the next row is tried.
                columns[i].type = inferredType(values[i]);
                if (columns[i].type != FieldType::Unknown)
                    --undecided;
            }
            if (undecided > 0) {
                waiting.push_back(values);
                continue;
            }
            start();
            typed = sink.typedRow();
        }
        sink.row(values);
    }
    // With no rows, or with some column undecided to the end, the sink is still begun so that it
    // receives the column list.
    if (!begun)
        start();
    return -1;
}

// Always throws, whatever the parameters or time-out. The name is cut at ';', so "p;1" is reported
// as 'p'.
Result SqliteDriver::callProcedure(const QString& name, Parameters&, int) {
    QString bare = name;
    const qsizetype semicolon = bare.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        bare.truncate(semicolon);
    throw DatabaseError(QStringLiteral("Could not find stored procedure '%1'.").arg(bare));
}

QVariant SqliteDriver::lastInsertId() {
    return lastInsertId_;
}

void SqliteDriver::beginTransaction() {
    // IMMEDIATE takes the write lock at the start, so the wait for another writer happens here
    // under busy_timeout and not at a later write.
    executeRaw(QStringLiteral("BEGIN IMMEDIATE"));
}

void SqliteDriver::commit() {
    executeRaw(QStringLiteral("COMMIT"));
}

void SqliteDriver::rollback() {
    executeRaw(QStringLiteral("ROLLBACK"));
}

} // namespace db
