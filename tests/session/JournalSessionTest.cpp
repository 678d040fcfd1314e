// The journal's post and deletion steps on a real embedded database, with no window: the rows,
// their KEL_LOG records and the undo history they leave.
#include "support/DataModuleCore.h"

#include "db/DatabaseWait.h"
#include "embedded/JournalColumns.h"
#include "embedded/ServerAdmin.h"
#include "session/JournalSession.h"
#include "session/StudentCodes.h"

#include <QDateTime>

#include <map>
#include <memory>

namespace {

using testsupport::DataModuleCore;

struct Shown {
    QString text, caption;
    data::MessageKind kind;
};

// Fixture that opens the journal as an ordinary user and builds a JournalSession over the shared
// data module. The session gets its user name and computer name from two callbacks, and records
// and undo steps are read back from the database file through a separate admin connection.
class JournalSessionTest : public DataModuleCore {
protected:
    void SetUp() override {
        DataModuleCore::SetUp();
        // Every message the data module would show is collected in shown instead, so a test can
        // check that a step stayed silent or warned exactly once.
        dm.ShowMessage = [this](const QString& text, const QString& caption,
                                data::MessageKind kind) {
            shown.push_back({text, caption, kind});
        };
        // ASSERT_NO_FATAL_FAILURE ends SetUp at the first failed step, so no test runs on a
        // journal that was never opened.
        ASSERT_NO_FATAL_FAILURE(connectAsUser());
        view.select(Group, Semester, Discipline, Examination);
        view.gridSource = &dm.DS_SP_Sort;
        view.columnTitle = QStringLiteral("Оценка");
        ASSERT_NO_FATAL_FAILURE(loadJournal());
        // The session is built only after the journal is loaded. The computer callback reads the
        // field each time it is called, so a test that changes computer changes the later records
        // too.
        session = std::make_unique<session::JournalSession>(
            dm, [] { return QStringLiteral("O'Neil"); }, [this] { return computer; });
    }
    // The session is destroyed here, before the data module it was given goes away with the
    // fixture.
    void TearDown() override { session.reset(); }

    db::DataSet& journal() { return dm.ADO_SP_Sort; }
    // EXPECT rather than ASSERT: if the student is missing, the failure is reported and the key of
    // whatever row is current is returned.
    int rowOf(int student) {
        EXPECT_TRUE(journal().locate(QStringLiteral("id_student"), student));
        return journal().fieldByName(QStringLiteral("id_mark_mag"))->asInteger();
    }
    // Leaves the journal in edit state with the mark typed but unposted; the caller posts or
    // cancels.
    void typeMark(int student, int mark) {
        rowOf(student);
        journal().edit();
        journal().fieldByName(QStringLiteral("id_estimation"))->setValue(mark);
    }
    // Each KEL_LOG row in id_log order, with columns by position: 0 table, 1 row_id, 2 descr, 3
    // KEL_User, 4 comp, 5 log_date. The tests index records in that order.
    std::vector<std::vector<QVariant>> log() {
        embedded::ServerAdmin admin(path);
        std::vector<std::vector<QVariant>> rows;
        for (const auto& row :
             admin
                 .exec(QStringLiteral("SELECT [table], row_id, descr, KEL_User, comp, log_date "
                                      "FROM KEL_LOG ORDER BY id_log"))
                 .rows)
            rows.emplace_back(row.begin(), row.end());
        return rows;
    }
    // The owner's trigger aborts every insert into KEL_LOG with a permission-denied text. Any step
    // that needs a record then fails on the server until the trigger is dropped.
    void refuseRecords() {
        asOwner({QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON KEL_LOG BEGIN "
                                "SELECT RAISE(ABORT, 'The INSERT permission was denied on the "
                                "object ''KEL_LOG''.'); END")});
    }

    // The backslash is part of the name; the tests expect it unchanged in KEL_LOG.comp.
    QString computer = QStringLiteral("PC-7\\10.0.0.7");
    std::vector<Shown> shown;
    std::unique_ptr<session::JournalSession> session;
};

