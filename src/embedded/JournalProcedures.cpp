// The journal's procedures: preparing rows, reading a selection and restoring deleted rows.
#include "embedded/EmbeddedServer.h"
#include "embedded/JournalColumns.h"
#include "embedded/JournalCondition.h"
#include "embedded/ProcedureCalls.h"
#include "embedded/ProcedureTransaction.h"

namespace embedded {
// Reads args[0] to args[4] as integers: group, semester, discipline, examination and the chosen
// flag, so args must hold at least five entries. A single INSERT ... SELECT adds one mark_mag row
// for each student of the group that has an educ_sh row with those four keys. NOT EXISTS skips
// students who already have a row for that combination, so calling it again only adds the missing
// ones. For example, with 25 students and 20 rows already present, 5 rows are inserted.
db::Result EmbeddedServer::insertIntoSortMarkMag(const std::vector<QVariant>& args) {
    ServerScope scope(*this);
    const auto group = integerArgument(args[0]);
    const auto semester = integerArgument(args[1]);
    const auto discipline = integerArgument(args[2]);
    const auto examination = integerArgument(args[3]);
    const auto chosen = integerArgument(args[4]);
    // The early return hands back this result, so callers see zero affected rows when nothing ran.
    db::Result none;
    none.rowsAffected = 0;
    // Nothing is prepared before a discipline has been chosen, nor for a selection outside
    // the curriculum (the join below finds no rows then).
    if (!group || !semester || !discipline || !examination || chosen.value_or(0) == 0)
        return none;
    // The insert runs inside this procedure transaction, and the commit comes only after run has
    // returned.
    ProcedureTransaction transaction(*this);
    // dopusk_izm starts at 0. oper and KEL_User come from the kel_user_id and kel_user_login SQL
    // functions, cut by substr to 5 and 20 characters. u_date and KEL_Update come from kel_now and
    // kel_today.
    db::Result r =
        run(QStringLiteral(
                "INSERT INTO mark_mag (id_group, id_student, id_examination, id_discipline, "
                "id_semester, dopusk_izm, oper, u_date, KEL_User, KEL_Update) "
                "SELECT gs.id_group, gs.id_student, e.id_examination, e.id_discipline, "
                "e.id_semester, 0, substr(CAST(kel_user_id() AS TEXT), 1, 5), kel_now(), "
                "substr(kel_user_login(), 1, 20), kel_today() "
                "FROM educ_sh e JOIN group_student gs ON gs.id_group = e.id_group "
                "WHERE e.id_group = ? AND e.id_semester = ? AND e.id_discipline = ? "
                "AND e.id_examination = ? AND NOT EXISTS (SELECT 1 FROM mark_mag m "
                "WHERE m.id_group = e.id_group AND m.id_semester = e.id_semester "
                "AND m.id_discipline = e.id_discipline AND m.id_examination = e.id_examination "
                "AND m.id_student = gs.id_student)"),
            {*group, *semester, *discipline, *examination});
    transaction.commit();
    return r;
}

namespace {

// Hands the journal's rows on, its key column marked as the server's own.
class JournalRows : public db::RowSink {
public:
    // Keeps only a reference to the downstream sink, which must outlive this wrapper.
    explicit JournalRows(db::RowSink& out)
        : out_(out) {}
    // Works on a copy of the column list. Only a column named exactly id_mark_mag becomes AutoInc
    // and read-only; every other column passes through as it came.
    void begin(const std::vector<db::Column>& columns, size_t rowsHint) override {
        std::vector<db::Column> marked = columns;
        for (db::Column& c : marked)
            if (c.name == QLatin1String("id_mark_mag")) {
                c.type = db::FieldType::AutoInc;
                c.readOnly = true;
            }
        out_.begin(marked, rowsHint);
    }
    // Rows, the date-time preference and the typed row are all forwarded unchanged, so begin is
    // the only place this wrapper alters anything.
    void row(std::vector<QVariant>& values) override { out_.row(values); }
    // Placing date-times in the zone is most of what converting a journal row costs.
    bool takesStoredDateTimes() const override { return out_.takesStoredDateTimes(); }
    db::TypedRow* typedRow() override { return out_.typedRow(); }

private:
    db::RowSink& out_;
};

} // namespace

// Runs the sink overload into a collector and moves the gathered result out.
db::Result EmbeddedServer::sortMarkMag(const std::vector<QVariant>& args, int timeoutSeconds) {
    db::ResultCollector collector;
    sortMarkMag(args, timeoutSeconds, collector);
    return std::move(collector.result);
}

// A key that is missing becomes a null QVariant. In SQL, "= NULL" is never true, so the selection
// then returns no rows rather than failing.
void EmbeddedServer::sortMarkMag(const std::vector<QVariant>& args, int timeoutSeconds,
                                 db::RowSink& sink) {
    ServerScope scope(*this);
    std::vector<QVariant> keys;
    for (int i = 0; i < 4; ++i) {
        const auto key = integerArgument(args[size_t(i)]);
        keys.push_back(key ? QVariant(*key) : QVariant());
    }
    (void)integerArgument(args[4]); // @id_teacher: checked, selects nothing (see README)
    // args[5] becomes a condition on alias m. It is spliced inside parentheses, so an OR in it
    // cannot escape the AND of the four keys.
    const QString condition = journalCondition(textArgument(args[5]), QStringLiteral("m"));
    // One statement, so one read transaction of its own: no write lock, readers never wait.
    JournalRows journal(sink);
    // The LEFT JOIN keeps marks whose student has no s_fio row, and their null name sorts first.
    // id_mark_mag breaks ties, so students with equal names keep a stable order.
    SqliteDriver::query(QStringLiteral("SELECT ") + journalColumnList(QStringLiteral("m.")) +
                            QStringLiteral(" FROM mark_mag m "
                                           "LEFT JOIN s_fio s ON s.id_student = m.id_student "
                                           "WHERE m.id_group = ? AND m.id_semester = ? "
                                           "AND m.id_discipline = ? AND m.id_examination = ? "
                                           "AND (") +
                            condition +
                            QStringLiteral(") ORDER BY s.s_fio COLLATE KEL_CI, m.id_mark_mag"),
                        keys, timeoutSeconds, journal);
}

// Moves rows marked Check_ch = 1 for the group and semester from DEL_mark_mag back into mark_mag,
// using the same column list on both sides. The insert must come before the delete; reversed, the
// rows would be lost. Both statements share one transaction, and the insert's result is returned,
// so rowsAffected counts the restored rows.
db::Result EmbeddedServer::ctrlZMarkMag(const std::vector<QVariant>& args) {
    ServerScope scope(*this);
    const auto group = integerArgument(args[0]);
    const auto semester = integerArgument(args[1]);
    db::Result none;
    none.rowsAffected = 0;
    if (!group || !semester)
        return none;
    ProcedureTransaction transaction(*this);
    db::Result r = run(QStringLiteral("INSERT INTO mark_mag (") + journalColumnList() +
                           QStringLiteral(") SELECT ") + journalColumnList() +
                           QStringLiteral(" FROM DEL_mark_mag WHERE id_group = ? "
                                          "AND id_semester = ? AND Check_ch = 1"),
                       {*group, *semester});
    // Uses the same condition as the copy, so it removes the rows just restored. Its own result is
    // ignored.
    run(QStringLiteral("DELETE FROM DEL_mark_mag WHERE id_group = ? AND id_semester = ? "
                       "AND Check_ch = 1"),
        {*group, *semester});
    transaction.commit();
    return r;
}

} // namespace embedded
