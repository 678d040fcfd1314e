// A figure of this process's /proc/self/status ("VmRSS:", "VmHWM:"), in kB; 0 when unreadable.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace bench {

inline long processStatusKb(const char* key) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').front().toLong();
    }
    return 0;
}

} // namespace bench
