/*
 * Runs each driver call of a connection either on the calling thread or, when a wait hook is set
 * and the call comes from the application's main thread, on a StatementRunner worker while the
 * caller waits. perform is the single gate for that choice: it refuses a second worker call while
 * one runs, picks when a cancel is offered, builds the wait state the hook shows, and reports an
 * error that follows a user cancel as a TimedOut error. Every statement method first gets the
 * driver through driver(), which opens on demand, then goes through perform. Calls that return
 * rows go through performQuery, so the sink's begin runs on the waiting thread. WaitPurpose swaps
 * the wait text and cancel flag for one scope.
 */
#include "db/Connection.h"

#include "db/DatabaseError.h"
#include "db/StatementRunner.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

namespace db {

namespace {

// Without TZ, the C library looks at the zone file again on every local-time conversion,
// one file-system call per date-time read; naming the same file once avoids that.
void fixTimeZoneLookup() {
    // A function-local static is initialised once per process, and thread-safely, so the
    // environment is touched at most once. A TZ the user already set is left alone, and nothing is
    // set when the zone file is absent.
    static const bool done = [] {
        if (!qEnvironmentVariableIsSet("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
            qputenv("TZ", ":/etc/localtime");
        return true;
    }();
    (void)done;
}

// Statements without a time-out of their own may be cancelled after this long, the longest
// a driver waits by default.
constexpr int kDefaultCancelSeconds = 30;

// Takes the result's columns on the waiting thread, where the data set's fields live; the rows
// stay on the worker.
class ColumnsOnCaller : public RowSink {
public:
    ColumnsOnCaller(RowSink& sink, internal::StatementRunner& runner)
        : sink_(sink)
        , runner_(runner) {}
    // The lambda captures columns and rowsHint by reference, which holds only while this begin
    // call is still running.
    void begin(const std::vector<Column>& columns, size_t rowsHint) override {
        runner_.onCaller([&] { sink_.begin(columns, rowsHint); });
    }
    // Rows pass straight through on the worker thread without being marshalled.
    void row(std::vector<QVariant>& values) override { sink_.row(values); }
    bool takesStoredDateTimes() const override { return sink_.takesStoredDateTimes(); }
    TypedRow* typedRow() override { return sink_.typedRow(); }

private:
    RowSink& sink_;
    internal::StatementRunner& runner_;
};

} // namespace

// std::exchange installs the new text and flag and keeps the connection's previous ones, which the
// destructor puts back. Nested purposes therefore unwind in reverse order, and perform sees only
// the innermost purpose.
WaitPurpose::WaitPurpose(Connection& connection, const QString& what, bool cancellable)
    : connection_(connection)
    , what_(std::exchange(connection.waitingFor_, what))
    , cancellable_(std::exchange(connection.cancellable_, cancellable)) {}

WaitPurpose::~WaitPurpose() {
    connection_.waitingFor_ = what_;
    connection_.cancellable_ = cancellable_;
}

Connection::Connection(QObject* parent)
    : QObject(parent) {
    fixTimeZoneLookup();
}

Connection::~Connection() {
    close();
}

void Connection::setWaitHook(WaitHook hook) {
    waitHook_ = std::move(hook);
}

// True only when the hook shows waits, an application exists, the caller is on the application's
// thread, and that thread is not the runner's worker. A driver call made from inside work that
// already runs on the worker executes inline and is not dispatched again.
bool Connection::offThread() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return waitHook_.show && app != nullptr && QThread::currentThread() == app->thread() &&
           !(runner_ && runner_->onWorker());
}

// cancelled_ is atomic because the wait notice may call this from another thread. While open()
// runs, driver_ is still null, so the driver being opened is the one cancelled.
void Connection::cancelStatement() {
    cancelled_ = true;
    if (driver_)
        driver_->cancel();
    else if (opening_ != nullptr)
        opening_->cancel();
}

void Connection::perform(int timeoutSeconds, const std::function<void()>& work) {
    if (!offThread()) {
        work();
        return;
    }
    // Only the worker path is guarded. A timer handler that fires during the event-loop wait would
    // otherwise start a second statement on the same connection.
    if (performing_)
        throw DatabaseError(ErrorKind::Busy,
                            QStringLiteral("База данных ещё отвечает на предыдущий запрос; "
                                           "повторите действие, когда он закончится."));
    if (!runner_)
        runner_ = std::make_unique<internal::StatementRunner>();
    performing_ = true;
    cancelled_ = false;
    // Done clears performing_ on every exit from perform, including an exception.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{performing_};
    // A statement with no time-out of its own gets the default limit: timeoutSeconds 0 gives a
    // limit of 30, and 45 stays 45.
    const int limit = timeoutSeconds > 0 ? timeoutSeconds : kDefaultCancelSeconds;
    const QString what = waitingFor_.isEmpty() ? QStringLiteral("ответ базы данных") : waitingFor_;
    const bool cancellable = cancellable_;
    const auto describe = [this, limit, what, cancellable](int seconds) {
        WaitState state;
        state.what = what;
        state.seconds = seconds;
        // A cancellable wait offers cancel from the first second. Any other wait offers it once
        // the wait reaches the limit: with a limit of 30, it is not offered at 29 seconds and is
        // offered at 30.
        if (cancellable || seconds >= limit)
            state.cancel = [this] { cancelStatement(); };
        return state;
    };
    try {
        runner_->runWaiting(work, waitHook_, describe);
    } catch (const DatabaseError& e) {
        // A time-out or a lost link that beat the cancel is what the user is told.
        if (!cancelled_ || e.connectionLost() || e.kind() == ErrorKind::TimedOut)
            throw;
        throw DatabaseError(ErrorKind::TimedOut,
                            QStringLiteral("Запрос прерван по вашей команде: %1.").arg(what));
    }
}

void Connection::performQuery(int timeoutSeconds, RowSink& sink,
                              const std::function<void(RowSink&)>& work) {
    if (!offThread()) {
        work(sink);
        return;
    }
    // The runner is made here as well as in perform, because ColumnsOnCaller needs it before
    // perform runs.
    if (!runner_)
        runner_ = std::make_unique<internal::StatementRunner>();
    ColumnsOnCaller onCaller(sink, *runner_);
    perform(timeoutSeconds, [&] { work(onCaller); });
}

void Connection::setConnectionString(const QString& text) {
    settings_ = ConnectionString(text);
}

void Connection::setDriverFactory(DriverFactory factory) {
    factory_ = std::move(factory);
}

void Connection::open() {
    if (connected())
        return;
    // A driver left over, for example one that found its link lost and closed itself, is dropped
    // before a new one is made.
    driver_.reset();
    std::unique_ptr<Driver> d = factory_ ? factory_(settings_) : makeDefaultDriver(settings_);
    if (!d)
        throw DatabaseError(
            QStringLiteral("Для этой строки подключения нет драйвера базы данных."));
    // The listener sees the session statements in order before they are sent, as it does for every
    // other statement.
    if (onStatement) {
        for (const QString& sql : sessionStatements_)
            onStatement(sql);
    }
    {
        // A host that takes the connection and never answers may be given up on at once.
        WaitPurpose purpose(*this, QStringLiteral("соединение с сервером"), true);
        // opening_ lets cancelStatement reach the driver while open() runs. Opened clears it again
        // even when the open throws.
        opening_ = d.get();
        struct Opened {
            Driver*& opening;
            ~Opened() { opening = nullptr; }
        } opened{opening_};
        // Limit 0 means the default cancel limit, but the purpose above makes the open cancellable
        // at once.
        perform(0, [&] {
            d->open(settings_);
            for (const QString& sql : sessionStatements_)
                d->execute(sql);
        });
    }
    // driver_ is set only after the open and all session statements succeed. On any failure d is
    // destroyed and the connection stays closed.
    driver_ = std::move(d);
    Q_EMIT opened();
}

void Connection::close() {
    if (!driver_)
        return;
    // closing is emitted while the driver still exists.
    Q_EMIT closing();
    // Closed where it was used; no event loop runs while a connection goes away.
    if (runner_ && !runner_->onWorker())
        runner_->runBlocking([this] { driver_->close(); });
    else
        driver_->close();
    driver_.reset();
}

bool Connection::connected() const {
    return driver_ && driver_->isOpen();
}

void Connection::setSessionStatements(const QStringList& statements) {
    sessionStatements_ = statements;
}

Driver& Connection::driver() {
    // The call may throw when the connection cannot be opened.
    open();
    return *driver_;
}

int Connection::execute(const QString& sql, const std::vector<QVariant>& binds) {
    Driver& d = driver();
    if (onStatement)
        onStatement(sql);
    int rows = -1;
    // Limit 0 gives execute no time-out of its own, so cancel is offered after the default limit.
    perform(0, [&] { rows = d.execute(sql, binds).rowsAffected; });
    return rows;
}

Result Connection::query(const QString& sql, const std::vector<QVariant>& binds,
                         int timeoutSeconds) {
    Driver& d = driver();
    if (onStatement)
        onStatement(sql);
    Result result;
    // The same timeoutSeconds reaches the driver and also sets perform's cancel limit.
    perform(timeoutSeconds, [&] { result = d.execute(sql, binds, timeoutSeconds); });
    return result;
}

void Connection::query(const QString& sql, const std::vector<QVariant>& binds, int timeoutSeconds,
                       RowSink& sink) {
    Driver& d = driver();
    if (onStatement)
        onStatement(sql);
    // s is the caller's sink when run inline, or the ColumnsOnCaller wrapper when run on the
    // worker.
    performQuery(timeoutSeconds, sink, [&](RowSink& s) { d.query(sql, binds, timeoutSeconds, s); });
}

Result Connection::callProcedure(const QString& name, Parameters& parameters, int timeoutSeconds) {
    Driver& d = driver();
    // The listener receives the procedure name, not an SQL text.
    if (onStatement)
        onStatement(name);
    Result result;
    perform(timeoutSeconds, [&] { result = d.callProcedure(name, parameters, timeoutSeconds); });
    return result;
}

void Connection::queryProcedure(const QString& name, Parameters& parameters, int timeoutSeconds,
                                RowSink& sink) {
    Driver& d = driver();
    if (onStatement)
        onStatement(name);
    performQuery(timeoutSeconds, sink,
                 [&](RowSink& s) { d.queryProcedure(name, parameters, timeoutSeconds, s); });
}

QVariant Connection::lastInsertId() {
    Driver& d = driver();
    QVariant id;
    perform(0, [&] { id = d.lastInsertId(); });
    return id;
}

} // namespace db
