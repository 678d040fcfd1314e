// The data-aware grid over a real SQLite data set: reading rows in place, editing and
// posting on leaving a row, lookup editing, selected rows and keyboard movement.
#include "support/CaughtErrors.h"
#include "support/JournalDb.h"

#include "controls/DBGridEh.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>

using testsupport::JournalDb;

namespace {

struct Grid : JournalDb {
    void SetUp() override {
        JournalDb::SetUp();
        addMarkFields();
        // The first number in each triple is the student, as cursorStudent reads back (12 for the
        // first row, 40 for the second, 8 for the last), and the third is the teacher key: the
        // third row holds 3, which the teacher column shows as "Сидоров С.С.".
        addMarks({{12, 1, 1}, {40, 1, 2}, {12, 2, 3}, {7, 1, 1}, {8, 1, 2}});
        // Model columns 0, 1 and 2 follow the order of these calls; the grid's Col() counts one
        // more because of the indicator column.
        grid.addColumn(QStringLiteral("id_student"), QStringLiteral("Студент"), 60);
        grid.addColumn(QStringLiteral("teacher"), QStringLiteral("Преподаватель"), 150);
        grid.addColumn(QStringLiteral("p35"), QStringLiteral("№"), 60);
        grid.setDataSource(&markSource_);
        DB_STEP(teachers_.open());
        DB_STEP(marks_.open());
        // Key clicks, focus checks and viewport grabs below need the grid on screen.
        show(grid);
    }
    int cursorStudent() { return marks_.fieldByName(QStringLiteral("id_student"))->asInteger(); }
    // The vertical header serves as the row indicator, so a click 3 pixels inside a row's section
    // picks that row the way a user would.
    void clickIndicator(int row, Qt::KeyboardModifiers mods) {
        QHeaderView* h = grid.verticalHeader();
        QTest::mouseClick(h->viewport(), Qt::LeftButton, mods,
                          QPoint(3, h->sectionViewportPosition(row) + 3));
    }
    // F2 opens an editor on the current cell and gives it the focus, so focusWidget returns the
    // editor; EXPECT_NE fails the test when F2 opened nothing and focus stayed on the grid.
    QWidget* startEditing() {
        QTest::keyClick(&grid, Qt::Key_F2);
        QWidget* editor = QApplication::focusWidget();
        EXPECT_NE(editor, &grid);
        return editor;
    }

    TDBGridEh grid;
};

} // namespace

TEST_F(Grid, ShowsEveryRowAndPaintsWithoutMovingTheCursor) {
    EXPECT_EQ(grid.model()->rowCount(), 5);
    EXPECT_EQ(grid.model()->columnCount(), 3);
    // recNo counts from 1, so record 2 is model row 1, as the currentIndex check below confirms.
    marks_.setRecNo(2);
    grid.viewport()->grab(); // paints every visible cell
    // Painting reads every visible row without leaving the cursor on the last one drawn.
    EXPECT_EQ(marks_.recNo(), 2);
    // Model row 3 is the fourth mark added, whose student is 7.
    EXPECT_EQ(grid.model()->index(3, 0).data().toString(), QStringLiteral("7"));
    EXPECT_EQ(grid.model()->index(2, 1).data().toString(), QStringLiteral("Сидоров С.С."));
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Студент"));
}

TEST_F(Grid, EditingACellAndLeavingTheRowPostsTheEdit) {
    // Column 2 is "№" (p35), on the first row, which is id_mark 1.
    grid.setSelectedIndex(2);
    QWidget* editor = startEditing();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    // The editor takes only what code page 1251 can hold.
    testsupport::typeText(editor, QStringLiteral("7б\u4E2D"));
    EXPECT_EQ(static_cast<QLineEdit*>(editor)->text(), QStringLiteral("7б"));
    // Down leaves the row, which posts the edit: the state returns to Browse and the cursor moves
    // to record 2.
    QTest::keyClick(editor, Qt::Key_Down);
    EXPECT_EQ(marks_.state(), db::DataSetState::Browse);
    EXPECT_EQ(marks_.recNo(), 2);
    EXPECT_EQ(dbValue(QStringLiteral("select p35 from mark where id_mark = 1")).toString(),
              QStringLiteral("7б"));
}

