// The data-aware grid: binding, columns, settings, and keeping the view on the cursor.
#include "controls/DBGridEh.h"

#include "controls/DBGridDelegate.h"
#include "controls/DBGridModel.h"
#include "controls/HandlerErrors.h"
#include "db/DataSet.h"
#include "db/DataSource.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>

// The model and delegate are parented to the grid and live as long as it does.
TDBGridEh::TDBGridEh(QWidget* parent)
    : QTableView(parent)
    , model_(new controls::DBGridModel(this))
    , delegate_(new controls::DBGridDelegate(this))
    , selected_(this)
    , color_(colors::clWindow())
    , titleFont_(font_) {
    setModel(model_);
    setItemDelegate(delegate_);
    // Qt selection is off, so the view shows only the current cell.
    setSelectionMode(QAbstractItemView::NoSelection);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 4. A 16-pixel font gives 20-pixel rows. setFont
    // recomputes it the same way.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(font_.font).height() + 4);
    verticalHeader()->setFixedWidth(14);
    verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    verticalHeader()->viewport()->installEventFilter(this);
    horizontalHeader()->setDefaultSectionSize(defaultColWidth_);
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setHighlightSections(false);
    verticalHeader()->setHighlightSections(false);
    // Applied last, once both headers are configured, because it shows or hides them.
    applyOptions();
}

TDBGridEh::~TDBGridEh() {
    // An open editor would otherwise commit into a grid half torn down.
    closeEditorWithoutCommit();
    // Disconnected here rather than left to QObject's destructor, which runs only after the grid's
    // own members are gone. A late signal would otherwise reach lambdas that use them.
    for (auto& c : sourceConnections_)
        disconnect(c);
}

db::DataSet* TDBGridEh::dataSet() const {
    return source_ ? source_->dataSet() : nullptr;
}

void TDBGridEh::setDataSource(db::DataSource* source) {
    // Setting the same source again does nothing and keeps any open editor.
    if (source_ == source)
        return;
    // The open editor is dropped before the switch, because its value belongs to the old source's
    // record.
    closeEditorWithoutCommit();
    source_ = source;
    selected_.Clear();
    // The order matters: connect first, then build auto columns from the new data set, then reset
    // the model, which reads those columns.
    connectSource();
    rebuildAutoColumns();
    resetModel();
}

void TDBGridEh::connectSource() {
    // Old connections go first, so the previous source no longer drives the grid.
    for (auto& c : sourceConnections_)
        disconnect(c);
    sourceConnections_.clear();
    if (!source_)
        return;
    // Opening or closing the data set can change its field list, so only activeChanged rebuilds
    // the auto columns. The other signals only reset or refresh.
    auto full = [this] {
        rebuildAutoColumns();
        resetModel();
    };
    sourceConnections_.push_back(connect(source_, &db::DataSource::activeChanged, this, full));
    sourceConnections_.push_back(
        connect(source_, &db::DataSource::dataSetChanged, this, [this] { resetModel(); }));
    sourceConnections_.push_back(
        connect(source_, &db::DataSource::layoutChanged, this, [this] { resetModel(); }));
    sourceConnections_.push_back(connect(source_, &db::DataSource::recordMoved, this, [this] {
        // When the cursor moves, the indicator moves with it and the current cell follows the new
        // row.
        model_->indicatorChanged(currentDataRow());
        syncCurrentRow();
        viewport()->update();
    }));
    sourceConnections_.push_back(
        connect(source_, &db::DataSource::recordChanged, this, [this](int) {
            // A changed record refreshes only the cursor's row in the model.
            model_->rowChanged(currentDataRow());
            viewport()->update();
        }));
    // Edit and browse differ only in the indicator: an open editor must survive the switch.
    sourceConnections_.push_back(connect(source_, &db::DataSource::stateChanged, this, [this] {
        // Updates only the indicator and repaints. No reset happens, so an open editor stays open.
        model_->indicatorChanged(currentDataRow());
        viewport()->update();
    }));
}

