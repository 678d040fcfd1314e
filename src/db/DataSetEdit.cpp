// Data set editing: edit, insert, post, cancel, delete and the write-back statements.
#include "db/DataSet.h"

#include "db/DataSetPrivate.h"
#include "db/DataSource.h"
#include "db/Transaction.h"
#include "db/ValueCompare.h"
#include "db/WriteStatements.h"

#include <algorithm>

namespace db {

namespace {

// Implements the editing cycle of a data set. edit, insert or append open a row in editBuffer_,
// setFieldValue fills that buffer, post writes it to the database and copies it into store_,
// cancel discards it, and deleteRecord removes the current row from the database and then from
// store_. Database writes run inside runWithErrorHandler, which lets the onPostError or
// onDeleteError handler fail, abort or retry. Each write also goes through writeWith, which puts
// the write and a whilePosting or whileDeleting callback in one transaction. editRow_ and
// insertRow_ are indexes into rows_ and store_, order_ and view_ list those indexes in order, and
// cursor_ is a position in view_. An update or delete that finds no row fails with the rowNotFound
// conflict message, and writeBack also records the row in changedByOthers_ so that cancel rereads
// it.
const QString rowNotFound = QStringLiteral("Строку не удалось найти для записи: после её чтения её "
                                           "изменил или удалил другой пользователь.");

} // namespace

// Becomes true when any field is set through setFieldValue, and is cleared by edit, insert, post,
// cancel and deleteRecord.
bool DataSet::modified() const {
    return d->modified_;
}

bool DataSet::canModify() const {
    // Editing needs an open data set, a table to write to and a key field that names the row;
    // without any one of them the data set is read-only.
    return active() && !d->updateTable_.isEmpty() && !d->updateKey_.isEmpty();
}

void DataSet::Private::checkCanModify() const {
    if (!q->canModify())
        throw DatabaseError(
            QStringLiteral("Cannot modify a read-only data set (%1).").arg(describe()));
}

// Controls are notified only on a real change. Several methods assign state_ directly and send
// StateChanged themselves, so that it follows their other notifications.
void DataSet::Private::setState(DataSetState s) {
    if (state_ == s)
        return;
    state_ = s;
    notifyControls(DataSource::StateChanged);
}

void DataSet::setFieldValue(Field& f, const QVariant& v) {
    d->checkActive("change a field");
    // Calculated fields are written into calcBuffer_, indexed by field index, and only while
    // onCalcFields runs in the CalcFields state.
    if (f.fieldKind() == FieldKind::Calculated) {
        if (d->state_ != DataSetState::CalcFields)
            throw DatabaseError(QStringLiteral("Calculated field '%1' can be set only while its "
                                               "values are calculated.")
                                    .arg(f.fieldName()));
        d->calcBuffer_[static_cast<size_t>(f.index())] = f.convert(v);
        return;
    }
    if (d->state_ != DataSetState::Edit && d->state_ != DataSetState::Insert)
        throw DatabaseError(QStringLiteral("Cannot change field '%1': %2 is not in edit or "
                                           "insert mode.")
                                .arg(f.fieldName(), d->describe()));
    if (f.readOnly())
        throw DatabaseError(QStringLiteral("Field '%1' cannot be modified.").arg(f.fieldName()));
    // The lookup data set's visible rows are searched, skipping a row being inserted there, for
    // the first one whose result matches v either as a value or as display text. For example, a
    // result of 7 found at a row with key 42 sets the key field to 42.
    if (f.isLookup()) {
        // A lookup takes the key of the lookup row whose result is the value.
        Field* key = field(d->keyFieldOfLookup_[static_cast<size_t>(f.index())]);
        QVariant keyValue;
        // A null value leaves keyValue invalid, which clears the key field rather than searching.
        if (!isNullValue(v)) {
            const DataSet* source = f.lookupDataSet();
            const Field* result = source ? source->findField(f.lookupResultField()) : nullptr;
            const Field* sourceKey = source ? source->findField(f.lookupKeyFields()) : nullptr;
            bool found = false;
            // An inactive source, or a missing result or key field, means nothing is found and the
            // value is rejected.
            if (result && sourceKey && source->active()) {
                for (int r : source->d->view_) {
                    if (r == source->d->insertRow_)
                        continue;
                    const QVariant rv = source->d->valueOf(*result, r, -1);
                    if (sameValue(rv, v) || result->textOf(rv) == result->textOf(v)) {
                        keyValue = source->d->valueOf(*sourceKey, r, -1);
                        found = true;
                        break;
                    }
                }
            }
            if (!found)
                throw DatabaseError(QStringLiteral("'%1' is not a valid value for field '%2'.")
                                        .arg(v.toString(), f.fieldName()));
        }
        // The key is set through the data-field path, which marks the row modified and notifies
        // the key field and its lookups.
        setFieldValue(*key, keyValue);
        d->notifyControls(DataSource::RecordChanged, f.index());
        return;
    }
    // dataIndex maps the field to its column in editBuffer_ and store_; fields without a column
    // cannot be stored.
    const int c = d->dataIndex(f);
    if (c < 0)
        throw DatabaseError(QStringLiteral("Field '%1' has no column.").arg(f.fieldName()));
    QVariant value = f.convert(v);
    d->editBuffer_[static_cast<size_t>(c)] = std::move(value);
    d->modified_ = true;
    d->notifyControls(DataSource::RecordChanged, f.index());
    // Each lookup field keyed by this field is notified too, because its shown value follows from
    // the key.
    for (size_t i = 0; i < d->keyFieldOfLookup_.size(); ++i) {
        if (d->keyFieldOfLookup_[i] == f.index())
            d->notifyControls(DataSource::RecordChanged, static_cast<int>(i));
    }
}

// The call is ignored while already editing or inserting. On an empty data set it starts an insert
// instead.
void DataSet::edit() {
    d->checkActive("edit");
    if (d->state_ == DataSetState::Edit || d->state_ == DataSetState::Insert)
        return;
    if (recordCount() == 0) {
        insert();
        return;
    }
    d->checkCanModify();
    if (beforeEdit)
        beforeEdit(*this);
    // The stored row is copied into editBuffer_, so changes stay apart from store_ until post;
    // fieldOldValue keeps reading store_.
    d->editRow_ = d->view_[static_cast<size_t>(d->cursor_)];
    d->editBuffer_ = d->store_.row(static_cast<size_t>(d->editRow_));
    d->modified_ = false;
    d->setState(DataSetState::Edit);
    if (afterEdit)
        afterEdit(*this);
}

void DataSet::insert() {
    d->insertRowAt(false);
}

void DataSet::append() {
    d->insertRowAt(true);
}

// A new row before the current one, or after the last.
void DataSet::Private::insertRowAt(bool atEnd) {
    checkActive(atEnd ? "append" : "insert");
    checkBrowse();
    checkCanModify();
    if (q->beforeInsert)
        q->beforeInsert(*q);
    // The cursor is saved so that dropInsertedRow can return to it if the insert is cancelled.
    cursorBeforeInsert_ = cursor_;
    // The new row takes the last index of rows_, which lets dropInsertedRow remove it without
    // shifting other indexes.
    rows_.push_back(nextRowId_++);
    store_.appendRow();
    insertRow_ = editRow_ = static_cast<int>(rows_.size()) - 1;
    // The buffer starts with one null value for each column.
    editBuffer_.assign(columns_.size(), QVariant());
    if (atEnd) {
        order_.push_back(insertRow_);
        view_.push_back(insertRow_);
        cursor_ = static_cast<int>(view_.size()) - 1;
    } else {
        // With no current row (cursor_ is -1), the new row goes at position 0.
        const int at = cursor_ < 0 ? 0 : cursor_;
        // The current row is found in order_ so that the new row is placed before it there as
        // well. For example, with view_ [3,1,4], cursor 1 and a new row 5, view_ becomes [3,5,1,4]
        // and the cursor stays at 1. On an empty view the search for -1 fails, so the row goes to
        // the end of order_.
        const auto pos = std::find(order_.begin(), order_.end(),
                                   view_.empty() ? -1 : view_[static_cast<size_t>(at)]);
        order_.insert(pos, insertRow_);
        view_.insert(view_.begin() + at, insertRow_);
        cursor_ = at;
    }
    // Indexes built over the old set of rows no longer match once a row is added.
    invalidateIndexes();
    eof_ = bof_ = false;
    modified_ = false;
    // state_ is assigned directly, so StateChanged is sent once and after DataSetChanged.
    state_ = DataSetState::Insert;
    notifyControls(DataSource::DataSetChanged);
    notifyControls(DataSource::StateChanged);
    if (q->onNewRecord)
        q->onNewRecord(*q);
    if (q->afterInsert)
        q->afterInsert(*q);
    doScroll();
}

// Removes the row being inserted from order_, view_, rows_ and store_. Because it holds the last
// index, no other index needs shifting, unlike in deleteRecord. The cursor then returns to its
// position before the insert, or to 0, or to -1 when no rows remain.
void DataSet::Private::dropInsertedRow() {
    const int r = insertRow_;
    order_.erase(std::remove(order_.begin(), order_.end(), r), order_.end());
    view_.erase(std::remove(view_.begin(), view_.end(), r), view_.end());
    rows_.erase(rows_.begin() + r); // the row being inserted is always the last
    store_.eraseRow(static_cast<size_t>(r));
    insertRow_ = editRow_ = -1;
    invalidateIndexes();
    if (view_.empty())
        moveTo(-1);
    else
        moveTo(cursorBeforeInsert_ < 0 ? 0 : cursorBeforeInsert_);
}

// The call is ignored outside Edit and Insert.
void DataSet::cancel() {
    if (d->state_ != DataSetState::Edit && d->state_ != DataSetState::Insert)
        return;
    if (beforeCancel)
        beforeCancel(*this);
    const bool inserting = d->state_ == DataSetState::Insert;
    if (inserting)
        d->dropInsertedRow();
    // A rereadRow is done only for an edited row that writeBack found changed or deleted by
    // others, so that the row shows the database's current values.
    const bool reread =
        !inserting && d->changedByOthers_ >= 0 && d->changedByOthers_ == d->editRow_;
    d->changedByOthers_ = -1;
    // editRow_ is cleared before the reread so that reads come from the refreshed store_ and not
    // from the discarded buffer.
    d->editRow_ = -1;
    d->editBuffer_.clear();
    d->modified_ = false;
    d->state_ = DataSetState::Browse;
    if (reread) {
        try {
            rereadRow();
        } catch (const DatabaseError&) {
            // The link may be gone too; the row then shows what was read before.
        }
    }
    // Cancelling an insert changes the set of rows, while cancelling an edit changes only the
    // record.
    d->notifyControls(inserting ? DataSource::DataSetChanged : DataSource::RecordChanged, -1);
    d->notifyControls(DataSource::StateChanged);
    if (afterCancel)
        afterCancel(*this);
    if (inserting)
        d->doScroll();
}

// Runs a database write; a failure goes to the error handler, whose action decides.
void DataSet::Private::runWithErrorHandler(const ErrorEvent& handler,
                                           const std::function<void()>& work) {
    // Retries work until it succeeds. The handler may change the action: Abort throws Abort, Fail
    // (also the default, and the only outcome when there is no handler) rethrows the error, and
    // any other action runs work again.
    for (;;) {
        try {
            work();
            return;
        } catch (const DatabaseError& e) {
            DataAction action = DataAction::Fail;
            if (handler)
                handler(*q, e, action);
            if (action == DataAction::Abort)
                throw Abort();
            if (action == DataAction::Fail)
                throw;
        }
    }
}

// Without a callback the write runs alone. With one, the callback runs after the write in the same
// transaction, so its statements commit together with the row or not at all.
void DataSet::Private::writeWith(const Notify& alongside, const std::function<void()>& write) {
    if (!alongside) {
        write();
        return;
    }
    // Rolled back before the error handler runs: a box shown there must not hold the lock.
    Transaction transaction(*connection_);
    write();
    alongside(*q);
    transaction.commit();
}

void DataSet::post() {
    d->checkActive("post");
    if (d->state_ != DataSetState::Edit && d->state_ != DataSetState::Insert)
        throw DatabaseError(
            QStringLiteral("Cannot post: %1 is not in edit or insert mode.").arg(d->describe()));
    if (beforePost)
        beforePost(*this);
    const bool inserting = d->state_ == DataSetState::Insert;
    // The flag is reset on each post, so it describes only the latest one.
    d->savedDespiteLostLink_ = false;
    d->runWithErrorHandler(onPostError, [&] {
        // This check runs on each attempt, so a handler that cancelled before asking to retry ends
        // the loop without writing.
        if (d->state_ != DataSetState::Edit && d->state_ != DataSetState::Insert)
            return; // the handler cancelled and asked to retry
        if (inserting) {
            d->writeWith(whilePosting, [&] { d->writeInsert(); });
            return;
        }
        // A lost connection during an update is not a failure at once. settleLostWrite checks
        // whether the row was stored; if it was, post completes and the flag is set, otherwise the
        // error goes to the handler. Inserts get no such check.
        try {
            d->writeWith(whilePosting, [&] { d->writeBack(); });
        } catch (const DatabaseError& e) {
            if (!e.connectionLost())
                throw;
            d->settleLostWrite(e);
            d->savedDespiteLostLink_ = true;
        }
    });
    // The handler cancelled, so there is no buffer to store.
    if (d->state_ != DataSetState::Edit && d->state_ != DataSetState::Insert)
        return;
    // The buffer goes into store_ only after the database write succeeds. For an insert this
    // includes a key taken from lastInsertId.
    d->store_.setRow(static_cast<size_t>(d->editRow_), d->editBuffer_);
    d->changedByOthers_ = -1;
    d->editBuffer_.clear();
    d->editRow_ = d->insertRow_ = -1;
    d->modified_ = false;
    // Raising changeCount_ makes lookup indexes built earlier rebuild, because lookupRowOf
    // compares it with builtAt.
    ++d->changeCount_;
    if (inserting)
        d->invalidateIndexes();
    d->state_ = DataSetState::Browse;
    d->notifyControls(inserting ? DataSource::DataSetChanged : DataSource::RecordChanged, -1);
    d->notifyControls(DataSource::StateChanged);
    if (afterPost)
        afterPost(*this);
}

// Each data field is paired with its stored (old) and buffered (new) value, and the update is
// keyed by the stored key value. This lets the update find the row even when the key itself was
// edited.
void DataSet::Private::writeBack() {
    const int keyCol = keyColumn();
    if (keyCol < 0)
        throw DatabaseError(
            QStringLiteral("Key field '%1' not found in %2.").arg(updateKey_, describe()));
    const std::vector<QVariant> stored = store_.row(static_cast<size_t>(editRow_));
    std::vector<WriteColumn> columns;
    for (const Field* f : fieldPtrs_) {
        const int c = dataIndex(*f);
        if (f->isData() && c >= 0)
            columns.push_back({f->fieldName(), stored[static_cast<size_t>(c)],
                               editBuffer_[static_cast<size_t>(c)]});
    }
    const WriteStatement s = WriteStatements(updateTable_, updateKey_)
                                 .update(stored[static_cast<size_t>(keyCol)], columns);
    // An empty statement is not run.
    if (s.isEmpty())
        return;
    const int changed = connection_->execute(s.sql, s.binds);
    // A server that sends no count (NOCOUNT ON) leaves it unknown: the row itself tells.
    if (changed == 0 || (changed < 0 && !rowHolds(stored[static_cast<size_t>(keyCol)]))) {
        changedByOthers_ = editRow_;
        throw DatabaseError(ErrorKind::Conflict, rowNotFound);
    }
}

// The link fell while the row was written: the server may have stored it (and committed its
// records with it) or not. Only the row can tell, read on a new connection.
void DataSet::Private::settleLostWrite(const DatabaseError& lost) {
    // A failure while checking, including a missing key column, is reported as a new error that
    // keeps the lost error's message, SQL state and native code. If the row does not hold the new
    // values, the original lost-connection error is thrown again.
    bool holds = false;
    try {
        const int keyCol = keyColumn();
        holds = rowHolds(store_.get(static_cast<size_t>(editRow_), static_cast<size_t>(keyCol)));
    } catch (const DatabaseError&) {
        throw DatabaseError(
            QStringLiteral("Связь с сервером потеряна во время записи, и проверить, сохранено ли "
                           "изменение, не удалось: сервер недоступен. Изменение осталось в "
                           "строке; проверьте запись, когда связь восстановится.\n") +
                lost.message(),
            lost.sqlState(), lost.nativeError());
    }
    if (!holds)
        throw lost;
}

// True only after a post whose update lost the connection yet found the row stored.
bool DataSet::lastPostSurvivedLostLink() const {
    return d->savedDespiteLostLink_;
}

// Reads back by key only the columns whose buffered value differs from the stored one, and
// compares them, converted by their fields, in the same order. A missing row gives false. When no
// column differs, any row found with the key gives true.
bool DataSet::Private::rowHolds(const QVariant& key) const {
    const std::vector<QVariant> stored = store_.row(static_cast<size_t>(editRow_));
    std::vector<QString> names;
    std::vector<std::pair<const Field*, QVariant>> written;
    for (const Field* f : fieldPtrs_) {
        const int c = dataIndex(*f);
        if (!f->isData() || c < 0)
            continue;
        const QVariant& now = editBuffer_[static_cast<size_t>(c)];
        if (sameValue(now, stored[static_cast<size_t>(c)]))
            continue;
        names.push_back(f->fieldName());
        written.emplace_back(f, now);
    }
    const WriteStatement s = WriteStatements(updateTable_, updateKey_).select(key, names);
    const Result now = connection_->query(s.sql, s.binds);
    if (now.rows.empty())
        return false;
    for (size_t i = 0; i < written.size(); ++i)
        if (!sameValue(written[i].first->convert(now.rows.front().at(i)), written[i].second))
            return false;
    return true;
}

// Returns false when there is no current row, during an insert, without a key column or table, or
// when no row is found by the key. Otherwise it overwrites the stored row with converted values in
// the order of names and notifies controls.
bool DataSet::rereadRow() {
    d->checkActive("reread");
    if (d->cursor_ < 0 || d->state_ == DataSetState::Insert)
        return false;
    const int keyCol = d->keyColumn();
    if (keyCol < 0 || d->updateTable_.isEmpty())
        return false;
    const int r = d->view_[static_cast<size_t>(d->cursor_)];
    std::vector<QString> names;
    std::vector<std::pair<Field*, int>> columns;
    for (Field* f : d->fieldPtrs_) {
        const int c = d->dataIndex(*f);
        if (f->isData() && c >= 0) {
            names.push_back(f->fieldName());
            columns.emplace_back(f, c);
        }
    }
    // The key is taken from store_, not from an edit buffer, so the row is found by the value last
    // read or posted.
    const WriteStatement s =
        WriteStatements(d->updateTable_, d->updateKey_)
            .select(d->store_.get(static_cast<size_t>(r), static_cast<size_t>(keyCol)), names);
    const Result now = d->connection_->query(s.sql, s.binds);
    if (now.rows.empty())
        return false;
    for (size_t i = 0; i < columns.size(); ++i)
        d->store_.set(static_cast<size_t>(r), static_cast<size_t>(columns[i].second),
                      columns[i].first->convert(now.rows.front().at(i)));
    d->invalidateIndexes();
    d->notifyControls(DataSource::RecordChanged, -1);
    return true;
}

// Every data column is sent with its buffered value, including nulls, and with no old value.
void DataSet::Private::writeInsert() {
    std::vector<WriteColumn> columns;
    const Field* autoInc = nullptr;
    const Field* key = q->findField(updateKey_);
    for (const Field* f : fieldPtrs_) {
        const int c = dataIndex(*f);
        if (!f->isData() || c < 0)
            continue;
        const QVariant& v = editBuffer_[static_cast<size_t>(c)];
        // A null auto-increment field, or a null key field, is taken as filled by the database; if
        // several match, the last one is used.
        if (isNullValue(v) && (f->dataType() == FieldType::AutoInc || f == key))
            autoInc = f;
        columns.push_back({f->fieldName(), QVariant(), v});
    }
    const WriteStatement s = WriteStatements(updateTable_, updateKey_).insert(columns);
    connection_->execute(s.sql, s.binds);
    // lastInsertId is read right after the execute; a null id leaves the buffer unchanged.
    if (autoInc) {
        // The database chose the key; the row needs it for later updates and deletes.
        const QVariant id = connection_->lastInsertId();
        if (!isNullValue(id))
            editBuffer_[static_cast<size_t>(dataIndex(*autoInc))] = autoInc->convert(id);
    }
}

// Deletes the current row by its stored key. Only a count of zero is treated as a conflict.
void DataSet::Private::writeDelete() {
    const int keyCol = keyColumn();
    if (keyCol < 0)
        throw DatabaseError(
            QStringLiteral("Key field '%1' not found in %2.").arg(updateKey_, describe()));
    const int r = view_[static_cast<size_t>(cursor_)];
    const WriteStatement s =
        WriteStatements(updateTable_, updateKey_)
            .remove(store_.get(static_cast<size_t>(r), static_cast<size_t>(keyCol)));
    if (connection_->execute(s.sql, s.binds) == 0)
        throw DatabaseError(ErrorKind::Conflict, rowNotFound);
}

void DataSet::deleteRecord() {
    d->checkActive("delete");
    // Deleting a row that is being inserted just cancels it, with no database call.
    if (d->state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (recordCount() == 0)
        throw DatabaseError(
            QStringLiteral("Cannot delete from %1: it has no rows.").arg(d->describe()));
    d->checkCanModify();
    if (beforeDelete)
        beforeDelete(*this);
    // The database delete runs first; if it throws, the local rows, buffer and state are left as
    // they were.
    d->runWithErrorHandler(onDeleteError,
                           [&] { d->writeWith(whileDeleting, [&] { d->writeDelete(); }); });
    const int r = d->view_[static_cast<size_t>(d->cursor_)];
    // The state is recorded before it is reset, so StateChanged is sent only when leaving Edit.
    const bool wasEditing = d->state_ == DataSetState::Edit;
    d->editRow_ = -1;
    d->editBuffer_.clear();
    d->modified_ = false;
    // Removing index r shifts every later row index down by one. drop removes r from a list and
    // decrements the larger indexes; for example, with r = 2, [0,3,2,1] becomes [0,2,1].
    d->rows_.erase(d->rows_.begin() + r);
    d->store_.eraseRow(static_cast<size_t>(r));
    const auto drop = [r](std::vector<int>& list) {
        list.erase(std::remove(list.begin(), list.end(), r), list.end());
        for (int& i : list) {
            if (i > r)
                --i;
        }
    };
    drop(d->order_);
    drop(d->view_);
    d->invalidateIndexes();
    ++d->changeCount_;
    // Moving to the same cursor position lands on the row that followed the deleted one.
    d->moveTo(d->cursor_);
    d->state_ = DataSetState::Browse;
    d->notifyControls(DataSource::DataSetChanged);
    if (wasEditing)
        d->notifyControls(DataSource::StateChanged);
    if (afterDelete)
        afterDelete(*this);
    d->doScroll();
}

} // namespace db
