// Deleting journal rows only after the warning window says yes, and the audit log's entry
// points, which the session's records stand behind.
#include "journal/Unit2.h"

#include "controls/KvDBGridEh.h"
#include "data/Unit_2_1.h"
#include "gridevents/Kv_DBGrd_Evns.h"
#include "journal/Unit3.h"
#include "platform/IPWatch.h"
#include "session/JournalSession.h"

#include <memory>

// Does nothing while the data module is absent; then Recorder returns null and the audit
// forwarders below do nothing.
void TForm2::startSession() {
    if (DM_TAZ_2 == nullptr)
        return;
    // Login and address are read for each record: the address may change during the run.
    session_ = std::make_unique<session::JournalSession>(
        *DM_TAZ_2, [this] { return UserLogin; }, [this] { return AuditComputer(); });
}

// Null until startSession has made a session; the recorder lives inside the session and goes with
// it.
TADOUpdateHistoryExec* TForm2::Recorder() const {
    return session_ != nullptr ? &session_->recorder() : nullptr;
}

// The computer part of each audit record: the computer name, a backslash, then the address as the
// watcher reads it at this call.
QString TForm2::AuditComputer() {
    return CompName + QLatin1Char('\\') + IdIPWatch1->addressNow();
}

// Without a session the statement list is left as it came, so nothing is recorded for the change.
void TForm2::WriteChangeRecord(const QString& Description, db::DataSet& DataSet,
                               const QString& TableName, const QString& KeyFieldName,
                               QStringList& Statements) {
    if (session_ != nullptr)
        session_->records().addChange(Description, DataSet, TableName, KeyFieldName, Statements);
}

void TForm2::WriteDeletionRecord(const QString& Image, db::DataSet& DataSet,
                                 const QString& TableName, const QString& KeyFieldName,
                                 QStringList& Statements) {
    if (session_ != nullptr)
        session_->records().addDeletion(Image, DataSet, TableName, KeyFieldName, Statements);
}

// Runs the prepared statements through the session's records; without a session nothing is run.
void TForm2::RunAuditStatements(const QStringList& Statements) {
    if (session_ != nullptr)
        session_->records().run(Statements);
}

// Leaves CanDelete as it came when no row is selected; otherwise it becomes true only when the
// warning window closes with Yes.
void TForm2::F2_Kv_DM_TAZ_2KvDBEOnConfirmDelete(QObject*, bool& CanDelete) {
    const TBMListEh& selected = DBGridEh2->SelectedRows();
    if (selected.Count() == 0)
        return;
    db::DataSet* journal = DBGridEh2->dataSet();
    auto form = std::make_unique<TForm1>();
    TStringGrid* sheet = form->StringGrid;
    const int columns = DBGridEh2->columnCount();
    // Grid column i lands in sheet column i + 1, leaving sheet column 0 empty; row 0 holds the
    // titles, so three selected rows need four sheet rows.
    sheet->setColCount(columns + 1);
    form->setWidthOnScreen(width() + 5, screen());
    for (int i = 0; i < columns; ++i) {
        const TColumnEh* column = DBGridEh2->Column(i);
        if (!column->Visible)
            continue;
        sheet->setCells(i + 1, 0, column->TitleCaption);
        sheet->setColWidths(i + 1, DBGridEh2->columnWidth(i));
    }
    sheet->setRowCount(selected.Count() + 1);
    for (int j = 0; j < selected.Count(); ++j) {
        // Moves the journal's current record to each selected row in turn; it is left on the last
        // one.
        journal->gotoBookmark(selected.Item(j));
        for (int i = 0; i < columns; ++i) {
            const TColumnEh* column = DBGridEh2->Column(i);
            if (column->Visible && column->Field() != nullptr)
                sheet->setCells(i + 1, j + 1, column->Field()->text());
        }
    }
    form->Count_Lbl->setText(QStringLiteral("Количество удаляемых записей:[") +
                             QString::number(selected.Count()) + QStringLiteral("]."));
    form->Qst_Lbl->setText(QStringLiteral("Вы действительно хотите удалить эти записи?"));
    CanDelete = form->exec() == mrYes;
}
