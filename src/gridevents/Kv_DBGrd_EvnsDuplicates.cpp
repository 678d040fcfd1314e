// Duplicate tracking: records that share the values of the key fields. The single-record
// checks work through the data set's filter; the full scan counts in one pass.
#include "gridevents/Kv_DBGrd_Evns.h"

#include "gridevents/DuplicateKeys.h"

#include "db/DataSet.h"
#include "db/DataSource.h"

namespace {

// Leaves the data set's filter cleared and off, however the check ends.
class FilterCleared {
public:
    // Holds the data set by reference; the data set must outlive the guard.
    explicit FilterCleared(db::DataSet& ds)
        : ds_(ds) {}
    // Runs at the end of the enclosing block, even when a check throws, so the filter never stays
    // applied.
    ~FilterCleared() {
        try {
            ds_.setFiltered(false);
            ds_.setFilter(QString());
            ds_.setFiltered(false);
        } catch (const std::exception&) {
            // An empty filter is always accepted; nothing to pass on from a destructor.
        }
    }
    FilterCleared(const FilterCleared&) = delete;
    FilterCleared& operator=(const FilterCleared&) = delete;

private:
    db::DataSet& ds_;
};

} // namespace

// For each key field, appends its text to keyString and a "name='text'" (text keys) or "name=text"
// term to the filter, joined with " and ". Keys id_group 7 and s_fio Ann give keyString "7Ann" and
// filter "id_group=7 and s_fio='Ann'". With no key fields, both stay empty.
void TKvDBGridEvents::BuildKeyFilter(QString& keyString, QString& filter) const {
    keyString.clear();
    filter.clear();
    for (int i = 0; i < KeyFieldList.Count(); ++i) {
        const db::Field& f = *KeyFieldList[i];
        const QString text = f.text();
        keyString += text;
        if (gridevents::isTextKey(f))
            filter += f.fieldName() + "='" + text + "'";
        else
            filter += f.fieldName() + "=" + text;
        filter += " and ";
    }
    if (filter.endsWith(" and "))
        filter.chop(5);
}

// Filters to the records sharing the current record's key. If more than one shows, the key is
// added unless the list already holds it in any case. The record number is restored before the
// guard clears the filter.
void TKvDBGridEvents::CheckDuplicate() {
    db::DataSet* ds = dataSet();
    if (ds == nullptr || KeyFieldList.isEmpty())
        return;
    const int kept = ds->recNo();
    QString key, filter;
    BuildKeyFilter(key, filter);
    {
        FilterCleared cleared(*ds);
        ds->setFilter(filter);
        ds->setFiltered(true);
        if (ds->recordCount() > 1 && !duplicates_.contains(key, Qt::CaseInsensitive))
            duplicates_.append(key);
        ds->setFiltered(false);
        ds->setRecNo(kept);
    }
}

// When the filter shows at most two records, removes the first case-insensitive match of the key
// from the list.
void TKvDBGridEvents::ReleaseDuplicate(const QString& bookmark) {
    db::DataSet* ds = dataSet();
    if (ds == nullptr)
        return;
    QString key, filter;
    BuildKeyFilter(key, filter);
    {
        FilterCleared cleared(*ds);
        ds->setFilter(filter);
        ds->setFiltered(true);
        if (ds->recordCount() <= 2) {
            for (qsizetype i = 0; i < duplicates_.size(); ++i) {
                if (duplicates_[i].compare(key, Qt::CaseInsensitive) == 0) {
                    duplicates_.removeAt(i);
                    break;
                }
            }
        }
    }
    // Placed after the block, so the bookmark is sought in the unfiltered data set.
    ds->gotoBookmarkString(bookmark);
}

// Returns false, after reporting, when the grid, data source or data set is missing. Returns false
// without a report when opening fails, leaving the list empty. With no key fields, returns true
// with an empty list. Controls stay disabled while the scan runs.
bool TKvDBGridEvents::ScanDuplicates() {
    if (!grid_) {
        report(gridevents::NoGrid);
        return false;
    }
    if (grid_->DataSource() == nullptr) {
        report(gridevents::NoDataSource);
        return false;
    }
    db::DataSet* ds = grid_->dataSet();
    if (ds == nullptr) {
        report(gridevents::NoDataSet);
        return false;
    }
    duplicates_.clear();
    db::ControlsDisabled off(*ds);
    try {
        ds->open();
    } catch (const std::exception&) {
        return false;
    }
    const int keys = KeyFieldList.Count();
    if (keys == 0)
        return true;

    std::vector<const db::Field*> fields;
    for (int i = 0; i < keys; ++i)
        fields.push_back(KeyFieldList[i]);
    // Posts or cancels a pending change, as going to the first record always has.
    ds->first();
    duplicates_ = gridevents::duplicatedKeys(*ds, fields);
    if (ds->recordCount() > 0)
        ds->setRecNo(1);
    return true;
}

// Turning on keeps the scan's result, so a failed scan leaves the events inactive. Turning off
// clears the flag first; a missing data source or data set is reported and leaves both lists as
// they were.
void TKvDBGridEvents::setActive(bool on) {
    if (on == active_)
        return;
    if (on) {
        active_ = ScanDuplicates();
        return;
    }
    active_ = false;
    if (!grid_)
        return;
    if (grid_->DataSource() == nullptr) {
        report(gridevents::NoDataSource);
        return;
    }
    db::DataSet* ds = grid_->dataSet();
    if (ds == nullptr) {
        report(gridevents::NoDataSet);
        return;
    }
    if (ds->active())
        ds->close();
    duplicates_.clear();
    errors_.clear();
}
