// The key that chose from a cell's dropped list: Qt closes the list on the key's shortcut
// check, and a key that was typed ahead, before the list dropped down, is then still on its way
// to the box. It must not act a second time there (Return would also move the cell on).
#pragma once

#include <QObject>

class QComboBox;
class QKeyEvent;

namespace controls {

class ListClosingKey : public QObject {
    Q_OBJECT
public:
    // Watches the box's list; owned by the box.
    static void watch(QComboBox* box);
    // Whether `key`, reaching the box, is the one that just closed its list; asked once a key.
    static bool closedTheList(QComboBox* box, const QKeyEvent& key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ListClosingKey(QComboBox* box);
    QComboBox* box_;
    bool seen_ = false;
    quint64 timestamp_ = 0;
    int key_ = 0;
};

} // namespace controls
