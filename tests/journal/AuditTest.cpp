// Deleting journal rows through the warning window, the audit records of changes and
// deletions read back from the database, and the bulk hand-in date.
#include "support/BoxScript.h"
#include "support/KeyboardFixture.h"
#include "support/ZoneScope.h"

#include "controls/DateTimePicker.h"
#include "history/log_u.h"
#include "journal/Unit3.h"
#include "platform/IPWatch.h"

#include <QHeaderView>
#include <QScreen>
#include <QTimer>
#include <QToolButton>

#include <memory>

namespace {

using Audit = testsupport::KeyboardFixture;

struct LogRow {
    int rowId;
    QString descr, user, comp;
};

// Every column of a record, the server's own included.
struct FullLogRow {
    QString table;
    QVariant rowId;
    QString descr, user, comp, serverLogin;
    QDateTime written;
};

class AuditLog : public Audit {
protected:
    // Reads the records back in id_log order, the order in which the tests compare them. An empty
    // vector is how the tests check that nothing was logged.
    std::vector<LogRow> log() {
        std::vector<LogRow> rows;
        const db::Result r = admin->exec(
            QStringLiteral("SELECT row_id, descr, KEL_User, comp FROM KEL_LOG ORDER BY id_log"));
        for (const auto& row : r.rows)
            rows.push_back({row.at(0).toInt(), row.at(1).toString(), row.at(2).toString(),
                            row.at(3).toString()});
        return rows;
    }
    // Reads the same records as log(), in the same order, with every column. table is in brackets
    // because TABLE is an SQL keyword. row_id stays a raw QVariant so that its type can be
    // checked.
    std::vector<FullLogRow> fullLog() {
        std::vector<FullLogRow> rows;
        const db::Result r = admin->exec(
            QStringLiteral("SELECT [table], row_id, descr, KEL_User, comp, log_login, log_date "
                           "FROM KEL_LOG ORDER BY id_log"));
        for (const auto& row : r.rows)
            rows.push_back({row.at(0).toString(), row.at(1), row.at(2).toString(),
                            row.at(3).toString(), row.at(4).toString(), row.at(5).toString(),
                            row.at(6).toDateTime()});
        return rows;
    }
    // This is the comp value every record must carry: the window's CompName and the IP that
    // IdIPWatch1 reports, joined by a single backslash.
    QString computer() { return window->CompName + u'\\' + window->IdIPWatch1->currentIP(); }

    // Answers the warning window, once it is up, with one of its buttons.
    void answerWarning(bool yes, QStringList* countLabel = nullptr) {
        // Register this before the key press that opens the TForm1 modal, because the lambda runs
        // only once the window is up. With [=] only the countLabel pointer is copied, so the list
        // it points to must outlive the modal. When given, the list receives four entries in this
        // order: the count label, cell (3,1), the row count and the width of column 6. The tests
        // read them as indexes 0 to 3.
        onModal<TForm1>([=](TForm1* form) {
            if (countLabel)
                *countLabel << form->Count_Lbl->text() << form->StringGrid->Cells(3, 1)
                            << QString::number(form->StringGrid->RowCount())
                            << QString::number(form->StringGrid->ColWidths(6));
            // BitBtn1 answers yes and BitBtn2 answers no, as the deletions checked below show.
            QTest::mouseClick(yes ? form->BitBtn1 : form->BitBtn2, Qt::LeftButton);
        });
    }
};

// An edit of p36 and a combo choice in the same row are written only when the row is left. Their
// records come out in field order, id_estimation before p36, not in the order the user typed them.
TEST_F(AuditLog, ChangedFieldsAreLoggedInFieldOrderOnceStored) {
    const int target = rowId(0);
    clickCell(0, QStringLiteral("p36"));
    type("05.04.2024");
    clickCell(0, QStringLiteral("estimation")); // the same row: nothing is posted yet
    auto* box = qobject_cast<QComboBox*>(grid()->InplaceEditor());
    ASSERT_NE(box, nullptr);
    // F4 is pressed only when the click has not already dropped the list down, so an open list is
    // left as it is.
    if (!box->view()->isVisible())
        key(Qt::Key_F4);
    key(Qt::Key_End); // "не изучает", key 25
    key(Qt::Key_Return);
    EXPECT_TRUE(log().empty()) << "nothing is logged before the row is stored";
    // Moving to another row posts the edited row, and that post writes both fields and both
    // records.
    key(Qt::Key_Down);

    const std::vector<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].descr,
              QStringLiteral("Поле \"id_estimation\" изменило значение \"NULL\" на \"25\"."));
    EXPECT_EQ(rows[1].descr,
              QStringLiteral("Поле \"p36\" изменило значение \"NULL\" на \"05.04.2024\"."));
    for (const LogRow& r : rows) {
        EXPECT_EQ(r.rowId, target);
        EXPECT_EQ(r.user, QStringLiteral("ivanov"));
        // Both records name the same row, the fixture's user and the computer string built by
        // computer().
        EXPECT_EQ(r.comp, computer());
    }
    // No message box appeared at any point of the edit.
    EXPECT_TRUE(boxes.empty());
}