TEST_F(Grid, AGridDestroyedWithItsEditorOpenGoesQuietlyAndStoresNothing) {
    // The stored value and the whole row are read first, so deleting the grid can be shown to
    // change neither.
    const QVariant stored = dbValue(QStringLiteral("select p35 from mark where id_mark = 1"));
    const QString row = storedMark(1);
    auto* doomed = new TDBGridEh;
    doomed->addColumn(QStringLiteral("p35"), QStringLiteral("№"), 60);
    doomed->setDataSource(&markSource_);
    show(*doomed);
    doomed->setSelectedIndex(0);
    QTest::keyClick(doomed, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(qobject_cast<QLineEdit*>(editor));
    testsupport::typeText(editor, QStringLiteral("9"));
    // Deleting the grid drops the typed "9"; the field still holds its old value and the row is
    // not written.
    delete doomed;
    EXPECT_EQ(marks_.fieldByName(QStringLiteral("p35"))->value(), stored);
    EXPECT_EQ(storedMark(1), row);
}

// A paste or a load redraws the grid under an open editor; the keyboard must stay in the grid,
// also once the dropped editor is deleted.
TEST_F(Grid, ARedrawWithTheEditorOpenKeepsTheKeyboardInTheGrid) {
    grid.setSelectedIndex(2);
    QWidget* editor = startEditing();
    ASSERT_TRUE(editor->hasFocus());
    // Moving with controls disabled and then enabling them again makes the grid redraw under the
    // open editor, as a paste or a load does.
    marks_.disableControls();
    marks_.next();
    marks_.prior();
    marks_.enableControls();
    // Runs the pending deferred deletes, so the dropped editor is gone before the focus is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_TRUE(focus == &grid || grid.isAncestorOf(focus));
    // Still in "№": F2 opens it, what is typed replaces its text, Down posts it.
    QTest::keyClick(focus, Qt::Key_F2);
    testsupport::typeText(QApplication::focusWidget(), QStringLiteral("8"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // The first row keeps student 12 and keys 1 and 1, and "8" replaces the old p35 text.
    EXPECT_EQ(storedMark(1), QStringLiteral("12|1|1|8"));
}

TEST_F(Grid, AFailedPostKeepsTheRowCurrentAndPassesTheErrorOn) {
    db::Connection other;
    other.setConnectionString(conn_.connectionString());
    // A second connection changes the row after the grid read it, so the post's check of the old
    // values finds no row.
    other.execute(QStringLiteral("update mark set p35 = 'theirs' where id_mark = 1"));
    grid.setSelectedIndex(2);
    QWidget* editor = startEditing();
    testsupport::typeText(editor, QStringLiteral("mine"));
    // Emptying the list means only the errors raised from here on are counted.
    testsupport::caughtErrors().clear();
    QTest::keyClick(editor, Qt::Key_Down);
    // Delivers pending events before the collected errors are read.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(testsupport::caughtErrors(),
              QStringList{QStringLiteral("Строку не удалось найти для записи: после её чтения её "
                                         "изменил или удалил другой пользователь.")});
    // The refused post leaves the row in Edit on model row 0 with student 12; the cursor did not
    // move to the next row.
    EXPECT_EQ(marks_.state(), db::DataSetState::Edit);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(cursorStudent(), 12);
    // Mouse clicks on another row are refused the same way.
    const QPoint other3 = grid.visualRect(grid.model()->index(3, 0)).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, other3);
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(testsupport::caughtErrors().size(), 2);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    // Ends the pending edit so the data set is back in Browse.
    marks_.cancel();
}

TEST_F(Grid, LookupColumnIsEditedByChoosingARowAndStoresItsKey) {
    grid.setSelectedIndex(1);
    auto* box = qobject_cast<QComboBox*>(startEditing());
    ASSERT_NE(box, nullptr);
    // The combo box lists the three teachers, with the current row's teacher 1 shown first.
    ASSERT_EQ(box->count(), 3);
    EXPECT_EQ(box->currentText(), QStringLiteral("Иванов И.И."));
    // Index 2 is the third teacher, whose key is 3.
    box->setCurrentIndex(2);
    // Return writes the chosen key into id_teacher without posting; the Down key below posts it.
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(marks_.fieldByName(QStringLiteral("id_teacher"))->asInteger(), 3);
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(dbValue(QStringLiteral("select id_teacher from mark where id_mark = 1")).toInt(), 3);
}

TEST_F(Grid, IndicatorClicksChooseRowsAsBookmarks) {
    grid.setOptions(grid.Options() | dgMultiSelect);
    clickIndicator(1, Qt::ControlModifier);
    clickIndicator(3, Qt::ControlModifier);
    ASSERT_EQ(grid.SelectedRows().Count(), 2);
    // Each stored bookmark maps back to the row that was clicked.
    EXPECT_EQ(marks_.indexOfBookmark(grid.SelectedRows().Item(0)), 1);
    EXPECT_EQ(marks_.indexOfBookmark(grid.SelectedRows().Item(1)), 3);
    clickIndicator(1, Qt::ControlModifier); // again: out of the list
    ASSERT_EQ(grid.SelectedRows().Count(), 1);
    EXPECT_EQ(marks_.indexOfBookmark(grid.SelectedRows().Item(0)), 3);
    // The cursor stays on the last row clicked, row 1, whose student is 40.
    EXPECT_EQ(cursorStudent(), 40);

    clickIndicator(0, Qt::ShiftModifier); // rows 0 and 1: from the last Ctrl+click to here
    // Row 3 kept from before plus rows 0 and 1 gives 3.
    EXPECT_EQ(grid.SelectedRows().Count(), 3);
    // A click without modifiers clears the selection and moves to row 4, student 8.
    clickIndicator(4, {});
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
    EXPECT_EQ(cursorStudent(), 8);

    marks_.setRecNo(2);
    grid.SelectedRows().SelectAll();
    EXPECT_EQ(grid.SelectedRows().Count(), 5);
    // Selecting all rows walks the data set but puts the cursor back on record 2.
    EXPECT_EQ(marks_.recNo(), 2);
    grid.SelectedRows().Clear();
    EXPECT_EQ(grid.SelectedRows().Count(), 0);
}

TEST_F(Grid, EnterActsAsTabAndTabWrapsToTheNextRow) {
    grid.setOptionsEh(grid.OptionsEh() | dghEnterAsTab);
    grid.Column(1)->Visible = false;
    grid.columnsChanged();
    grid.setSelectedIndex(0);
    QTest::keyClick(&grid, Qt::Key_Return);
    EXPECT_EQ(grid.SelectedIndex(), 2); // the hidden column is passed over
    EXPECT_EQ(grid.Col(), 3);           // the indicator counts as column 0
    // Tab from the last visible column wraps to the first column of the next row, record 2.
    QTest::keyClick(&grid, Qt::Key_Tab);
    EXPECT_EQ(grid.SelectedIndex(), 0);
    EXPECT_EQ(marks_.recNo(), 2);
    // Backtab from the first column goes back to the last visible column of the previous row,
    // record 1.
    QTest::keyClick(&grid, Qt::Key_Backtab);
    EXPECT_EQ(grid.SelectedIndex(), 2);
    EXPECT_EQ(marks_.recNo(), 1);
}

TEST_F(Grid, KeyEventsReachTheHandlersAndAZeroedKeyDoesNothing) {
    std::vector<quint16> downs;
    grid.OnKeyDown = [&](QObject* sender, quint16& key, TShiftState) {
        EXPECT_EQ(sender, &grid);
        downs.push_back(key);
        // Setting the key to 0 makes the grid ignore it, so Down leaves the cursor on record 1.
        if (key == 40)
            key = 0; // the owner swallows Down
    };
    int ups = 0;
    grid.OnKeyUp = [&](QObject*, quint16&, TShiftState) { ++ups; };
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(marks_.recNo(), 1);
    QTest::keyClick(&grid, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(downs, (std::vector<quint16>{40, 17, 67})); // Ctrl goes down first
    // Each of the three keys pressed (Down, Ctrl and C) also reports one release.
    EXPECT_EQ(ups, 3);
}
