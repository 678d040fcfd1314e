// The handlers of a data set's posts and deletions, taken as one value: whoever follows a data
// set's writes keeps the ones it found, calls them on, and puts them back when it lets go.
#pragma once

#include "db/DataSet.h"

namespace db {

struct WriteHandlers {
    DataSet::Notify beforePost, whilePosting, afterPost;
    DataSet::Notify beforeDelete, whileDeleting, afterDelete;
    DataSet::ErrorEvent onPostError, onEditError;

    static WriteHandlers of(const DataSet& ds) {
        return {ds.beforePost,    ds.whilePosting, ds.afterPost,   ds.beforeDelete,
                ds.whileDeleting, ds.afterDelete,  ds.onPostError, ds.onEditError};
    }
    void restoreTo(DataSet& ds) const {
        ds.beforePost = beforePost;
        ds.whilePosting = whilePosting;
        ds.afterPost = afterPost;
        ds.beforeDelete = beforeDelete;
        ds.whileDeleting = whileDeleting;
        ds.afterDelete = afterDelete;
        ds.onPostError = onPostError;
        ds.onEditError = onEditError;
    }
};

} // namespace db