// The login goes into the record as it stands. An apostrophe in it must not stop the insert. If a
// box appeared instead, the assertion message shows its text.
TEST_F(AuditLog, LoginWithAnApostropheIsWrittenAsItIs) {
    window->UserLogin = QStringLiteral("o'neil");
    clickCell(0, QStringLiteral("p35"));
    type("9");
    key(Qt::Key_Down);
    const std::vector<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 1u) << (boxes.empty() ? "" : boxes.front().text.toStdString());
    EXPECT_EQ(rows[0].user, QStringLiteral("o'neil"));
}

// The warning stays on the screen the main window is on, however wide the main window, and
// its column titles read whole.
TEST_F(AuditLog, WarningStaysOnTheScreenWithItsTitlesWhole) {
    // The main window is made 40 pixels wider than the available area of its screen. A warning
    // sized after the main window alone would then run past the screen edge.
    const QRect available = window->screen()->availableGeometry();
    window->showNormal();
    window->resize(available.width() + 40, window->height());
    clickCell(0, QStringLiteral("student"));
    selectRows({0, 1});
    QRect frame;
    QStringList cut;
    int gridWidth = 0;
    // Capture by reference, because the lambda runs during the Ctrl+Delete press below, while
    // these locals still exist.
    onModal<TForm1>([&](TForm1* form) {
        frame = form->frameGeometry();
        gridWidth = form->StringGrid->width();
        const QFontMetrics metrics(form->StringGrid->horizontalHeader()->font());
        for (int c = 1; c < form->StringGrid->ColCount(); ++c) {
            const QString title = form->StringGrid->Cells(c, 0);
            // A title counts as cut when its text plus 4 pixels is wider than its column. Column 0
            // is not checked.
            if (metrics.horizontalAdvance(title) + 4 > form->StringGrid->ColWidths(c))
                cut << title;
        }
        // Answering no keeps every row, so the three-row check below still holds.
        QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
    });
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_TRUE(available.contains(frame))
        << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height();
    // The grid must nearly fill the main window, capped at the screen. For example, a 1960-pixel
    // window on a 1920-pixel screen needs min(1965, 1920) - 20 = 1900 pixels or more.
    EXPECT_GE(gridWidth, qMin(window->width() + 5, available.width()) - 20);
    EXPECT_TRUE(cut.isEmpty()) << cut.join(u'|').toStdString();
    EXPECT_EQ(journal().recordCount(), 3);
    backToMainWindow();
}

