// GET_USER's answers and the server's login check, through the client's own statement.
#include "ServerFixture.h"

using namespace embeddedtest;

namespace {

// Both a wrong password and an unknown login get this one message, so the answer does not tell
// which of the two failed.
const QString WrongLogin = QStringLiteral("Неверно ввели логин или пароль.");

// Adds nothing to the fixture. getUser, signIn, connect, errorOf, now, path and the user ids all
// come from ServerFixture.
class SignIn : public ServerFixture {};

} // namespace

TEST_F(SignIn, PlainSignInHandsOutAWorkingLoginThatOpens) {
    // As these tests read the row: 0 and 1 hold credentials, 2 the user id, 3 the password state
    // in days, 4 a message that is empty on success, and 5 a client-version code.
    const auto row = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"));
    EXPECT_FALSE(row[0].toString().isEmpty());
    EXPECT_EQ(row[2].toInt(), userId);
    EXPECT_EQ(row[3].toInt(), 80); // set ten days ago, 90-day life
    EXPECT_EQ(row[4].toString(), QString());
    EXPECT_EQ(row[5].toInt(), 0);

    // A login typed in mixed case still signs in, so logins are matched without regard to case.
    auto work = signIn(QStringLiteral("IvAnOvA"));
    const db::Result groups =
        work->query(QStringLiteral("SELECT  id_group, p20 FROM group_form where o_z = 1 AND  "
                                   "id_login = ") +
                    QString::number(userId) + QStringLiteral(" GROUP BY id_group, p20"));
    ASSERT_EQ(groups.rows.size(), 1u);
    EXPECT_EQ(groups.rows[0][1].toString(), QStringLiteral("ПИ-21"));

    // Every call is recorded with the address and computer it was given.
    embedded::ServerAdmin admin(path);
    const db::Result calls = admin.exec(
        QStringLiteral("SELECT address, computer, outcome FROM kel_srv_signin ORDER BY id_signin"));
    // Two rows so far: one for the getUser call and one for the sign-in.
    ASSERT_EQ(calls.rows.size(), 2u);
    EXPECT_EQ(calls.rows[0][0].toString(), QStringLiteral("10.0.0.7"));
    EXPECT_EQ(calls.rows[0][1].toString(), QStringLiteral("PC-7"));
    EXPECT_EQ(calls.rows[0][2].toString(), QStringLiteral("signed in"));
}

TEST_F(SignIn, WrongPasswordOrUnknownLoginAnswersOneMessageAndNoCredentials) {
    // A password differing only in case, an unknown login, and an empty password.
    for (const auto& [login, password] :
         {std::pair{QStringLiteral("ivanova"), QStringLiteral("Secret1")},
          std::pair{QStringLiteral("nobody"), QStringLiteral("secret1")},
          std::pair{QStringLiteral("ivanova"), QString()}}) {
        const auto row = getUser(login, password);
        EXPECT_EQ(row[4].toString(), WrongLogin) << login.toStdString();
        EXPECT_EQ(row[0].toString(), QString());
        EXPECT_EQ(row[1].toString(), QString());
        // Code 0 in column 5 means no update is demanded.
        EXPECT_EQ(row[5].toInt(), 0);
    }
}

TEST_F(SignIn, FiveFailuresInARowLockTheAccountForFifteenMinutes) {
    // A success in between starts the count again.
    for (int i = 0; i < 4; ++i)
        getUser(QStringLiteral("ivanova"), QStringLiteral("bad"));
    // This success comes after four failures and resets the count, so the next four failures still
    // get the plain message.
    EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"))[4].toString(),
              QString());
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("bad"))[4].toString(),
                  WrongLogin);

    // The fifth failure in a row locks the account.
    const QString locked = getUser(QStringLiteral("ivanova"), QStringLiteral("bad"))[4].toString();
    EXPECT_TRUE(locked.startsWith(QStringLiteral("Учетная запись заблокирована")))
        << locked.toStdString();
    EXPECT_TRUE(locked.contains(QStringLiteral("15 мин."))) << locked.toStdString();

    // Even the right password is refused while locked, without credentials.
    now = now.addSecs(14 * 60);
    // At 14 minutes into the 15-minute lock, the message shows 1 minute left.
    const auto during = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"));
    EXPECT_TRUE(during[4].toString().contains(QStringLiteral("1 мин.")))
        << during[4].toString().toStdString();
    EXPECT_EQ(during[0].toString(), QString());

    // At the full 15 minutes the lock has ended and the right password works.
    now = now.addSecs(60);
    EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"))[4].toString(),
              QString());
}