// --- Columns

const std::vector<std::unique_ptr<TColumnEh>>& TDBGridEh::activeColumns() const {
    // Explicit columns, once any are added, replace the auto columns entirely. The auto columns
    // are used only while none exist.
    return columns_.empty() ? autoColumns_ : columns_;
}

TColumnEh* TDBGridEh::addColumn(const QString& fieldName, const QString& title, int width) {
    // Adding the first explicit column switches activeColumns away from the auto columns.
    columns_.push_back(std::make_unique<TColumnEh>(this, fieldName));
    TColumnEh* c = columns_.back().get();
    // A null title keeps the column's default caption, while an empty but non-null title sets an
    // empty one.
    if (!title.isNull())
        c->TitleCaption = title;
    // A negative width means the default, as applyColumns and fitColumns use defaultColWidth_ for
    // it.
    c->Width = width;
    columnsChanged();
    return c;
}

void TDBGridEh::clearColumns() {
    // The editor closes without committing before the columns it may belong to are freed.
    closeEditorWithoutCommit();
    columns_.clear();
    // With no explicit columns left, the grid returns to auto columns built from the current
    // fields.
    rebuildAutoColumns();
    columnsChanged();
}

TColumnEh* TDBGridEh::Column(int index) const {
    const auto& cols = activeColumns();
    // Out-of-range indexes give nullptr, which createEditor and setEditorData check for.
    if (index < 0 || index >= int(cols.size()))
        return nullptr;
    return cols[size_t(index)].get();
}

int TDBGridEh::columnIndex(const TColumnEh* column) const {
    const auto& cols = activeColumns();
    for (size_t i = 0; i < cols.size(); ++i)
        if (cols[i].get() == column)
            return int(i);
    // Returns -1 when the column is not among the active ones.
    return -1;
}

void TDBGridEh::rebuildAutoColumns() {
    // While explicit columns exist, the auto list is left as it is.
    if (!columns_.empty())
        return;
    autoColumns_.clear();
    db::DataSet* ds = dataSet();
    // With no data set, or a closed one, the auto list stays empty.
    if (ds == nullptr || !ds->active())
        return;
    for (db::Field* f : ds->fields())
        autoColumns_.push_back(std::make_unique<TColumnEh>(this, f->fieldName()));
}

void TDBGridEh::columnsChanged() {
    resetModel();
}

void TDBGridEh::applyColumns() {
    const auto& cols = activeColumns();
    for (size_t i = 0; i < cols.size(); ++i) {
        const TColumnEh& c = *cols[i];
        // Column i of the active list is model column i, so the view section has the same index.
        setColumnHidden(int(i), !c.Visible);
        horizontalHeader()->resizeSection(int(i), c.Width >= 0 ? c.Width : defaultColWidth_);
    }
    // Auto-fit runs after the base widths are set, because it scales from them.
    if (autoFit_)
        fitColumns();
    fitTitleHeight();
}

void TDBGridEh::fitTitleHeight() {
    if (!multiLineTitles_)
        return;
    // The height is that of the tallest wrapped caption among visible columns, plus 6. A caption
    // that wraps to two 15-pixel lines gives a 36-pixel header.
    const QFontMetrics metrics(titleFont_.font);
    int height = metrics.height();
    const auto& cols = activeColumns();
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!cols[i]->Visible)
            continue;
        // The width leaves 6 pixels for padding, and at least 1, so the wrap rect is never empty.
        const int width = qMax(1, horizontalHeader()->sectionSize(int(i)) - 6);
        height = qMax(
            height,
            metrics.boundingRect(QRect(0, 0, width, 10000), Qt::TextWordWrap, cols[i]->TitleCaption)
                .height());
    }
    // A fixed height pins both the minimum and maximum. setMultiLineTitles releases them again
    // when titles are turned off.
    horizontalHeader()->setFixedHeight(height + 6);
}

