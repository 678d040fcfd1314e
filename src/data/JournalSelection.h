// The group, semester, discipline and form of control chosen in the selection cascade.
#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace data {

// Keys as values; none while nothing is chosen. The main window keeps them current as its
// selectors change, so nothing below it reads a widget to learn them.
struct JournalSelection {
    std::optional<qint32> group;
    std::optional<qint32> semester;
    std::optional<qint32> discipline;
    std::optional<qint32> formOfControl;

    bool operator==(const JournalSelection&) const = default;
};

// A key as the statements and procedures take it: nothing chosen is 0, which names no row.
inline QString statementKey(const std::optional<qint32>& key) {
    return QString::number(key.value_or(0));
}

} // namespace data
