// A value as a failure message shows it: its type, its text and, for a date-time, its time spec.
#pragma once

#include <QDateTime>
#include <QVariant>

#include <string>

namespace testsupport {

inline std::string shownValue(const QVariant& v) {
    return std::string(v.metaType().name() ? v.metaType().name() : "null") + " " +
           v.toString().toStdString() +
           (v.typeId() == QMetaType::QDateTime
                ? " spec " + std::to_string(int(v.toDateTime().timeSpec()))
                : "");
}

} // namespace testsupport