TEST_F(AuditLog, SelectedRowsGoOnlyAfterYesEachWithItsRecord) {
    // Capture the ids while all three rows still exist; afterwards they are compared with the
    // deletion records.
    const int a = rowId(0), b = rowId(1), c = rowId(2);
    clickCell(0, QStringLiteral("student"));
    selectRows({0, 1, 2});
    ASSERT_EQ(grid()->SelectedRows().Count(), 3);

    QStringList shown;
    // Register the answer before the key press that opens the window. The four values it collects
    // are checked just below.
    answerWarning(false, &shown);
    key(Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(shown.value(0), QStringLiteral("Количество удаляемых записей:[3]."));
    EXPECT_EQ(shown.value(1), QStringLiteral("Андреев Андрей")) << "column 2 is the student";
    EXPECT_EQ(shown.value(2), QStringLiteral("4")) << "a title row and three rows";
    EXPECT_EQ(shown.value(3), QStringLiteral("64")) << "the hidden column keeps 64 pixels";
    EXPECT_EQ(journal().recordCount(), 3) << "'Нет' deletes nothing";
    EXPECT_TRUE(log().empty());
    backToMainWindow();

    // A no answer leaves the selection as it was, so the same three rows can be deleted again
    // without reselecting them.
    ASSERT_EQ(grid()->SelectedRows().Count(), 3) << "the rows stay selected";
    answerWarning(true);
    // Ctrl+X also opens the warning. This time it is answered yes, so all three rows are deleted.
    key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(journal().recordCount(), 0);
    const std::vector<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 3u);
    std::vector<int> ids;
    // The records are not matched to rows by position. Their ids are gathered and sorted, then
    // compared as a set with the captured ones.
    for (const LogRow& r : rows) {
        ids.push_back(r.rowId);
        EXPECT_TRUE(r.descr.startsWith(
            QStringLiteral("Запись с уникальным номером - '%1' была удалена - (").arg(r.rowId)))
            << r.descr.toStdString();
        EXPECT_TRUE(r.descr.endsWith(QStringLiteral(").")));
    }
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected{a, b, c};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    // DEL_mark_mag holds one copy per deleted row, so three deletions leave three copies.
    const db::Result kept = admin->exec(QStringLiteral("SELECT COUNT(*) FROM DEL_mark_mag"));
    EXPECT_EQ(kept.rows.front().at(0).toInt(), 3);
}

TEST_F(AuditLog, BulkDateWritesMidnightToFormOneRowsAndLogsOnlyChanges) {
    const int first = rowId(0), second = rowId(1), third = rowId(2);
    // The first and third rows get form 1 and the second gets form 2. The third already holds 5
    // March at midnight, so writing that date there changes nothing and must not be logged.
    asOwner(
        {QStringLiteral("UPDATE mark_mag SET id_f_est = 1 WHERE id_mark_mag IN (%1, %2)")
             .arg(first)
             .arg(third),
         QStringLiteral("UPDATE mark_mag SET id_f_est = 2 WHERE id_mark_mag = %1").arg(second),
         QStringLiteral("UPDATE mark_mag SET p36 = '2024-03-05 00:00:00' WHERE id_mark_mag = %1")
             .arg(third)});
    reloadJournal();
    // The picker holds 14:30, but only its day is used: the rows receive midnight of that day.
    window->DateTimePicker1->setDateTimeValue(QDateTime(QDate(2024, 3, 5), QTime(14, 30)));
    // Start on row 1, so the test can check below that the cursor returns there after the bulk
    // write.
    clickCell(1, QStringLiteral("student"));

    // "Нет" changes nothing.
    platform::ScopedMessageBoxScript no(testsupport::recordBoxes(boxes, QMessageBox::No));
    // The first press meets the No script, so the question is shown and nothing is written.
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Вы действительно хотите применить дату \"05.03.2024\" ко "
                             "всем студентам, у которых форма ведомости - "
                             "\"Ведомость\"?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Уведомление"));
    EXPECT_TRUE(stored(QStringLiteral("p36"), first).isNull());

    // A second script that answers Yes; the next press of the same button now writes.
    platform::ScopedMessageBoxScript yes(testsupport::recordBoxes(boxes, QMessageBox::Yes));
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    const QDateTime midnight(QDate(2024, 3, 5), QTime(0, 0));
    EXPECT_EQ(stored(QStringLiteral("p36"), first).toDateTime(), midnight);
    // Only rows with form 1 are written. The second row, with form 2, keeps its NULL.
    EXPECT_TRUE(stored(QStringLiteral("p36"), second).isNull()) << "form 2 is not touched";
    EXPECT_EQ(stored(QStringLiteral("p36"), third).toDateTime(), midnight);
    const std::vector<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 1u) << "the row already on that date has no record";
    EXPECT_EQ(rows[0].rowId, first);
    // recNo() counts from 1 and rowId() from 0, hence the minus one. Row 1 is where the cursor
    // stood before the press.
    EXPECT_EQ(rowId(journal().recNo() - 1), second) << "back on the row it started from";
    EXPECT_FALSE(Form4) << "the notice is gone";
    // Two boxes in all, one question per press. The write itself adds no box.
    EXPECT_EQ(boxes.size(), 2u);
}