void TDBGridEh::setMultiLineTitles(bool on) {
    multiLineTitles_ = on;
    if (!on) {
        // Undoes the fixed height set by fitTitleHeight, so the header sizes itself again.
        horizontalHeader()->setMinimumHeight(0);
        horizontalHeader()->setMaximumHeight(QWIDGETSIZE_MAX);
    }
    if (columnCount() > 0)
        Q_EMIT model_->headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    fitTitleHeight();
}

// Fixed-width columns keep MinWidth, and flexible columns are scaled so the visible columns fill
// the viewport. With a 500-pixel viewport, one fixed column of 100 and flexible columns of 100 and
// 200, the scale is 400/300. That gives 133 and 266 with 499 used, and the last flexible column
// grows to 267.
void TDBGridEh::fitColumns() {
    const auto& cols = activeColumns();
    const int available = viewport()->width();
    int fixed = 0, flexible = 0;
    for (const auto& c : cols) {
        if (!c->Visible)
            continue;
        const int w = c->Width >= 0 ? c->Width : defaultColWidth_;
        (c->isFixedWidth() ? fixed : flexible) += c->isFixedWidth() ? c->MinWidth : w;
    }
    // With no flexible width, or no room beyond the fixed widths, the widths set by applyColumns
    // stay.
    if (flexible <= 0 || available <= fixed)
        return;
    const double scale = double(available - fixed) / flexible;
    int used = fixed, lastFlexible = -1, lastWidth = 0;
    for (size_t i = 0; i < cols.size(); ++i) {
        const TColumnEh& c = *cols[i];
        if (!c.Visible)
            continue;
        int w = c.isFixedWidth()
                    ? c.MinWidth
                    : qMax(8, int((c.Width >= 0 ? c.Width : defaultColWidth_) * scale));
        if (!c.isFixedWidth()) {
            lastFlexible = int(i);
            lastWidth = w;
        }
        horizontalHeader()->resizeSection(int(i), w);
        if (!c.isFixedWidth())
            used += w; // fixed widths are in used already
    }
    if (lastFlexible >= 0 && used != available)
        horizontalHeader()->resizeSection(lastFlexible, qMax(8, lastWidth + available - used));
}

void TDBGridEh::resizeEvent(QResizeEvent* e) {
    // The base class runs first, so viewport()->width() is already the new width when fitColumns
    // reads it.
    QTableView::resizeEvent(e);
    if (autoFit_)
        fitColumns();
    fitTitleHeight();
}

// --- Settings

void TDBGridEh::setOptions(TDBGridOptions options) {
    // testFlags requires both flags, so the editor counts as always shown only when editing and
    // always-show are both on.
    const bool editorWasOn = options_.testFlags(TDBGridOptions(dgEditing) | dgAlwaysShowEditor);
    options_ = options;
    const bool editorOn = options_.testFlags(TDBGridOptions(dgEditing) | dgAlwaysShowEditor);
    // Turning always-show off commits the open editor first.
    if (editorWasOn && !editorOn)
        commitEditor();
    // Turning editing off drops whatever editor is still open without committing.
    if (!options_.testFlag(dgEditing))
        closeEditorWithoutCommit();
    applyOptions();
    // Turning always-show on opens the editor at once, but only if the grid has focus and a
    // current cell.
    if (!editorWasOn && editorOn && currentIndex().isValid() && hasFocus())
        edit(currentIndex(), QAbstractItemView::CurrentChanged, nullptr);
    Invalidate();
}

void TDBGridEh::setOptionsEh(TDBGridEhOptions options) {
    optionsEh_ = options;
    Invalidate();
}