TEST_F(JournalSessionTest, APostStoresTheSelectionLogsOnlyTheUsersChangeAndKeepsOneUndoStep) {
    // The selection differs from the row's own keys: the row takes them, the log does not
    // report them, and the record names who and where, apostrophe and all.
    view.select(6, 3, 12, Examination);
    const int row = rowOf(9);
    const QVariant estimationBefore = stored(QStringLiteral("id_estimation"), row);
    // Two seconds either side allow for clock rounding between the test and the stored log_date.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    typeMark(9, 5);
    journal().post();

    EXPECT_EQ(stored(QStringLiteral("id_group"), row).toInt(), 6);
    EXPECT_EQ(stored(QStringLiteral("id_semester"), row).toInt(), 3);
    EXPECT_EQ(stored(QStringLiteral("id_discipline"), row).toInt(), 12);
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row).toInt(), 5);
    EXPECT_EQ(stored(QStringLiteral("id_student"), row).toInt(), 9);
    EXPECT_EQ(view.enabled, (std::vector<JournalSelector>{
                                JournalSelector::Group, JournalSelector::Semester,
                                JournalSelector::FormOfControl, JournalSelector::Discipline}));

    const auto records = log();
    // Only one record, though the three keys changed as well: just the typed mark is reported.
    ASSERT_EQ(records.size(), 1u);
    const auto& r = records.front();
    EXPECT_EQ(r[0].toString(), QStringLiteral("mark_mag"));
    EXPECT_EQ(r[1].toInt(), row);
    // A null before-value is written as NULL. For an unmarked row the text reads: Поле
    // "id_estimation" изменило значение "NULL" на "5".
    EXPECT_EQ(r[2].toString(), QStringLiteral("Поле \"id_estimation\" изменило значение \"") +
                                   (estimationBefore.isNull() ? QStringLiteral("NULL")
                                                              : estimationBefore.toString()) +
                                   QStringLiteral("\" на \"5\"."));
    EXPECT_EQ(r[3].toString(), QStringLiteral("O'Neil"));
    EXPECT_EQ(r[4].toString(), computer);
    const QDateTime logged = r[5].toDateTime();
    EXPECT_TRUE(logged >= before && logged <= QDateTime::currentDateTime().addSecs(2))
        << r[5].toString().toStdString();

    // One post makes one undo step, and its first row change is this row's.
    ASSERT_EQ(session->history().steps(), 1);
    const session::RowChange& change = session->history().lastStep().front();
    EXPECT_EQ(change.key.toInt(), row);
    // The step may also hold the key fields; only the id_estimation entry decides markSeen.
    bool markSeen = false;
    for (const session::FieldChange& f : change.fields)
        if (f.field == QLatin1String("id_estimation"))
            markSeen = f.after.toInt() == 5 && f.before == estimationBefore;
    EXPECT_TRUE(markSeen) << "the undo step holds the mark as it was and as it is";
    EXPECT_TRUE(shown.empty());
}

