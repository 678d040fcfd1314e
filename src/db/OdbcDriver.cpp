// The SQL Server driver: an ODBC connection handle of its own, statements on it, lost links.
#include "db/OdbcDriver.h"

#include "db/DatabaseError.h"
#include "db/FreeTds.h"
#include "db/OdbcDiagnostics.h"
#include "db/OdbcStatement.h"
#include "db/OdbcValueCodec.h"
#include "db/SqlBrowser.h"

#include <QStringList>

#include <iterator>

#include <sql.h>
#include <sqlext.h>

namespace db {

namespace {

const QString noConnection = QStringLiteral("The connection is not open.");

// If the attribute cannot be read, the link counts as alive, so only a driver that confirms a dead
// connection triggers the close-and-report path.
bool connectionDead(SQLHDBC connection) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQL_SUCCEEDED(
               SQLGetConnectAttrW(connection, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)) &&
           dead == SQL_CD_TRUE;
}

} // namespace

// Names the statement that runs now for cancel(); cleared before the handle is freed.
class RunningStatement {
public:
    // Constructing this publishes the handle under runningMutex_, so cancel() on another thread
    // sees it. In execute() it is declared after the Statement, so it is destroyed first: running_
    // is cleared before the handle is freed.
    RunningStatement(OdbcDriver& driver, const odbc::Statement& statement)
        : driver_(driver) {
        std::lock_guard lock(driver_.runningMutex_);
        driver_.running_ = statement.handle();
    }
    ~RunningStatement() {
        std::lock_guard lock(driver_.runningMutex_);
        driver_.running_ = nullptr;
    }
    RunningStatement(const RunningStatement&) = delete;
    RunningStatement& operator=(const RunningStatement&) = delete;

private:
    OdbcDriver& driver_;
};

void OdbcDriver::cancel() {
    std::lock_guard lock(runningMutex_);
    // The lock is held during SQLCancel, so the statement cannot clear running_ and free its
    // handle in the middle of the call.
    if (running_ != nullptr) {
        SQLCancel(static_cast<SQLHSTMT>(running_));
    } else if (loginFrom_) {
        // ODBC cancels no login; cutting its link ends it at once. A connect that has not
        // reached the host yet ends with the login time-out.
        const odbc::LinkSocket link =
            odbc::LinkSocket::appeared(*loginFrom_, odbc::LinkSocket::connectedTcp(), loginPort_);
        // The socket that has appeared since the login began, on loginPort_, is shut down. The
        // flag stays true once any cancel has cut a link.
        loginCancelled_ = link.shutDown() || loginCancelled_;
    }
}

QString instanceNotFoundMessage(const QString& dataSource) {
    return QStringLiteral("Экземпляр SQL Server «%1» не найден: служба SQL Server Browser на "
                          "сервере не ответила. Укажите сервер в виде ИМЯ,ПОРТ (имя или адрес "
                          "сервера, запятая, порт TCP), тогда служба не нужна.")
        .arg(dataSource.trimmed());
}

QString connectionLostMessage() {
    return QStringLiteral("Связь с сервером потеряна: команда не выполнена, изменения не "
                          "сохранены. Следующая команда снова подключится к серверу.");
}

QString serverUnreachableMessage() {
    return QStringLiteral("Сервер не ответил: подключиться не удалось (ожидание до %1 с). "
                          "Проверьте сеть и адрес сервера.")
        .arg(OdbcDriver::kLoginTimeoutSeconds);
}

// Example: "dbo.P;2" with a ReturnValue, an Input and an Output parameter gives name "dbo.P", two
// markers and "{? = call dbo.P(?,?)}". With no parameters it gives "{call dbo.P}".
QString odbcCallEscape(const QString& procedureName, const std::vector<Parameter>& parameters) {
    const QString name = procedureName.section(QLatin1Char(';'), 0, 0).trimmed();
    const bool returns =
        !parameters.empty() && parameters.front().direction == ParameterDirection::ReturnValue;
    const qsizetype arguments = static_cast<qsizetype>(parameters.size()) - (returns ? 1 : 0);
    QStringList markers;
    for (qsizetype i = 0; i < arguments; ++i)
        markers << QStringLiteral("?");
    QString call = returns ? QStringLiteral("{? = call ") : QStringLiteral("{call ");
    call += name;
    if (arguments > 0)
        call += QLatin1Char('(') + markers.join(QLatin1Char(',')) + QLatin1Char(')');
    return call + QLatin1Char('}');
}