TEST_F(SignIn, PasswordStateCountsDaysLeftAndIsNegativeWhenRunOut) {
    const struct {
        int daysLater;
        int state;
    } cases[] = {{0, 80}, {80, 0}, {81, -1}, {100, -20}};
    for (const auto& c : cases) {
        // Each case counts from fixedNow, not from the previous case. Day 80 leaves 0 and still
        // signs in; day 81 gives -1 and no credentials.
        now = fixedNow().addDays(c.daysLater);
        const auto row = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"));
        EXPECT_EQ(row[3].toInt(), c.state) << c.daysLater;
        EXPECT_EQ(row[4].toString(), QString());
        // No working credentials until the password is changed.
        EXPECT_EQ(row[0].toString().isEmpty(), c.state < 0) << c.daysLater;
    }
    // An account an administrator just made must change its password first.
    const auto fresh = getUser(QStringLiteral("Новиков"), QStringLiteral("start"));
    // A newly made account answers a negative state at once.
    EXPECT_LT(fresh[3].toInt(), 0);
    EXPECT_EQ(fresh[2].toInt(), newUserId);
}

TEST_F(SignIn, PasswordChangeStoresTheNewDigestAndSignsIn) {
    // A wrong old password changes nothing.
    EXPECT_EQ(
        getUser(QStringLiteral("Новиков"), QStringLiteral("wrong"), QStringLiteral("Next_2"))[4]
            .toString(),
        WrongLogin);

    // The third argument is the new password. It takes effect and restarts the full 90-day life.
    const auto row =
        getUser(QStringLiteral("Новиков"), QStringLiteral("start"), QStringLiteral("Next_2"));
    EXPECT_EQ(row[4].toString(), QString());
    EXPECT_EQ(row[3].toInt(), 90);
    EXPECT_FALSE(row[0].toString().isEmpty());

    // The old password no longer works after the change.
    EXPECT_EQ(getUser(QStringLiteral("Новиков"), QStringLiteral("start"))[4].toString(),
              WrongLogin);
    auto work = signIn(QStringLiteral("новиков"), QStringLiteral("Next_2"));
    EXPECT_TRUE(work->connected());

    // Refused new passwords leave the password as it was.
    for (const auto& [candidate, message] :
         {std::pair{QString(), QStringLiteral("Новый пароль не может быть пустым.")},
          std::pair{QStringLiteral("Next_2"),
                    QStringLiteral("Новый пароль должен отличаться от прежнего.")}}) {
        // An empty password and one equal to the current password are both refused with their own
        // message.
        const auto refused =
            getUser(QStringLiteral("Новиков"), QStringLiteral("Next_2"), candidate);
        EXPECT_EQ(refused[4].toString(), message);
        EXPECT_EQ(refused[0].toString(), QString());
    }
    // The current password still works after both refusals.
    EXPECT_EQ(getUser(QStringLiteral("Новиков"), QStringLiteral("Next_2"))[4].toString(),
              QString());
}

TEST_F(SignIn, AnOutdatedClientIsToldToUpdateAndGetsNoCredentials) {
    // "NULL" asks for no password change; the fourth argument is the client's program text.
    const auto row = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"),
                             QStringLiteral("NULL"), QStringLiteral("KEL 13"));
    // Code 2 in column 5 tells the client to update.
    EXPECT_EQ(row[5].toInt(), 2);
    EXPECT_EQ(row[0].toString(), QString());

    embedded::ServerAdmin(path).setSetting(QStringLiteral("required_program"),
                                           QStringLiteral("KEL 15"));
    // After a later program is required, the fixture's default client is answered with 2 as well.
    EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"))[5].toInt(), 2);
}