TEST_F(JournalSessionTest, ARefusedRecordStoresNeitherRowNorStepAndTheRecordingGoesOn) {
    const int row = rowOf(8);
    const QVariant before = stored(QStringLiteral("id_estimation"), row);
    // The value before is read first, so the refusal cannot touch it.
    refuseRecords();

    // The first refusal goes on to the caller with the server's text; the row keeps the value.
    typeMark(8, 25);
    // ADD_FAILURE catches the case where post returns normally although the record was refused.
    try {
        journal().post();
        ADD_FAILURE() << "the refused post was taken as saved";
    } catch (const db::DatabaseError& e) {
        EXPECT_EQ(e.kind(), db::ErrorKind::AuditRefused);
        EXPECT_TRUE(e.message().startsWith(QStringLiteral(
            "Сервер не принял запись журнала изменений (KEL_LOG), поэтому изменение не "
            "сохранено.\n")))
            << e.message().toStdString();
    }
    // The journal stays in Edit with 25 still typed, so the user can post again.
    EXPECT_EQ(journal().state(), db::DataSetState::Edit);
    EXPECT_EQ(journal().fieldByName(QStringLiteral("id_estimation"))->value().toInt(), 25);

    // A later one is the data module's to report, with the same reason, and the post ends
    // silently; the value stays typed.
    EXPECT_THROW(journal().post(), db::Abort);
    EXPECT_EQ(journal().fieldByName(QStringLiteral("id_estimation"))->value().toInt(), 25);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, QStringLiteral("Warning!"));
    EXPECT_TRUE(shown[0].text.contains(QStringLiteral("KEL_LOG")));
    EXPECT_EQ(shown[0].kind, data::MessageKind::Warning);
    // The refusal left nothing behind: no stored value, no record, no undo step.
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row), before);
    EXPECT_TRUE(log().empty());
    EXPECT_EQ(session->history().steps(), 0);

    // Deleting takes its record with it, or stays undone.
    const int rows = journal().recordCount();
    // Cancel drops the typed 25 before the cursor moves to another row.
    journal().cancel();
    rowOf(7);
    // The deletion fails because its record is refused; the row count and the server row stay as
    // they were.
    EXPECT_THROW(journal().deleteRecord(), db::DatabaseError);
    EXPECT_EQ(journal().recordCount(), rows);
    EXPECT_TRUE(stored(QStringLiteral("id_mark_mag"), rowOf(7)).isValid());
    EXPECT_TRUE(log().empty());

    // Once the server takes records again, every change is recorded.
    asOwner({QStringLiteral("DROP TRIGGER refuse_log")});
    typeMark(8, 25);
    journal().post();
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row).toInt(), 25);
    const int deleted = rowOf(7);
    journal().deleteRecord();
    const auto records = log();
    // Two records in order: the post's and the deletion's.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0][1].toInt(), row);
    EXPECT_EQ(records[1][0].toString(), QStringLiteral("mark_mag"));
    EXPECT_EQ(records[1][1].toInt(), deleted);
    // Only the start of a deletion's text is fixed: it names the row key, and the rest varies.
    EXPECT_TRUE(records[1][2].toString().startsWith(
        QStringLiteral("Запись с уникальным номером - '%1' была удалена - (").arg(deleted)))
        << records[1][2].toString().toStdString();
    EXPECT_EQ(records[1][3].toString(), QStringLiteral("O'Neil"));
    EXPECT_FALSE(stored(QStringLiteral("id_mark_mag"), deleted).isValid());
    // Only the post added a step; the deletion added none.
    EXPECT_EQ(session->history().steps(), 1);
}

TEST_F(JournalSessionTest, AReopenedJournalLeavesNothingToUndoAndTheSessionGivesItsStepsBack) {
    typeMark(9, 3);
    journal().post();
    ASSERT_EQ(session->history().steps(), 1);
    // Reloading the journal empties the session's undo history.
    loadJournal();
    EXPECT_EQ(session->history().steps(), 0);

    // Without the session the journal posts with the data module's own rule and no record.
    session.reset();
    typeMark(9, 25);
    journal().post();
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), rowOf(9)).toInt(), 25);
    // The one record is the first post's; the post made without the session added none.
    EXPECT_EQ(log().size(), 1u);
}

