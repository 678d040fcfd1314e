// In-place editors of the grid and the hand-over of painting to the grid.
#include "controls/DBGridDelegate.h"

#include "controls/DBGridEh.h"
#include "controls/DateLineEdit.h"
#include "controls/HandlerErrors.h"
#include "controls/ListClosingKey.h"
#include "db/DataSet.h"
#include "platform/Cp1251Validator.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace controls {

namespace {

// Property that tags each editor with its kind. setEditorData and editorValue branch on it because
// a lookup box and a pick box are both plain QComboBox.
const char* const kKind = "kelEditorKind";

// The lookup data set's rows as (shown text, key) pairs, read without moving its cursor.
void fillLookupItems(QComboBox* box, const db::Field& field) {
    db::DataSet* list = field.lookupDataSet();
    // A missing or closed lookup data set, or a missing key or result field, leaves the box with
    // no items.
    if (list == nullptr || !list->active())
        return;
    db::Field* key = list->findField(field.lookupKeyFields());
    db::Field* shown = list->findField(field.lookupResultField());
    if (key == nullptr || shown == nullptr)
        return;
    const int n = list->recordCount();
    for (int i = 0; i < n; ++i) {
        db::DisplayRowScope row(*list, i);
        // Each item's data is the key value. setEditorData finds the current item by it with
        // findData, and editorValue hands it back.
        box->addItem(shown->text(), key->value());
    }
}

} // namespace

// The grid is both the Qt parent, which owns the delegate, and the target of every paint and edit
// call.
DBGridDelegate::DBGridDelegate(TDBGridEh* grid)
    : QStyledItemDelegate(grid)
    , grid_(grid) {}

void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    // Painting goes entirely to the grid's paintCell, with the cell rect and the model row and
    // column. The style option's other settings are not used.
    grid_->paintCell(painter, option.rect, index.row(), index.column());
}

QWidget* DBGridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex& index) const {
    TColumnEh* column = grid_->Column(index.column());
    db::Field* field = column != nullptr ? column->Field() : nullptr;
    // A column without a field gets no editor, so its cells cannot be edited in place.
    if (field == nullptr)
        return nullptr;
    QWidget* editor = nullptr;
    // The first match wins: lookup field, then pick list, then Boolean or checkbox column, then
    // date, then plain text.
    if (field->isLookup()) {
        auto* box = new QComboBox(parent);
        fillLookupItems(box, *field);
        box->setProperty(kKind, "lookup");
        editor = box;
    } else if (!column->PickList.isEmpty()) {
        auto* box = new QComboBox(parent);
        box->addItems(column->PickList);
        box->setProperty(kKind, "pick");
        editor = box;
    } else if (field->dataType() == db::FieldType::Boolean || column->Checkboxes) {
        // Returns before the shared setup below, which assumes an editor exists.
        return nullptr;
    } else if (field->dataType() == db::FieldType::Date ||
               field->dataType() == db::FieldType::DateTime) {
        // The grid's dates are days: a date and time field gets the day at midnight.
        auto* edit = new DateLineEdit(parent);
        edit->setFrame(false);
        edit->setProperty(kKind, field->dataType() == db::FieldType::Date ? "date" : "datetime");
        editor = edit;
    } else {
        auto* edit = new QLineEdit(parent);
        platform::restrictToCp1251(edit);
        // A size of 0 or less leaves the length unlimited.
        if (field->size() > 0)
            edit->setMaxLength(field->size());
        edit->setFrame(false);
        edit->setProperty(kKind, "text");
        editor = edit;
    }
    // Only combo boxes get the drop-down width and the watcher for the key that closes their list.
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (column->DropDownWidth > 0)
            box->view()->setMinimumWidth(column->DropDownWidth);
        ListClosingKey::watch(box);
    }
    editor->setFont(column->Font().font);
    // The grid learns of the editor before the modified signals are connected.
    grid_->editorCreated(editor);
    // A plain pointer is copied for the lambdas. With the grid as context object, a connection
    // ends when the grid is destroyed.
    TDBGridEh* grid = grid_;
    // textEdited and activated fire only on user action, so loading a value with setText or
    // setCurrentIndex does not report a modification.
    if (auto* edit = qobject_cast<QLineEdit*>(editor))
        connect(edit, &QLineEdit::textEdited, grid,
                [grid, editor] { grid->editorModified(editor); });
    else if (auto* box = qobject_cast<QComboBox*>(editor))
        connect(box, &QComboBox::activated, grid, [grid, editor] { grid->editorModified(editor); });
    return editor;
}

void DBGridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    TColumnEh* column = grid_->Column(index.column());
    db::Field* field = column != nullptr ? column->Field() : nullptr;
    if (field == nullptr)
        return;
    const QString kind = editor->property(kKind).toString();
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (kind == "lookup") {
            db::Field* key = field->dataSet()->findField(field->keyFields());
            // The key value is read from the grid data set's key field and matched against the
            // item data. A missing key field or an unmatched value gives index -1, so nothing is
            // chosen.
            box->setCurrentIndex(key != nullptr ? box->findData(key->value()) : -1);
        } else {
            // A pick box matches by text. Text that is not in the list gives -1.
            box->setCurrentIndex(box->findText(field->text()));
        }
    } else if (auto* date = qobject_cast<DateLineEdit*>(editor)) {
        const QVariant v = field->value();
        // A null field gives an invalid QDate, which leaves the editor blank.
        date->setDate(field->isNull() ? QDate() : v.toDate());
        date->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(field->text());
        edit->selectAll();
    }
    // Called only after the value is in the editor, so the grid sees the loaded state.
    grid_->editorLoaded(editor);
}

// useText tells the caller whether the value is text to assign as the field's text. An invalid
// QVariant stands for null.
QVariant DBGridDelegate::editorValue(QWidget* editor, bool& useText) {
    const QString kind = editor->property(kKind).toString();
    useText = false;
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        if (kind == "lookup")
            return box->currentIndex() >= 0 ? box->currentData() : QVariant();
        useText = true;
        return box->currentText();
    }
    if (auto* date = qobject_cast<DateLineEdit*>(editor)) {
        if (date->isBlank())
            return QVariant();
        const QDate day = date->date(); // throws for a partial or impossible date
        // A datetime field gets the typed day at 00:00.
        return kind == "date" ? QVariant(day) : QVariant(QDateTime(day, QTime(0, 0)));
    }
    if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        useText = true;
        return edit->text();
    }
    return QVariant();
}

void DBGridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                  const QModelIndex& index) const {
    try {
        // storeEditor may throw. The exception is caught and reposted through raiseLater, so it
        // never unwinds through Qt's commit path.
        grid_->storeEditor(editor, index.column());
    } catch (...) {
        // Qt commits on its own paths (focus loss); the error then surfaces from an event.
        grid_->raiseLater(std::current_exception());
    }
}

void DBGridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
    // While eventFilter is still handling an event of this editor, deleting it would free the
    // object under the running handler. It is hidden and kept in released_ instead, and
    // eventFilter deletes it once its count drops to zero.
    if (handling_.value(editor) > 0) {
        editor->hide();
        released_.insert(editor, editor);
        return;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

bool DBGridDelegate::eventFilter(QObject* object, QEvent* event) {
    auto* editor = qobject_cast<QWidget*>(object);
    if (editor == nullptr)
        return QStyledItemDelegate::eventFilter(object, event);
    // The Return or Enter that just closed the dropped list is swallowed, so it does not act a
    // second time.
    if (auto* box = qobject_cast<QComboBox*>(editor);
        box != nullptr && event->type() == QEvent::KeyPress &&
        ListClosingKey::closedTheList(box, *static_cast<QKeyEvent*>(event)))
        return true;
    // A count rather than a flag, because handling one event can send another event to the same
    // editor before the first returns.
    ++handling_[object];
    bool taken = true; // an editor event whose handling failed goes no further
    // runHandler runs the grid's handler. If that fails, taken keeps its value of true.
    runHandler(grid_, [&] { taken = grid_->editorEvent(editor, event); });
    // A released editor is the view's no more: the rest of its event is not wanted.
    const bool released = released_.contains(object);
    if (!taken && !released)
        taken = QStyledItemDelegate::eventFilter(object, event);
    // Only the outermost handling of this editor removes its entry and schedules the deferred
    // delete.
    if (--handling_[object] == 0) {
        handling_.remove(object);
        // Deleted from the event loop, once Qt is done with the event that is still on its way.
        if (QPointer<QWidget> released = released_.take(object))
            released->deleteLater();
    }
    // An event of a released editor counts as taken, so nothing further handles it.
    return taken || released;
}

} // namespace controls