TEST_F(SignIn, TheConnectionItselfChecksLoginPasswordCatalogAndFile) {
    // Only the check login opens a connection itself. Its wrong password and a user's own login
    // are both refused, while the check login in upper case is accepted.
    EXPECT_EQ(errorOf([&] { connect(CheckLogin, QStringLiteral("проверка1")); }),
              QStringLiteral("Ошибка входа пользователя \"kel_check\"."));
    EXPECT_EQ(errorOf([&] { connect(QStringLiteral("ivanova"), QStringLiteral("secret1")); }),
              QStringLiteral("Ошибка входа пользователя \"ivanova\"."));
    EXPECT_EQ(errorOf([&] { connect(QStringLiteral("KEL_CHECK"), CheckPassword); }), QString());

    // A separate Connection, so the catalog and the file in the text can be changed.
    db::Connection c;
    c.setDriverFactory(embedded::driverFactory());
    c.setConnectionString(
        QString(connectionText(CheckLogin, CheckPassword)).replace("Catalog=KEL", "Catalog=Other"));
    EXPECT_EQ(errorOf([&] { c.open(); }),
              QStringLiteral("Не удается открыть базу данных \"Other\", запрашиваемую именем "
                             "входа. Не удалось выполнить вход."));
    const QString missing = dir.path(QStringLiteral("none.sqlite"));
    c.setConnectionString(QStringLiteral("User ID=kel_check;Password=x;Data Source=") + missing);
    EXPECT_TRUE(errorOf([&] { c.open(); }).contains(QStringLiteral("не найден")));
    // Opening a missing file fails and does not create it.
    EXPECT_FALSE(QFile::exists(missing));
}

// Anyone with the settings file can send failures for invented logins: they neither free a
// locked account nor push out the history of real logins, which each keep their newest rows.
TEST_F(SignIn, AFloodOfInventedLoginsNeitherFreesALockNorErasesRealHistory) {
    embedded::ServerAdmin admin(path);
    // Small log limits make the flood push rows out. The throttle is raised to 1000 so the twelve
    // failures are not cut off by it.
    for (const auto& [name, value] :
         {std::pair{"lockout_rows", "3"}, std::pair{"signin_log_rows", "3"},
          std::pair{"signin_rows_per_login", "4"}, std::pair{"failed_checks_per_minute", "1000"}})
        admin.setSetting(QLatin1String(name), QLatin1String(value));
    // The new account's first call records "password expired".
    EXPECT_LT(getUser(QStringLiteral("Новиков"), QStringLiteral("start"))[3].toInt(), 0);
    for (int i = 0; i < 3; ++i) // a user's count that is not yet a lock stays too
        getUser(QStringLiteral("Новиков"), QStringLiteral("bad"));
    // Five failures in a row lock the seeded user.
    for (int i = 0; i < 5; ++i)
        getUser(QStringLiteral("ivanova"), QStringLiteral("bad"));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(getUser(QStringLiteral("flood%1").arg(i), QStringLiteral("x"))[4].toString(),
                  WrongLogin);

    const auto locked = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"));
    EXPECT_TRUE(locked[4].toString().startsWith(QStringLiteral("Учетная запись заблокирована")))
        << locked[4].toString().toStdString();
    EXPECT_EQ(locked[0].toString(), QString());
    // The new account's three failures are still counted after the flood.
    EXPECT_EQ(admin
                  .exec(QStringLiteral("select failures from kel_srv_lockout "
                                       "where login_key = 'новиков'"))
                  .rows.at(0)
                  .at(0)
                  .toInt(),
              3);

    // The inner ORDER BY puts each login's outcomes in call order. The seeded user made six calls,
    // and the newest four remain: two wrong passwords, "locked now" and "locked".
    const db::Result history = admin.exec(QStringLiteral(
        "SELECT login_key, count(*), group_concat(outcome, ',') FROM "
        "(SELECT login_key, outcome FROM kel_srv_signin ORDER BY id_signin) GROUP BY login_key "
        "ORDER BY login_key"));
    QStringList rows;
    for (const auto& r : history.rows)
        rows << r[0].toString() + QLatin1Char(' ') + r[1].toString() + QLatin1Char(' ') +
                    r[2].toString();
    // Invented logins share the newest rows of the log (three here).
    EXPECT_EQ(rows, QStringList({QStringLiteral("flood10 1 unknown login"),
                                 QStringLiteral("flood11 1 unknown login"),
                                 QStringLiteral("ivanova 4 wrong password,wrong password,"
                                                "locked now,locked"),
                                 QStringLiteral("новиков 4 password expired,wrong password,"
                                                "wrong password,wrong password")}));
}