TEST_F(JournalSessionTest, UndoPutsTheStepBackAsALoggedChangeUnlessAnotherUserChangedIt) {
    const int row = rowOf(9);
    const QVariant before = stored(QStringLiteral("id_estimation"), row);
    typeMark(9, 5);
    journal().post();
    typeMark(9, 3);
    journal().post();
    ASSERT_EQ(session->history().steps(), 2);

    // Another user writes over the last change: it is not taken back, nothing moves.
    asOwner(
        {QStringLiteral("UPDATE mark_mag SET id_estimation = 25 WHERE id_mark_mag = %1").arg(row)});
    // The refused undo names the student whose row changed and leaves the server, the journal, the
    // history and the log as they were.
    EXPECT_EQ(session->undoLastStep(),
              QStringLiteral("Запись студента \"Яковлев Яков\" изменил другой пользователь "
                             "после вас: отменить ваше изменение нельзя. Ничего не изменено."));
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row).toInt(), 25);
    EXPECT_EQ(journal().fieldByName(QStringLiteral("id_estimation"))->value().toInt(), 25)
        << "the journal shows what the server holds";
    EXPECT_EQ(session->history().steps(), 2);
    EXPECT_EQ(log().size(), 2u);

    // Put back as this user left it, the step goes, logged as any change is.
    asOwner(
        {QStringLiteral("UPDATE mark_mag SET id_estimation = 3 WHERE id_mark_mag = %1").arg(row)});
    // With the server back at 3 and the row reread, the journal agrees with the step's
    // after-value, so the undo is taken.
    journal().rereadRow();
    EXPECT_EQ(session->undoLastStep(), QString());
    // Undo pops the newer step (3 back to 5) and writes it like any user change, with its own
    // record.
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row).toInt(), 5);
    EXPECT_EQ(session->history().steps(), 1);
    const auto records = log();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2][2].toString(),
              QStringLiteral("Поле \"id_estimation\" изменило значение \"3\" на \"5\"."));
    EXPECT_EQ(records[2][3].toString(), QStringLiteral("O'Neil"));
    // The second undo restores the original value, null included, since the QVariants are compared
    // whole.
    EXPECT_EQ(session->undoLastStep(), QString());
    EXPECT_EQ(stored(QStringLiteral("id_estimation"), row), before);
    EXPECT_EQ(session->history().steps(), 0);
}

TEST_F(JournalSessionTest, TheHandInDateGoesToStatementRowsOnlyAsOneStepWithTheirRecords) {
    // Students 7 and 9 get form 1 and student 8 gets form 2, and the journal is reloaded to see
    // it.
    asOwner({QStringLiteral("UPDATE mark_mag SET id_f_est = 1 WHERE id_student IN (7, 9)"),
             QStringLiteral("UPDATE mark_mag SET id_f_est = 2 WHERE id_student = 8")});
    loadJournal();
    // Every stored column of a row, to see that the date is all that changes.
    const auto wholeRow = [this](int student) {
        embedded::ServerAdmin admin(path);
        const db::Result r = admin.exec(
            QStringLiteral("SELECT * FROM mark_mag WHERE id_mark_mag = ?"), {rowOf(student)});
        std::map<QString, QVariant> row;
        for (size_t c = 0; c < r.columns.size(); ++c)
            row[r.columns[c].name] = r.rows.at(0).at(c);
        return row;
    };
    std::map<int, std::map<QString, QVariant>> before;
    for (const int student : {7, 8, 9})
        before[student] = wholeRow(student);
    const QDate day(2024, 1, 31);
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    session->setHandInDate(day);

    for (const int student : {7, 8, 9}) {
        auto expected = before[student];
        auto after = wholeRow(student);
        // A row of another form keeps its date; a changed row carries the server's stamps of
        // who changed it and when (it was last changed by the owner).
        if (student != 8) {
            expected[QStringLiteral("p36")] = QDateTime(day, QTime(0, 0));
            const QDateTime changed = after[QStringLiteral("u_date")].toDateTime();
            EXPECT_TRUE(changed >= started && changed <= QDateTime::currentDateTime())
                << student << " u_date " << changed.toString().toStdString();
            EXPECT_EQ(after[QStringLiteral("KEL_Update")].toDate(), changed.date());
            for (const char* who : {"KEL_User", "oper"}) {
                EXPECT_FALSE(after[QLatin1String(who)].toString().isEmpty()) << who;
                EXPECT_NE(after[QLatin1String(who)], before[student][QLatin1String(who)]) << who;
            }
            for (const char* stamp : {"u_date", "KEL_Update", "KEL_User", "oper"})
                expected[QLatin1String(stamp)] = after[QLatin1String(stamp)];
        }
        ASSERT_EQ(after.size(), expected.size());
        for (const auto& [column, value] : expected) {
            const QVariant& now = after.at(column);
            // Nulls match only nulls. Date-times are compared as moments, whatever variant type
            // the server returned.
            const bool same = value.isNull() ? now.isNull()
                              : value.typeId() == QMetaType::QDateTime
                                  ? now.toDateTime() == value.toDateTime()
                                  : now == value;
            EXPECT_TRUE(same) << student << " " << column.toStdString() << ": "
                              << now.toString().toStdString() << " instead of "
                              << value.toString().toStdString();
        }
    }
    const auto records = log();
    // Two records, one per changed row, with the date written as 31.01.2024.
    ASSERT_EQ(records.size(), 2u);
    for (const auto& r : records)
        EXPECT_EQ(r[2].toString(),
                  QStringLiteral("Поле \"p36\" изменило значение \"NULL\" на \"31.01.2024\"."));
    // Both row changes belong to one undo step.
    EXPECT_EQ(session->history().steps(), 1);
    EXPECT_EQ(session->history().lastStep().size(), 2u);

    // Deleted, a row is listed for the chosen journal's restore (its lists as the cascade
    // leaves them once a form of control is chosen).
    rowOf(8);
    journal().deleteRecord();
    dm.ADOQ_Discipline.close();
    dm.ADOQ_Discipline.setSql(
        QStringLiteral("SELECT id_group, id_examination, p30, id_semester, p34, id_discipline "
                       "FROM gr_sem_disc_exam WHERE id_semester=%1 and id_group=%2 GROUP BY "
                       "id_group, id_examination, p30, id_semester, p34, id_discipline")
            .arg(Semester)
            .arg(Group));
    dm.ADOQ_Discipline.open();
    // One deleted row is listed, and the buffer stands on student 8.
    EXPECT_EQ(session->openDeletedMarks(), 1);
    EXPECT_EQ(dm.ADOQ_Buffer.fieldByName(QStringLiteral("id_student"))->asInteger(), 8);
    session->closeDeletedMarks();
    // Closing the deleted marks closes the buffer.
    EXPECT_FALSE(dm.ADOQ_Buffer.active());
}