OdbcDriver::OdbcDriver() = default;

OdbcDriver::~OdbcDriver() {
    close();
}

void OdbcDriver::open(const ConnectionString& settings) {
    // A string that names its own driver goes to ODBC as it is, with no instance lookup and port
    // 0, so the login socket is not told apart by port.
    if (settings.contains(QStringLiteral("Driver"))) {
        openOdbc(settings.text());
        return;
    }
    const ServerAddress address = serverAddress(settings.dataSource());
    ConnectionString target = settings;
    // Only "HOST\INSTANCE" without a port asks the browser; a missing answer throws 08001 with the
    // instance message.
    if (!address.instance.isEmpty() && address.port.isEmpty()) {
        // The browser is asked here, within a bound, so that a silent one cannot hold the
        // sign-in (which opens twice) past the login time-out.
        const auto port =
            instancePort(address.host, address.instance, kSqlBrowserPort, kInstanceLookupMs);
        if (!port)
            throw DatabaseError(instanceNotFoundMessage(settings.dataSource()),
                                QStringLiteral("08001"));
        // The found host and port are appended as a new Data Source. The port passed to openOdbc
        // is read back from it, and is 0 when the address names none.
        target = ConnectionString(settings.text() + QStringLiteral(";Data Source=") + address.host +
                                  QLatin1Char(',') + QString::number(*port));
    }
    openOdbc(freeTdsConnectionString(target), serverAddress(target.dataSource()).port.toInt());
    if (dbmsName_.contains(QLatin1String("SQL Server"), Qt::CaseInsensitive)) {
        // A server (or database) set to NOCOUNT sends updates without their counts, and a
        // post could not tell a written row from a conflict.
        execute(QStringLiteral("SET NOCOUNT OFF"));
    }
}

void OdbcDriver::openOdbc(const QString& odbcConnectionString) {
    openOdbc(odbcConnectionString, 0);
}