TEST_F(SignIn, FailedChecksOfAllLoginsTogetherAreLimitedPerMinute) {
    embedded::ServerAdmin(path).setSetting(QStringLiteral("failed_checks_per_minute"),
                                           QStringLiteral("3"));
    // Three failures by three different logins use up the shared limit of 3.
    for (const char* login : {"a", "b", "ivanova"})
        EXPECT_EQ(getUser(QLatin1String(login), QStringLiteral("bad"))[4].toString(), WrongLogin);
    // Past the limit no password is checked, the right one neither, and nothing is counted.
    now = now.addSecs(59);
    const auto refused = getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"));
    EXPECT_EQ(refused[4].toString(), QStringLiteral("Слишком много неудачных попыток входа за "
                                                    "последнюю минуту. Повторите вход через "
                                                    "минуту."));
    EXPECT_EQ(refused[0].toString(), QString());
    // User id 0: the login is not even looked up.
    EXPECT_EQ(refused[2].toInt(), 0);
    // At 61 seconds the first failures have left the minute and checks resume.
    now = now.addSecs(2);
    EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"))[4].toString(),
              QString());
}

// A file made before the log was bounded per login gets its columns when it is opened.
TEST_F(SignIn, AFileFromBeforeTheBoundedLogStillSignsIn) {
    {
        // Scoped, so this admin object is gone before the sign-in calls run.
        embedded::ServerAdmin admin(path);
        // Puts the file back in its earlier shape: no login_key or known columns, no throttle
        // table, and one old row holding only a login.
        for (const char* sql :
             {"DROP INDEX kel_srv_signin_login", "DROP INDEX kel_srv_signin_known",
              "ALTER TABLE kel_srv_signin DROP COLUMN login_key",
              "ALTER TABLE kel_srv_signin DROP COLUMN known", "DROP TABLE kel_srv_throttle",
              "INSERT INTO kel_srv_signin (at, login, outcome) VALUES "
              "('2024-01-01 10:00:00', 'IVANOVA', 'signed in')"})
            admin.exec(QLatin1String(sql));
    }
    // This first call opens the file, which gets its columns back.
    getUser(QStringLiteral("nobody"), QStringLiteral("bad"));
    EXPECT_EQ(getUser(QStringLiteral("ivanova"), QStringLiteral("secret1"))[4].toString(),
              QString());
    const db::Result rows = embedded::ServerAdmin(path).exec(
        QStringLiteral("SELECT login_key, known FROM kel_srv_signin ORDER BY id_signin"));
    // The old row has login_key filled in lower case and known = 1. The invented login has known =
    // 0, and the new sign-in has known = 1.
    ASSERT_EQ(rows.rows.size(), 3u);
    EXPECT_EQ(rows.rows[0][0].toString(), QStringLiteral("ivanova"));
    EXPECT_EQ(rows.rows[0][1].toInt(), 1);
    EXPECT_EQ(rows.rows[1][1].toInt(), 0);
    EXPECT_EQ(rows.rows[2][1].toInt(), 1);
}