TEST_F(JournalSessionTest, TheJournalOpensForTheChosenKeysWithItsFilter) {
    // A row without a mark is no "<> 25" row either, as on the server.
    asOwner({QStringLiteral("UPDATE mark_mag SET id_estimation = 25 WHERE id_student = 8"),
             QStringLiteral("UPDATE mark_mag SET id_estimation = 5 WHERE id_student = 9")});
    journal().close();
    view.select(Group, Semester, Discipline, Examination);
    // prepareJournal comes before openJournal, which takes the filter text.
    session->prepareJournal(1);
    session->openJournal(QStringLiteral("(id_estimation <> 25)"));
    // Student 7's null mark fails "<> 25" just as 25 does, so only student 9 is left.
    EXPECT_EQ(journalStudents(), QStringList{QStringLiteral("Яковлев Яков")});
    for (journal().first(); !journal().eof(); journal().next()) {
        EXPECT_EQ(journal().fieldByName(QStringLiteral("id_group"))->asInteger(), Group);
        EXPECT_EQ(journal().fieldByName(QStringLiteral("id_discipline"))->asInteger(), Discipline);
    }

    // Another discipline of the same group and semester is a journal of its own.
    asOwner({QStringLiteral("INSERT INTO educ_sh(id_group, id_semester, id_discipline, "
                            "id_examination) VALUES(5, 2, 12, 1)")});
    view.select(Group, Semester, 12, Examination);
    session->prepareJournal(1);
    session->openJournal(QStringLiteral("1=1"));
    // Three rows, and each carries discipline 12.
    EXPECT_EQ(journal().recordCount(), 3);
    for (journal().first(); !journal().eof(); journal().next())
        EXPECT_EQ(journal().fieldByName(QStringLiteral("id_discipline"))->asInteger(), 12);
}