void OdbcDriver::openOdbc(const QString& odbcConnectionString, int port) {
    // Handles from an earlier open are released first, so reopening never leaks them.
    close();
    SQLHENV environment = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment)))
        throw DatabaseError(QStringLiteral("The ODBC driver manager cannot be used."));
    // Stored before the connection is allocated, so the close() on a failed allocation frees the
    // environment too.
    environment_ = environment;
    SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION,
                  reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(SQL_OV_ODBC3)), 0);
    SQLHDBC connection = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment, &connection))) {
        DatabaseError error = odbc::diagnosticsError(SQL_HANDLE_ENV, environment);
        close();
        throw error;
    }
    connection_ = connection;
    SQLSetConnectAttrW(connection, SQL_ATTR_LOGIN_TIMEOUT,
                       reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kLoginTimeoutSeconds)), 0);
    const QString text = odbcConnectionString; // stays alive and terminated for the call
    SQLWCHAR completed[1024];
    SQLSMALLINT completedLength = 0;
    // Snapshot of the TCP sockets before the connect; cancel() and link_ both pick out the login's
    // socket as the one that was not in it.
    const auto socketsBefore = odbc::LinkSocket::connectedTcp();
    {
        // Published under the lock so that a cancel() from another thread during SQLDriverConnectW
        // finds the login it may cut.
        std::lock_guard lock(runningMutex_);
        loginFrom_ = socketsBefore;
        loginPort_ = port;
        loginCancelled_ = false;
    }
    const SQLRETURN rc = SQLDriverConnectW(
        connection, nullptr, const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16())),
        SQL_NTS, completed, static_cast<SQLSMALLINT>(std::size(completed)), &completedLength,
        SQL_DRIVER_NOPROMPT);
    bool cancelled = false;
    {
        std::lock_guard lock(runningMutex_);
        loginFrom_.reset();
        cancelled = loginCancelled_;
    }
    // A login that succeeded but was cancelled meanwhile is also undone. Diagnostics are read
    // before the handle is freed, and connection_ is nulled first, so close() does not disconnect
    // or free it a second time.
    if (!SQL_SUCCEEDED(rc) || cancelled) {
        DatabaseError error = odbc::diagnosticsError(SQL_HANDLE_DBC, connection);
        if (SQL_SUCCEEDED(rc))
            SQLDisconnect(connection);
        SQLFreeHandle(SQL_HANDLE_DBC, connection);
        connection_ = nullptr;
        close();
        if (cancelled)
            throw DatabaseError(QStringLiteral("Соединение с сервером прервано."));
        // A failed connect (08001) or a time-out (HYT00) gets the unreachable-server text in
        // front, keeping the driver's own message, state and native number.
        if (error.sqlState() == QLatin1String("08001") ||
            error.sqlState() == QLatin1String("HYT00"))
            throw DatabaseError(serverUnreachableMessage() + u'\n' + error.message(),
                                error.sqlState(), error.nativeError());
        throw error;
    }
    link_ = odbc::LinkSocket::appeared(socketsBefore, odbc::LinkSocket::connectedTcp(), port);
    SQLWCHAR name[256] = {};
    SQLSMALLINT length = 0;
    // The length comes in bytes; it is divided into UTF-16 units and capped at 255 to stay within
    // the buffer.
    if (SQL_SUCCEEDED(SQLGetInfoW(connection, SQL_DBMS_NAME, name, sizeof(name), &length)))
        dbmsName_ =
            QString::fromUtf16(reinterpret_cast<const char16_t*>(name),
                               std::min<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 255));
    // The codec follows the DBMS name, which is empty when the name could not be read.
    codec_ = odbc::ValueCodec::forDbms(dbmsName_);
}

// Each handle is nulled once freed, so close() can be called again, as the destructor and openOdbc
// do.
void OdbcDriver::close() {
    if (connection_) {
        SQLDisconnect(connection_);
        SQLFreeHandle(SQL_HANDLE_DBC, connection_);
        connection_ = nullptr;
    }
    if (environment_) {
        SQLFreeHandle(SQL_HANDLE_ENV, environment_);
        environment_ = nullptr;
    }
    dbmsName_.clear();
    codec_.reset();
    link_ = {};
}

bool OdbcDriver::isOpen() const {
    return connection_ != nullptr;
}

const odbc::ValueCodec& OdbcDriver::codec() const {
    // codec_ is set only by a successful open, so a closed driver fails here with 08003.
    if (!codec_)
        throw DatabaseError(noConnection, QStringLiteral("08003"));
    return *codec_;
}

void* OdbcDriver::connectionHandle() const {
    if (!isOpen())
        throw DatabaseError(noConnection, QStringLiteral("08003"));
    return connection_;
}

void OdbcDriver::failOnConnection() {
    DatabaseError error = odbc::diagnosticsError(SQL_HANDLE_DBC, connectionHandle());
    // Either the error's state or the driver's dead flag is enough to close and report 08S01. Any
    // other error is rethrown unchanged and the connection stays open.
    if (error.connectionLost() || connectionDead(connection_)) {
        close();
        throw DatabaseError(connectionLostMessage() + u'\n' + error.message(),
                            QStringLiteral("08S01"), error.nativeError());
    }
    throw error;
}

template <typename Work> Result OdbcDriver::guarded(Work work) {
    // Taken before the work runs, so a closed driver throws 08003 without retrying, and the dead
    // check asks about the handle the work used.
    SQLHDBC connection = connectionHandle();
    try {
        return work(connection);
    } catch (const DatabaseError& error) {
        if (!error.connectionLost() && !connectionDead(connection))
            throw;
        // The driver keeps calling a dead connection open; only a new one can work again.
        close();
        // A link cut at a time-out says so itself, and does not claim that nothing was saved.
        if (error.sqlState() == QLatin1String("HYT00"))
            throw;
        throw DatabaseError(connectionLostMessage() + u'\n' + error.message(),
                            QStringLiteral("08S01"), error.nativeError());
    }
}