TEST_F(AuditLog, FirstRefusalShowsTheServersTextTheNextSaysWarningAndTheLogGoesOn) {
    // Someone else changes the row meanwhile, so the write finds nothing to update.
    auto refuseRow = [&](int row) {
        asOwner({QStringLiteral("UPDATE mark_mag SET p35 = 'чужое' WHERE id_mark_mag = %1")
                     .arg(rowId(row))});
    };
    // Row 0 is changed behind the journal before the user edits it there.
    refuseRow(0);
    clickCell(0, QStringLiteral("p35"));
    type("1");
    key(Qt::Key_Down);
    QApplication::processEvents(); // the error reaches the box from an event of its own
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(boxes[0].text.startsWith(QStringLiteral("Строку не удалось найти для записи")))
        << boxes[0].text.toStdString();
    EXPECT_EQ(journal().state(), db::DataSetState::Edit) << "the user's value is kept";
    EXPECT_EQ(journal().fieldByName(QStringLiteral("p35"))->text(), QStringLiteral("1"));
    backToMainWindow();
    key(Qt::Key_Escape);
    key(Qt::Key_Escape); // the row's change is dropped
    EXPECT_EQ(journal().state(), db::DataSetState::Browse);

    // A second refusal, on another row and left upwards, does not repeat the server's text. It
    // gets a fixed caption and a text that names the column by its title.
    refuseRow(1);
    clickCell(1, QStringLiteral("p35"));
    type("2");
    key(Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Warning!"));
    EXPECT_EQ(
        boxes[1].text,
        QStringLiteral("Вы пытаетесь изменить запись в поле \"№\", но у вас нет на это прав."));
    EXPECT_TRUE(log().empty()) << "nothing was stored, so nothing is logged";

    // A refusal never switches the log off: the next stored change has its record.
    backToMainWindow();
    // Row 2 was not changed behind the journal, so its write goes through and no further box
    // appears.
    clickCell(2, QStringLiteral("p35"));
    type("7");
    key(Qt::Key_Up);
    ASSERT_EQ(boxes.size(), 2u) << boxes.back().text.toStdString();
    const std::vector<LogRow> rows = log();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rowId, rowId(2));
    EXPECT_EQ(rows[0].descr, QStringLiteral("Поле \"p35\" изменило значение \"NULL\" на \"7\"."));
    EXPECT_EQ(rows[0].user, QStringLiteral("ivanov"));
    EXPECT_EQ(rows[0].comp, computer());
}

