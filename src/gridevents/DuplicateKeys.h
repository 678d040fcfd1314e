// Records of a data set that share the values of chosen key fields.
#pragma once

#include <QStringList>

#include <vector>

namespace db {
class DataSet;
class Field;
} // namespace db

namespace gridevents {

// Whether the key filter quotes a field's values and compares them without regard to case.
bool isTextKey(const db::Field& f);

// The key strings (the fields' texts joined) of the combinations that more than one visible
// record holds, each once without regard to case, in the order of their first record. Values
// compare as the key filter compares them: texts of text fields without regard to case, the
// rest by their text. Each record is read where it stands; the cursor does not move.
QStringList duplicatedKeys(db::DataSet& ds, const std::vector<const db::Field*>& keys);

} // namespace gridevents
