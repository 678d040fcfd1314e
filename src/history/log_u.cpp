// The update-history recorder: change messages, row images and the pending statements.
#include "history/log_u.h"

#include "db/SqlText.h"
#include "db/ValueCompare.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

namespace {

bool holdsText(db::FieldType t) {
    return t == db::FieldType::String || t == db::FieldType::WideString || t == db::FieldType::Memo;
}

bool holdsDate(db::FieldType t) {
    return t == db::FieldType::Date || t == db::FieldType::DateTime;
}

// A QDate is used as it is; any other value goes through toDateTime().date(), dropping the time.
// The date is formatted in the default locale's short format.
QString shortDate(const QVariant& v) {
    const QDate date = v.metaType().id() == QMetaType::QDate ? v.toDate() : v.toDateTime().date();
    return QLocale().toString(date, QLocale::ShortFormat);
}

} // namespace

// Wraps the text in single quotes without touching quotes inside it. QuoteSQLTwice wraps twice, so
// 1.5 becomes ''1.5''.
QString QuoteSQL(const QString& s) {
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString QuoteSQLTwice(const QString& s) {
    return QuoteSQL(QuoteSQL(s));
}

// Builds the text for a deletion image. Empty text gives NULL. Floats and dates are quoted twice.
// Text types get db::doubledQuotes and are then quoted twice, so x becomes ''x''. Every other type
// is used raw.
QString FieldImageText(const db::Field& field) {
    const QString text = field.text();
    if (text.isEmpty())
        return QStringLiteral("NULL");
    const db::FieldType type = field.dataType();
    if (type == db::FieldType::Float || holdsDate(type))
        return QuoteSQLTwice(text);
    if (holdsText(type))
        return QuoteSQLTwice(db::doubledQuotes(text));
    return text;
}

// Picks the old or the current side. Empty text gives NULL; dates become the short locale date;
// text gets db::doubledQuotes but no quoting.
QString FieldChangeText(const db::Field& field, bool old) {
    const QString text = old ? field.oldText() : field.text();
    if (text.isEmpty())
        return QStringLiteral("NULL");
    const db::FieldType type = field.dataType();
    if (holdsDate(type))
        return shortDate(old ? field.oldValue() : field.value());
    if (holdsText(type))
        return db::doubledQuotes(text);
    return text;
}

// Detach restores the saved handlers, so the lambdas capturing this cannot outlive the object.
TADOUpdateHistoryExec::~TADOUpdateHistoryExec() {
    Detach();
}

// Only records the settings and installs nothing. Detach runs first, so any earlier attachment is
// undone.
void TADOUpdateHistoryExec::Follow(db::DataSet* dataSet, const QString& tableName,
                                   const QString& keyFieldName, bool logEdits, bool logDeletes) {
    Detach();
    tableName_ = tableName;
    keyFieldName_ = keyFieldName;
    dataSet_ = dataSet;
    logEdits_ = logEdits;
    logDeletes_ = logDeletes;
}

// Dereferences dataSet, so it must not be null. The saved handlers are captured before any is
// replaced. The before-post and before-delete wrappers are installed only when requested; the
// other wrappers always are. Each before wrapper runs its own step first and then the saved
// handler.
void TADOUpdateHistoryExec::Attach(db::DataSet* dataSet, const QString& tableName,
                                   const QString& keyFieldName, bool logEdits, bool logDeletes) {
    Follow(dataSet, tableName, keyFieldName, logEdits, logDeletes);
    attached_ = true;
    saved_ = db::WriteHandlers::of(*dataSet);

    if (logEdits) {
        dataSet->beforePost = [this](db::DataSet& ds) {
            reportChanges(ds);
            if (saved_.beforePost)
                saved_.beforePost(ds);
        };
    }
    dataSet->whilePosting = [this](db::DataSet& ds) {
        runRecords();
        if (saved_.whilePosting)
            saved_.whilePosting(ds);
    };
    dataSet->afterPost = [this](db::DataSet& ds) {
        if (saved_.afterPost)
            saved_.afterPost(ds);
        // Runs after the saved handler, so statements are dropped only once it has finished.
        dropRecords();
    };
    if (logDeletes) {
        dataSet->beforeDelete = [this](db::DataSet& ds) {
            reportDeletion(ds);
            if (saved_.beforeDelete)
                saved_.beforeDelete(ds);
        };
    }
    dataSet->whileDeleting = [this](db::DataSet& ds) {
        runRecords();
        if (saved_.whileDeleting)
            saved_.whileDeleting(ds);
    };
    // Drops nothing; the statements stay until the next report or refusal clears them.
    dataSet->afterDelete = [this](db::DataSet& ds) {
        if (saved_.afterDelete)
            saved_.afterDelete(ds);
    };
    dataSet->onEditError = [this](db::DataSet& ds, const db::DatabaseError& e,
                                  db::DataAction& action) {
        onError(ds, e, action, saved_.onEditError);
    };
    dataSet->onPostError = [this](db::DataSet& ds, const db::DatabaseError& e,
                                  db::DataAction& action) {
        onError(ds, e, action, saved_.onPostError);
    };
}

// Always forgets the data set. Handlers are restored only after Attach, not after Follow alone.
void TADOUpdateHistoryExec::Detach() {
    db::DataSet* ds = dataSet_;
    dataSet_ = nullptr;
    if (ds == nullptr || !attached_)
        return;
    attached_ = false;
    saved_.restoreTo(*ds);
}

// Without a template, builds a fixed English sentence. Otherwise every <?>, <old> and <new> is
// replaced. The template "<?>: <old> -> <new>" for a field mark changed from 3 to 4 gives "mark: 3
// -> 4".
QString TADOUpdateHistoryExec::changeMessage(const db::Field& field) const {
    if (MessageTemplate.isEmpty()) {
        const QChar q = QLatin1Char('"');
        return QStringLiteral("The field ") + q + field.fieldName() + q +
               QStringLiteral(" has been changed from ") + q + FieldChangeText(field, true) + q +
               QStringLiteral(" on ") + q + FieldChangeText(field, false) + q + QLatin1Char('.');
    }
    QString message = MessageTemplate;
    message.replace(QStringLiteral("<?>"), field.fieldName());
    message.replace(QStringLiteral("<old>"), FieldChangeText(field, true));
    message.replace(QStringLiteral("<new>"), FieldChangeText(field, false));
    return message;
}

// Acts only in Edit state, not Insert, and only with a handler set. It clears the statements, then
// calls the handler once for each changed data field; the handler may append statements.
void TADOUpdateHistoryExec::reportChanges(db::DataSet& ds) {
    if (!logEdits_ || !OnFieldChanged || ds.state() != db::DataSetState::Edit ||
        ds.fieldCount() == 0)
        return;
    statements_.clear();
    for (db::Field* field : ds.fields()) {
        // The write-back's own test, so that a reported change is a written one.
        if (!field->isData() || db::sameValue(field->value(), field->oldValue()))
            continue;
        OnFieldChanged(changeMessage(*field), ds, tableName_, keyFieldName_, statements_);
    }
}

// OnExecute is called only when at least one statement is pending.
void TADOUpdateHistoryExec::runRecords() {
    if (!statements_.isEmpty() && OnExecute)
        OnExecute(statements_);
}

// Builds an image such as "(id[5], name[''x''])" from the data fields alone. When the last field
// is not data, the trailing ", " is chopped. The statements are cleared even when no handler is
// set.
void TADOUpdateHistoryExec::reportDeletion(db::DataSet& ds) {
    if (!logDeletes_ || ds.fieldCount() == 0)
        return;
    statements_.clear();
    QString image;
    const auto& fields = ds.fields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const db::Field& field = *fields[i];
        const bool last = i + 1 == fields.size();
        if (field.isData()) {
            image += field.fieldName() + QLatin1Char('[') + FieldImageText(field) +
                     (last ? QStringLiteral("]") : QStringLiteral("], "));
        } else if (last && !image.isEmpty()) {
            image.chop(2);
        }
    }
    if (OnRowDeleted) {
        OnRowDeleted(QLatin1Char('(') + image + QLatin1Char(')'), ds, tableName_, keyFieldName_,
                     statements_);
    }
}

// Returns true only on the first call; every later call returns false.
bool TADOUpdateHistoryExec::takeRefusal() {
    // Nothing was stored, so the records prepared for it are dropped.
    statements_.clear();
    if (refusalSeen_)
        return false;
    refusalSeen_ = true;
    return true;
}

// The first error seen by this recorder is not passed to the saved handler. Later errors are
// passed when a saved handler exists. action is left untouched here.
void TADOUpdateHistoryExec::onError(db::DataSet& ds, const db::DatabaseError& error,
                                    db::DataAction& action, const db::DataSet::ErrorEvent& saved) {
    if (!takeRefusal() && saved)
        saved(ds, error, action);
}