// A journal whose rows the server builds for long may be given up from the wait notice at once;
// the preparation's rows then go back whole.
TEST_F(JournalSessionTest, AJournalsPreparationIsNamedAndCanBeGivenUpWhole) {
    // Student 9's row is removed, and every insert into mark_mag then runs a very long recursive
    // count, so preparing the journal stalls.
    asOwner({QStringLiteral("DELETE FROM mark_mag WHERE id_student = 9"),
             QStringLiteral("CREATE TRIGGER slow_prepare AFTER INSERT ON mark_mag BEGIN "
                            "SELECT count(*) FROM (WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                            "SELECT i + 1 FROM n WHERE i < 2000000000) SELECT i FROM n); END")});
    journal().close();
    std::vector<QString> waitedFor;
    db::WaitHook hook;
    // The hook records what is awaited and cancels at once. The ASSERT inside the lambda returns
    // only from the lambda, not from the test.
    hook.show = [&](const db::WaitState& state) {
        waitedFor.push_back(state.what);
        ASSERT_TRUE(state.cancel) << "offered at once, not only past the time-out";
        state.cancel();
    };
    dm.ADO_TAZ.setWaitHook(hook);
    QString refused;
    try {
        // The cancelled preparation throws DatabaseError with a text naming the wait.
        session->prepareJournal(1);
    } catch (const db::DatabaseError& e) {
        refused = e.message();
    }
    EXPECT_EQ(refused, QStringLiteral("Запрос прерван по вашей команде: подготовка журнала."));
    EXPECT_EQ(waitedFor, std::vector<QString>{QStringLiteral("подготовка журнала")});
    embedded::ServerAdmin admin(path);
    // No row for student 9 remains, so the preparation's inserts were undone together.
    EXPECT_TRUE(
        admin.exec(QStringLiteral("SELECT 1 FROM mark_mag WHERE id_student = 9")).rows.empty())
        << "the preparation's row went back with it";
    // The hook is removed so no later query on ADO_TAZ is cancelled.
    dm.ADO_TAZ.setWaitHook({});
}

TEST_F(JournalSessionTest, StudentCodesListTheJournalsStudentsByNameAndAnEditedCodeIsStored) {
    const int current = rowOf(9);
    // Opening the student codes does not move the journal off its row.
    session::openStudentCodes(dm);
    EXPECT_EQ(journal().fieldByName(QStringLiteral("id_mark_mag"))->asInteger(), current)
        << "the journal stays on its row";
    db::DataSet& codes = dm.ADOQ_Students;
    QStringList listed;
    for (codes.first(); !codes.eof(); codes.next())
        listed << codes.fieldByName(QStringLiteral("no"))->text() + QLatin1Char(' ') +
                      codes.fieldByName(QStringLiteral("s_fio"))->text() + QLatin1Char(' ') +
                      codes.fieldByName(QStringLiteral("idid"))->text();
    // Sorted by name and numbered from 1; student 9 has an empty code.
    EXPECT_EQ(listed, (QStringList{QStringLiteral("1 Андреев Андрей A-8"),
                                   QStringLiteral("2 Петров Пётр A-7"),
                                   QStringLiteral("3 Яковлев Яков ")}));

    ASSERT_TRUE(codes.locate(QStringLiteral("id_student"), 9));
    codes.edit();
    codes.fieldByName(QStringLiteral("idid"))->setValue(QStringLiteral("Я-9"));
    // The flag is cleared first, so only saveStudentCodes can set it.
    dm.StudentsChanged = false;
    session::saveStudentCodes(dm);
    EXPECT_TRUE(dm.StudentsChanged);
    embedded::ServerAdmin admin(path);
    // The new code is stored and the name is left unchanged.
    EXPECT_EQ(admin.exec(QStringLiteral("SELECT idid, s_fio FROM s_fio WHERE id_student = 9"))
                  .rows.front(),
              (std::vector<QVariant>{QStringLiteral("Я-9"), QStringLiteral("Яковлев Яков")}));
}

TEST_F(JournalSessionTest, TheJournalsStoredColumnsAreOneListInTheTableAndTheDataSet) {
    QStringList listed;
    // The compiled column list, in order, is compared with the table and the data set.
    for (const embedded::JournalColumn& c : embedded::JournalColumns)
        listed << QLatin1String(c.name);
    QStringList table;
    embedded::ServerAdmin admin(path);
    for (const auto& row : admin.exec(QStringLiteral("PRAGMA table_info(mark_mag)")).rows)
        table << row.at(1).toString();
    EXPECT_EQ(table, listed);
    QStringList stored;
    // Data fields other than No must match the same list in the same order.
    for (const db::Field* f : journal().fields())
        if (f->isData() && f->fieldName() != QLatin1String("No"))
            stored << f->fieldName();
    EXPECT_EQ(stored, listed);
}

} // namespace