// A change whose audit record the server refuses is not stored either; the user reads why and
// keeps the typed value. Likewise a deletion stays undone, its server-side copy too.
TEST_F(AuditLog, ARefusedRecordKeepsTheChangeAndTheDeletionUnstored) {
    const int target = rowId(0);
    // Keep the stored value from before, to show that neither refused round reaches the table.
    const QVariant before = stored(QStringLiteral("p35"), target);
    // The trigger, in SQLite syntax, aborts every insert into KEL_LOG with a permission-style
    // message. The change whose record it blocks must not be stored either.
    asOwner({QStringLiteral("CREATE TRIGGER refuse_log BEFORE INSERT ON KEL_LOG BEGIN "
                            "SELECT RAISE(ABORT, 'The INSERT permission was denied on the "
                            "object ''KEL_LOG''.'); END")});
    // Two rounds on the same row. Unlike the not-found refusal in the previous test, this refusal
    // reads the same the second time.
    for (int round = 0; round < 2; ++round) {
        backToMainWindow();
        clickCell(0, QStringLiteral("p35"));
        type("4");
        key(Qt::Key_Down);
        QApplication::processEvents();
        // Each round adds exactly one box, so after round r there are r + 1.
        ASSERT_EQ(boxes.size(), static_cast<size_t>(round + 1));
        EXPECT_TRUE(boxes.back().text.startsWith(
            QStringLiteral("Сервер не принял запись журнала изменений (KEL_LOG), поэтому "
                           "изменение не сохранено.\n")))
            << boxes.back().text.toStdString();
        // The object name may arrive with doubled or single quotes, and either form passes.
        EXPECT_TRUE(boxes.back().text.contains(QStringLiteral("KEL_LOG''.")) ||
                    boxes.back().text.contains(QStringLiteral("KEL_LOG'.")));
        EXPECT_EQ(stored(QStringLiteral("p35"), target), before) << "round " << round;
        EXPECT_EQ(journal().state(), db::DataSetState::Edit) << "the typed value is kept";
        EXPECT_EQ(journal().fieldByName(QStringLiteral("p35"))->text(), QStringLiteral("4"));
        backToMainWindow();
        // The two Escapes leave the row in Browse, as the assertion below requires, so the next
        // round starts clean.
        key(Qt::Key_Escape);
        key(Qt::Key_Escape);
        ASSERT_EQ(journal().state(), db::DataSetState::Browse);
    }

    // The grid's deletion passes over a row it cannot delete, without a word; the row stays.
    const int rows = journal().recordCount();
    selectRows({0});
    answerWarning(true);
    key(Qt::Key_Delete, Qt::ControlModifier);
    QApplication::processEvents();
    // The row is read straight from the table by its id and is still there.
    EXPECT_EQ(stored(QStringLiteral("id_mark_mag"), target).toInt(), target) << "not deleted";
    EXPECT_EQ(journal().recordCount(), rows) << "the grid still shows it";
    EXPECT_TRUE(log().empty());
    EXPECT_TRUE(admin->exec(QStringLiteral("SELECT 1 FROM DEL_mark_mag")).rows.empty())
        << "the deletion copy went back with the deletion";
}