void TDBGridEh::applyOptions() {
    horizontalHeader()->setVisible(options_.testFlag(dgTitles));
    verticalHeader()->setVisible(options_.testFlag(dgIndicator));
    horizontalHeader()->setSectionResizeMode(
        options_.testFlag(dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed);
    // Qt has one switch for grid lines, so either line option turns on both.
    setShowGrid(options_.testFlag(dgColLines) || options_.testFlag(dgRowLines));
    updateEditTriggers();
}

void TDBGridEh::updateEditTriggers() {
    EditTriggers t = NoEditTriggers;
    if (options_.testFlag(dgEditing)) {
        t = DoubleClicked | EditKeyPressed | AnyKeyPressed | SelectedClicked;
        // CurrentChanged makes the editor open in every cell the current index moves to.
        if (options_.testFlag(dgAlwaysShowEditor))
            t |= CurrentChanged;
    }
    setEditTriggers(t);
}

void TDBGridEh::setDefaultDrawing(bool on) {
    defaultDrawing_ = on;
    Invalidate();
}

void TDBGridEh::setAutoFitColWidths(bool on) {
    autoFit_ = on;
    applyColumns();
}

void TDBGridEh::setColor(const QColor& c) {
    color_ = c;
    Invalidate();
}

void TDBGridEh::setFont(const TFont& f) {
    font_ = f;
    // Row height follows the font, as in the constructor.
    verticalHeader()->setDefaultSectionSize(QFontMetrics(f.font).height() + 4);
    Invalidate();
}

void TDBGridEh::setTitleFont(const TFont& f) {
    titleFont_ = f;
    horizontalHeader()->setFont(f.font);
    fitTitleHeight();
}

void TDBGridEh::Invalidate() {
    viewport()->update();
    verticalHeader()->viewport()->update();
    // Besides the viewport and indicator, whoever listens to repaintRequested redraws too.
    Q_EMIT repaintRequested();
}

// --- Position

int TDBGridEh::SelectedIndex() const {
    // With no current cell, the first visible column is used, or -1 when none is visible.
    return currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
}

void TDBGridEh::setSelectedIndex(int dataCol) {
    if (dataCol < 0 || dataCol >= columnCount())
        return;
    // Only the column changes. The row stays, or is 0 without a current cell, and nothing happens
    // when there are no rows.
    const int row = currentIndex().isValid() ? currentIndex().row() : 0;
    if (row < viewRowCount())
        setCurrentIndex(model_->index(row, dataCol));
}

int TDBGridEh::Col() const {
    // Col counts the indicator column. With the indicator shown, data column 0 is Col 1.
    return SelectedIndex() + (options_.testFlag(dgIndicator) ? 1 : 0);
}

TColumnEh* TDBGridEh::currentColumn() const {
    return Column(SelectedIndex());
}

db::Field* TDBGridEh::SelectedField() const {
    TColumnEh* c = currentColumn();
    return c != nullptr ? c->Field() : nullptr;
}

int TDBGridEh::firstVisibleColumn() const {
    return nextVisibleColumn(-1, 1);
}

int TDBGridEh::nextVisibleColumn(int col, int step) const {
    // Walks from col in steps of step, which is +1 or -1, and returns -1 when it runs off either
    // end. firstVisibleColumn starts at -1, so its search begins at 0.
    for (int c = col + step; c >= 0 && c < columnCount(); c += step)
        if (Column(c)->Visible)
            return c;
    return -1;
}

// --- Rows

int TDBGridEh::viewRowCount() const {
    db::DataSet* ds = dataSet();
    if (ds == nullptr || !ds->active())
        return 0;
    return ds->visibleRowCount();
}

int TDBGridEh::currentDataRow() const {
    db::DataSet* ds = dataSet();
    if (ds == nullptr || !ds->active())
        return -1;
    db::DisplayRowScope cursor(*ds, -1);
    // The row is the position of the cursor's bookmark among the data set's rows. It is -1 without
    // an active data set.
    return ds->indexOfBookmark(ds->bookmark());
}

void TDBGridEh::resetModel() {
    // The column is taken before the reset, which clears the current index.
    const int col = currentIndex().isValid() ? currentIndex().column() : -1;
    // A reset drops the open editor; Qt would then hand the focus to the next widget.
    // The window's own focus widget: the window may be inactive while a notice is up.
    // The dropped editor keeps the window's focus while hidden, and gives it to no one when it
    // is deleted: that is not the grid's.
    const auto focusInside = [this] {
        QWidget* f = window()->focusWidget();
        // The grid itself, or a visible widget inside it, counts as focus. The hidden, dropped
        // editor does not.
        return f == this || (isAncestorOf(f) && f->isVisible());
    };
    const bool hadFocus = focusInside();
    // syncing_ keeps currentChanged from moving the data set while the reset changes the current
    // index.
    syncing_ = true;
    model_->reset();
    syncing_ = false;
    applyColumns();
    // lastCol_ carries the column through the reset for syncCurrentRow.
    if (col >= 0)
        lastCol_ = col;
    syncCurrentRow();
    // After the current cell is set again: a grid that takes the focus without one takes the
    // first cell.
    if (hadFocus && !focusInside())
        setFocus(Qt::OtherFocusReason);
    // The editor that the reset dropped comes back in the current cell.
    if (hadFocus && hasFocus() && !editor_ && currentIndex().isValid() &&
        options_.testFlags(TDBGridOptions(dgEditing) | dgAlwaysShowEditor))
        edit(currentIndex(), CurrentChanged, nullptr);
    viewport()->update();
}

void TDBGridEh::syncCurrentRow() {
    const int row = currentDataRow();
    // A cursor outside the visible rows leaves the current cell as it is.
    if (row < 0 || row >= viewRowCount())
        return;
    int col = currentIndex().isValid() ? currentIndex().column() : lastCol_;
    // A remembered column that is out of range or hidden falls back to the first visible one. With
    // none visible, nothing is set.
    if (col < 0 || col >= columnCount() || !Column(col)->Visible)
        col = firstVisibleColumn();
    if (col < 0)
        return;
    // Returning early when the cell is already current avoids a needless currentChanged.
    if (currentIndex().row() == row && currentIndex().column() == col)
        return;
    syncing_ = true;
    // NoUpdate moves the current cell without selecting anything. syncing_ keeps the move from
    // being written back to the data set.
    selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::NoUpdate);
    syncing_ = false;
    scrollTo(model_->index(row, col));
}

void TDBGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Without a previous index, as after a reset, the remembered column stands in. This lets a
    // reset back to the same column skip the column events.
    const int before = previous.isValid() ? previous.column() : lastCol_;
    if (current.isValid())
        lastCol_ = current.column();
    if (!syncing_ && current.isValid()) {
        db::DataSet* ds = dataSet();
        if (ds != nullptr && ds->active() && current.row() != currentDataRow()) {
            if (ds->state() == db::DataSetState::Browse)
                ds->setRecNo(current.row() + 1);
            else // a pending edit leaves its row only through a post, in an event handler
                QMetaObject::invokeMethod(
                    this, [this] { syncCurrentRow(); }, Qt::QueuedConnection);
        }
    }
    // The column events fire only when the column actually changes. OnColExit is skipped when
    // there was no previous column.
    if (current.isValid() && current.column() != before) {
        controls::runHandler(this, [&] {
            if (before >= 0 && OnColExit)
                OnColExit(this);
            if (OnColEnter)
                OnColEnter(this);
        });
    }
    model_->indicatorChanged(currentDataRow());
    viewport()->update();
}

// Only the cursor's row is editable. It is editable when the data set is already out of Browse, or
// when updates are allowed and the data set can be modified.
bool TDBGridEh::cellEditable(int row, int col) const {
    TColumnEh* c = Column(col);
    db::DataSet* ds = dataSet();
    if (c == nullptr || ds == nullptr || !options_.testFlag(dgEditing) || c->cannotEdit())
        return false;
    if (row != currentDataRow())
        return false;
    return ds->state() != db::DataSetState::Browse ||
           (allowed_.testFlag(alopUpdateEh) && ds->canModify());
}

// --- Errors raised later

void TDBGridEh::raiseLater(std::exception_ptr error) {
    // The error is posted and raised later from an event, not thrown into the caller's Qt path.
    controls::postHandlerError(this, std::move(error));
}
