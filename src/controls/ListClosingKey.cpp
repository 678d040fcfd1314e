/*
 * Remembers the Return or Enter key whose shortcut check reached a combo box's open list, by key
 * and timestamp. The delegate can then recognise that same key when it reaches the box and swallow
 * it. watch attaches one watcher per box as its child, and closedTheList consumes the record.
 */
#include "controls/ListClosingKey.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>

namespace controls {

namespace {

bool choosesFromList(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

ListClosingKey::ListClosingKey(QComboBox* box)
    : QObject(box)
    , box_(box) {}

void ListClosingKey::watch(QComboBox* box) {
    // Installed after the list's own filter, so it runs first, while the list is still up.
    box->view()->installEventFilter(new ListClosingKey(box));
}

bool ListClosingKey::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        if (choosesFromList(key->key()) && box_->view()->isVisible()) {
            seen_ = true;
            timestamp_ = key->timestamp();
            key_ = key->key();
        }
    }
    return false;
}

bool ListClosingKey::closedTheList(QComboBox* box, const QKeyEvent& key) {
    auto* watcher = box->findChild<ListClosingKey*>(QString(), Qt::FindDirectChildrenOnly);
    if (watcher == nullptr || !watcher->seen_)
        return false;
    watcher->seen_ = false;
    // Any key clears the record. A match also needs the same timestamp and the list already
    // closed.
    return key.key() == watcher->key_ && key.timestamp() == watcher->timestamp_ &&
           !box->view()->isVisible();
}

} // namespace controls