TEST_F(AuditLog, BulkDateStoppedByARefusalLeavesNoNoticeAndAWorkingGrid) {
    const int first = rowId(0), second = rowId(1);
    // Every row gets form 1, so the bulk date covers all of them.
    asOwner({QStringLiteral("UPDATE mark_mag SET id_f_est = 1")});
    reloadJournal();
    // Someone else changes the second row meanwhile: its write is refused.
    asOwner(
        {QStringLiteral("UPDATE mark_mag SET p36 = '2020-01-01 00:00:00' WHERE id_mark_mag = %1")
             .arg(second)});
    // 09:00 is dropped and the day's midnight is written, as the first row shows.
    window->DateTimePicker1->setDateTimeValue(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    platform::ScopedMessageBoxScript yes(testsupport::recordBoxes(boxes, QMessageBox::Yes));
    // The press is answered Yes. The write reaches the refused second row and stops there with a
    // box.
    QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
    QApplication::processEvents(); // the error reaches the box from an event of its own

    // The first row was written before the refusal and keeps midnight of 5 March.
    EXPECT_EQ(stored(QStringLiteral("p36"), first).toDateTime(),
              QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    // The second row keeps the other user's value. The test does not check the rows after it.
    EXPECT_EQ(stored(QStringLiteral("p36"), second).toDateTime(),
              QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    ASSERT_EQ(boxes.size(), 2u) << "the question, then the refusal";
    EXPECT_TRUE(boxes[1].text.startsWith(QStringLiteral("Строку не удалось найти для записи")))
        << boxes[1].text.toStdString();
    EXPECT_FALSE(Form4) << "the notice is gone";
    EXPECT_FALSE(journal().controlsDisabled()) << "the grid repaints again";
}

// Each line of the warning window is its own selected row, cell by cell; rows that differ in
// every visible column, one of them left out between two selected ones.
TEST_F(AuditLog, WarningWindowShowsEverySelectedRowInEveryColumn) {
    // Give the rows of students 7, 8 and 9 different values in the mark, teacher, form, number,
    // date and note columns, so that a wrong cell in the window cannot match by chance.
    asOwner({QStringLiteral("UPDATE mark_mag SET id_estimation = 5, id_teacher = 4, id_f_est = 1, "
                            "p35 = '11', p36 = '2024-01-10 00:00:00', primech = 'д' "
                            "WHERE id_student = 7"),
             QStringLiteral("UPDATE mark_mag SET id_estimation = 3, id_f_est = 2, p35 = '12', "
                            "p36 = '2024-02-20 00:00:00', primech = 'н/д' WHERE id_student = 8"),
             QStringLiteral("UPDATE mark_mag SET id_estimation = 25, p35 = '13' "
                            "WHERE id_student = 9")});
    reloadJournal();
    // Three visible rows, so the selections below can leave one out and can also take them all.
    ASSERT_EQ(journal().visibleRowCount(), 3);
    const int columns = grid()->columnCount();
    // What the journal shows in each row, by column; hidden columns stay empty.
    auto rowTexts = [&](int row) {
        QStringList cells;
        db::DisplayRowScope scope(journal(), row);
        for (int i = 0; i < columns; ++i) {
            const TColumnEh* column = grid()->Column(i);
            cells << (column->Visible ? journal().fieldByName(column->FieldName)->text()
                                      : QString());
        }
        return cells;
    };
    // Two rounds: rows 0 and 2 with row 1 left out between them, then all three clicked in reverse
    // order.
    for (const auto& selection : {std::vector<int>{0, 2}, std::vector<int>{2, 1, 0}}) {
        SCOPED_TRACE(::testing::PrintToString(selection));
        std::vector<QStringList> expected;
        for (int row : selection)
            expected.push_back(rowTexts(row));
        // A plain click first makes the selection's first row current and clears any earlier
        // selection.
        clickCell(selection.front(), QStringLiteral("student"));
        QHeaderView* indicator = grid()->verticalHeader();
        for (int row : selection) {
            // Each Ctrl+click lands in the middle of the row's indicator section, which adds that
            // row to the selection.
            const QPoint at(indicator->width() / 2, indicator->sectionViewportPosition(row) +
                                                        indicator->sectionSize(row) / 2);
            QTest::mouseClick(indicator->viewport(), Qt::LeftButton, Qt::ControlModifier, at);
        }
        ASSERT_EQ(grid()->SelectedRows().Count(), int(selection.size()));

        std::vector<QStringList> shown;
        int rowCount = 0, colCount = 0;
        // Reads every cell except row 0 and column 0, then answers no, so the rows stay.
        onModal<TForm1>([&](TForm1* form) {
            const TStringGrid& sheet = *form->StringGrid;
            rowCount = sheet.RowCount();
            colCount = sheet.ColCount();
            for (int j = 1; j < sheet.RowCount(); ++j) {
                QStringList cells;
                for (int i = 1; i < sheet.ColCount(); ++i)
                    cells << sheet.Cells(i, j);
                shown.push_back(cells);
            }
            QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
        });
        key(Qt::Key_Delete, Qt::ControlModifier);
        backToMainWindow();
        // One title row plus one per selected row. For example, {0, 2} gives 3 rows.
        EXPECT_EQ(rowCount, int(selection.size()) + 1);
        // The grid's columns plus the leading column 0, which the reading loop skips.
        EXPECT_EQ(colCount, columns + 1);
        // The rows in the window's order are not the point; each selected row once is.
        auto byText = [](const QStringList& a, const QStringList& b) {
            // Joining each line with '|' gives a total order, so both lists sort the same way
            // whatever order the window used.
            return a.join(u'|') < b.join(u'|');
        };
        std::sort(expected.begin(), expected.end(), byText);
        std::sort(shown.begin(), shown.end(), byText);
        ASSERT_EQ(shown.size(), expected.size());
        for (size_t j = 0; j < shown.size(); ++j)
            EXPECT_EQ(shown[j], expected[j])
                << "line " << j << ": " << shown[j].join(u'|').toStdString() << " expected "
                << expected[j].join(u'|').toStdString();
        EXPECT_EQ(journal().recordCount(), 3) << "'Нет' deletes nothing";
        // A plain click ends the selection for the next round.
        clickCell(1, QStringLiteral("student"));
    }
    // Every round was answered no, so no deletion records exist.
    EXPECT_TRUE(log().empty());
}

// Every column of a change record and of a deletion record: what the client writes and what
// the server adds (who wrote it, when).
TEST_F(AuditLog, ChangeAndDeletionRecordsHoldEveryColumn) {
    const int changed = rowId(0), deleted = rowId(2);
    const QString student =
        QString::number(stored(QStringLiteral("id_student"), deleted).toInt()); // in the row image
    // Allow a second on either side of the actions, so that each server-written time can be
    // checked against the test's own clock.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    clickCell(0, QStringLiteral("p35"));
    // Typed with a decimal comma; the record shows the stored form, 4.5.
    type("4,5");
    key(Qt::Key_Down);
    // Clicking row 2 makes it current before it is selected on its own.
    clickCell(2, QStringLiteral("student"));
    selectRows({2});
    answerWarning(true);
    key(Qt::Key_Delete, Qt::ControlModifier);
    backToMainWindow();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    const std::vector<FullLogRow> rows = fullLog();
    ASSERT_EQ(rows.size(), 2u);
    // fullLog follows id_log, so the change, written first, precedes the deletion.
    const struct {
        const char* kind;
        int rowId;
    } expected[] = {{"change", changed}, {"deletion", deleted}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const FullLogRow& r = rows[i];
        SCOPED_TRACE(expected[i].kind);
        EXPECT_EQ(r.table, QStringLiteral("mark_mag"));
        // Either integer meta type passes, but a text value fails.
        EXPECT_TRUE(r.rowId.typeId() == QMetaType::Int || r.rowId.typeId() == QMetaType::LongLong)
            << "an integer, not a text: " << r.rowId.typeName();
        EXPECT_EQ(r.rowId.toInt(), expected[i].rowId);
        EXPECT_EQ(r.user, QStringLiteral("ivanov"));
        EXPECT_EQ(r.comp, computer());
        EXPECT_FALSE(window->CompName.isEmpty());
        // comp ends with a backslash and the current IP, and the check above makes sure the name
        // before it is not empty.
        EXPECT_TRUE(r.comp.endsWith(u'\\' + window->IdIPWatch1->currentIP()));
        EXPECT_EQ(r.serverLogin, QStringLiteral("ivanov"))
            << "the server names the user who wrote it";
        EXPECT_TRUE(r.written.isValid());
        // written lies within the window set around the actions, which shows that the server
        // stamped it at the time of writing.
        EXPECT_GE(r.written, before) << r.written.toString(Qt::ISODate).toStdString();
        EXPECT_LE(r.written, after) << r.written.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(rows[0].descr, QStringLiteral("Поле \"p35\" изменило значение \"NULL\" на \"4.5\"."));
    EXPECT_TRUE(rows[1].descr.startsWith(
        QStringLiteral("Запись с уникальным номером - '%1' была удалена - (").arg(deleted)))
        << rows[1].descr.toStdString();
    EXPECT_TRUE(rows[1].descr.endsWith(QStringLiteral(").")));
    // The deletion text carries the row's values, among them the student id read before the
    // deletion.
    EXPECT_TRUE(rows[1].descr.contains(student)) << rows[1].descr.toStdString();
}

// The users work in Moscow time: the bulk date is local midnight there, whatever zone UTC
// has reached. At 01:30 in Moscow on 5 March it is still 4 March in UTC.
TEST_F(AuditLog, BulkDateIsLocalMidnightOfThePickersDayInTheUsersZone) {
    // Every row gets form 1, so each zone's run writes all three rows.
    asOwner({QStringLiteral("UPDATE mark_mag SET id_f_est = 1")});
    // Moscow, UTC, and a zone ahead of Moscow: the day written must come out the same in each.
    for (const char* zone : {"Europe/Moscow", "UTC", "Asia/Vladivostok"}) {
        SCOPED_TRACE(zone);
        testsupport::ZoneScope scope(zone);
        // Each zone starts from NULL dates and an empty log, so its own three records can be
        // counted.
        asOwner({QStringLiteral("UPDATE mark_mag SET p36 = NULL"),
                 QStringLiteral("DELETE FROM KEL_LOG")});
        reloadJournal();
        // At 01:30 on 5 March, Moscow (UTC+3) is at 22:30 on 4 March in UTC, and Vladivostok
        // (UTC+10) at 15:30 on 4 March. Taking the day after converting to UTC would give the
        // wrong date in both.
        window->DateTimePicker1->setDateTimeValue(QDateTime(QDate(2024, 3, 5), QTime(1, 30)));
        boxes.clear();
        {
            platform::ScopedMessageBoxScript yes(testsupport::recordBoxes(boxes, QMessageBox::Yes));
            QTest::mouseClick(window->SpeedButton1, Qt::LeftButton);
        }
        backToMainWindow();
        ASSERT_FALSE(boxes.empty());
        EXPECT_TRUE(boxes[0].text.contains(QStringLiteral("\"05.03.2024\"")))
            << boxes[0].text.toStdString();
        ASSERT_EQ(boxes.size(), 1u) << boxes.back().text.toStdString();
        // As the server holds it, as text, and as the journal shows it.
        const db::Result held =
            admin->exec(QStringLiteral("SELECT p36 || '' FROM mark_mag ORDER BY id_mark_mag"));
        ASSERT_EQ(held.rows.size(), 3u);
        for (const auto& row : held.rows)
            EXPECT_EQ(row.at(0).toString(), QStringLiteral("2024-03-05 00:00:00"));
        for (int i = 0; i < 3; ++i) {
            db::DisplayRowScope row(journal(), i);
            // The journal's value, turned into local time in the current zone, must read midnight
            // of 5 March.
            EXPECT_EQ(journal()
                          .fieldByName(QStringLiteral("p36"))
                          ->value()
                          .toDateTime()
                          .toLocalTime()
                          .toString(Qt::ISODate),
                      QStringLiteral("2024-03-05T00:00:00"))
                << "row " << i;
        }
        const std::vector<LogRow> rows = log();
        // One record per row, each from NULL to the picked day.
        ASSERT_EQ(rows.size(), 3u);
        for (const LogRow& r : rows)
            EXPECT_EQ(r.descr,
                      QStringLiteral("Поле \"p36\" изменило значение \"NULL\" на \"05.03.2024\"."));
    }
}

} // namespace