Result OdbcDriver::execute(const QString& sql, const std::vector<QVariant>& binds,
                           int timeoutSeconds) {
    std::vector<odbc::Argument> arguments;
    arguments.reserve(binds.size());
    // Values are encoded by the codec before guarded() runs; on a closed connection codec() throws
    // 08003 here.
    for (const QVariant& value : binds) {
        odbc::Argument argument;
        argument.value = codec().bound(value);
        arguments.push_back(std::move(argument));
    }
    return guarded([&](void* connection) {
        odbc::Statement statement(connection, link_);
        RunningStatement running(*this, statement);
        // A time-out of zero or less means kDefaultTimeoutSeconds, 30 s.
        return statement.run(sql, arguments,
                             timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds);
    });
}

Result OdbcDriver::callProcedure(const QString& name, Parameters& parameters, int timeoutSeconds) {
    std::vector<odbc::Argument> arguments;
    arguments.reserve(static_cast<size_t>(parameters.count()));
    // Arguments keep the parameters' order, so index i of both refers to the same parameter when
    // values are copied back below.
    for (const Parameter& p : parameters.items()) {
        odbc::Argument argument;
        argument.name = p.name;
        argument.direction = p.direction;
        argument.type = p.type;
        argument.size = p.size;
        argument.value = p.value;
        arguments.push_back(std::move(argument));
    }
    Result result = guarded([&](void* connection) {
        odbc::Statement statement(connection, link_);
        RunningStatement running(*this, statement);
        return statement.run(odbcCallEscape(name, parameters.items()), arguments,
                             timeoutSeconds > 0 ? timeoutSeconds : kDefaultTimeoutSeconds);
    });
    // Only output, in/out and return-value parameters take the values left in the arguments that
    // were passed to run; inputs keep theirs.
    for (int i = 0; i < parameters.count(); ++i) {
        if (parameters[i].direction != ParameterDirection::Input)
            parameters[i].value = arguments[static_cast<size_t>(i)].value;
    }
    return result;
}

QVariant OdbcDriver::lastInsertId() {
    const Result result = execute(codec().lastInsertIdQuery());
    // No row or no column yields a null QVariant. A value that is not a whole number is returned
    // as it came.
    if (result.rows.empty() || result.rows.front().empty())
        return {};
    const QVariant id = result.rows.front().front();
    bool ok = false;
    const qlonglong key = id.toLongLong(&ok);
    if (!ok)
        return id;
    // Example: 42 comes back as qint32, 5000000000 as qint64.
    if (key >= std::numeric_limits<qint32>::min() && key <= std::numeric_limits<qint32>::max())
        return QVariant::fromValue<qint32>(static_cast<qint32>(key));
    return QVariant::fromValue<qint64>(key);
}

void OdbcDriver::setAutoCommit(bool on) {
    const SQLULEN mode = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    // A failure here goes through failOnConnection, which always throws.
    if (!SQL_SUCCEEDED(SQLSetConnectAttrW(connectionHandle(), SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(mode), 0)))
        failOnConnection();
}

void OdbcDriver::beginTransaction() {
    // A transaction is autocommit turned off; commit() and rollback() turn it back on.
    setAutoCommit(false);
}

void OdbcDriver::commit() {
    // If ending the transaction fails, the exception skips the restore and autocommit stays off.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connectionHandle(), SQL_COMMIT)))
        failOnConnection();
    setAutoCommit(true);
}

void OdbcDriver::rollback() {
    // Same order as commit(): the transaction is ended before autocommit is restored, and a
    // failure leaves autocommit off.
    if (!SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, connectionHandle(), SQL_ROLLBACK)))
        failOnConnection();
    setAutoCommit(true);
}

} // namespace db
