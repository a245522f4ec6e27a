/*
 * Shows a span of recorded history as three charts above a sortable table, and exports that span
 * as CSV. Choosing a span, clicking a row or showing the window ends in a reload, which reads the
 * file on a pool thread and posts the result back to the GUI thread, where the charts, the table
 * and the status line are refilled together. A counter raised by each reload lets an overtaken
 * result be dropped. Export uses the bounds of the data last displayed, and the window's size is
 * kept between openings when there is a store for it.
 */
#include "app/history/history_window.hpp"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStandardPaths>
#include <QTableWidget>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/history/history_chart.hpp"
#include "app/history/history_texts.hpp"
#include "app/text/formatting.hpp"
#include "app/widgets/focus_frame.hpp"
#include "app/widgets/window_keys.hpp"
#include "core/common/atomic_file.hpp"
#include "core/history/history_csv.hpp"
#include "core/history/history_store.hpp"

namespace yipp {

namespace {

enum Column {
    nameColumn,
    cpuColumn,
    peakMemoryColumn,
    meanMemoryColumn,
    barksColumn,
    killsColumn,
    diskColumn,
    peakDiskColumn,
    columnCount
};

// One part of the splitter's height, in pixels, when the window first opens.
constexpr int chartShare = 70;
// Room left around the window for its frame and title bar, which it cannot measure before it
// is shown.
constexpr QSize frameAllowance{16, 48};
constexpr int swatchSize = 10;  // pixels
constexpr int iconSide = 16;    // pixels
// The swatch, a gap of 4 and the icon side by side: 10 + 4 + 16 gives 30 by 16 pixels. The table's
// icon size is set to the same value, so the picture is not scaled down to a square.
constexpr QSize nameDecoration{swatchSize + 4 + iconSide, iconSide};

// A charted app's colour beside its icon, so a row names its lines in the charts.
QIcon withSwatch(const QIcon& icon, const QColor& color) {
    const int side = iconSide;
    QPixmap picture(nameDecoration);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Centred on the icon's height: (16 - 10) / 2 puts the top at 3. A transparent colour draws
    // nothing but keeps the room, so icons and names line up in rows that are not charted.
    painter.drawRoundedRect(QRectF(0, (side - swatchSize) / 2.0, swatchSize, swatchSize), 2, 2);
    icon.paint(&painter, QRect(swatchSize + 4, 0, side, side));
    // The painter must let go of the pixmap before the icon takes its copy.
    painter.end();
    return QIcon(picture);
}

// Sorts by the number behind the text, not by the text.
class NumberItem : public QTableWidgetItem {
public:
    NumberItem(const QString& text, double value) : QTableWidgetItem(text) {
        setData(Qt::UserRole, value);
        setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The table widget sorts its rows through this operator. By text "10" would come before "9";
    // by the stored numbers 9 comes first.
    bool operator<(const QTableWidgetItem& other) const override {
        return data(Qt::UserRole).toDouble() < other.data(Qt::UserRole).toDouble();
    }
};

// The table's focus shows as the charts' does: its current cell's dotted frame alone is too
// faint to find.
class TopAppsTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

protected:
    void paintEvent(QPaintEvent* event) override {
        QTableWidget::paintEvent(event);
        // Drawn after the base class has painted the cells, so they don't cover the frame. A table
        // paints on its viewport, not on itself.
        if (hasFocus()) paintFocusFrame(*viewport());
    }
    void focusInEvent(QFocusEvent* event) override {
        QTableWidget::focusInEvent(event);
        // Whether the frame is drawn depends on the focus, so the whole viewport is repainted when
        // the focus comes or goes, not just the current cell.
        viewport()->update();
    }
    void focusOutEvent(QFocusEvent* event) override {
        QTableWidget::focusOutEvent(event);
        viewport()->update();
    }
};

QString keyText(const EntityKey& key) {
    return QString::fromStdString(key.payload());
}

// Runs on a pool thread with a store of its own, sharing nothing with the window. The caller takes
// a returned string as a failure and an empty optional as success.
std::optional<std::string> exportCSV(const std::filesystem::path& file, Date from, Date to,
                                     const std::filesystem::path& target) {
    HistoryStore store(file);
    store.openForReading();
    return writeFileAtomically(target,
                               historyCSV(store.machineMinutes(from, to), store.allPoints(from, to),
                                          store.events(from, to)));
}

}  // namespace

HistoryWindow::HistoryWindow(HistoryWindowServices services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setWindowTitle("yippYippCPU History");
    setObjectName("historyWindow");
    // Made in reading order, which is the order Tab goes through them.
    QWidget* toolbar = makeToolbar();
    status_ = new QLabel(this);
    status_->setObjectName("historyStatus");
    status_->setWordWrap(true);
    cpuChart_ = new HistoryChart(HistoryChart::Kind::cpu, this);
    memoryChart_ = new HistoryChart(HistoryChart::Kind::memory, this);
    diskChart_ = new HistoryChart(HistoryChart::Kind::disk, this);
    makeTable();

    // Memory and disk share a row, so a third chart costs the table no height.
    auto* resources = new QSplitter(Qt::Horizontal, this);
    resources->addWidget(memoryChart_);
    resources->addWidget(diskChart_);
    resources->setChildrenCollapsible(false);
    auto* splitter = new QSplitter(Qt::Vertical, this);
    splitter->addWidget(cpuChart_);
    splitter->addWidget(resources);
    splitter->addWidget(table_);
    // The charts are what the window is for; the table shows its first rows and scrolls.
    splitter->setChildrenCollapsible(false);
    // The stretch factors share out the height when the window is resized, and the sizes below set
    // the first split in the same 5:3:2 ratio: 350, 210 and 140 pixels.
    splitter->setStretchFactor(0, 5);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({5 * chartShare, 3 * chartShare, 2 * chartShare});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(toolbar);
    layout->addWidget(status_);
    layout->addWidget(splitter, 1);
    // Stands until the window is first shown, when it is fitted to the screen.
    resize(preferredSize);
    closeOnEscapeAndCtrlW(this);
}

// A window destroyed while visible has to save its size here: by the time the base class hides it,
// this class's hideEvent can no longer be reached. A hidden one saved its size when it was hidden.
HistoryWindow::~HistoryWindow() {
    if (isVisible()) keepSize();
}

// With 1366 by 768 available, nothing kept and a minimum of 400 by 300, the room is 1350 by 720
// and the preferred 1000 by 760 becomes 1000 by 720. The minimum is applied last, so it wins on a
// screen too small for it.
QSize HistoryWindow::openingSize(const QRect& available, std::optional<QSize> kept, QSize minimum) {
    const QSize wanted = kept && kept->isValid() ? *kept : preferredSize;
    const QSize room = (available.size() - frameAllowance).expandedTo(minimum);
    return wanted.boundedTo(room).expandedTo(minimum);
}

void HistoryWindow::fitToScreen() {
    // The window opens on the screen the cursor is on, or on its own screen when the cursor is on
    // none.
    QScreen* target = QGuiApplication::screenAt(QCursor::pos());
    if (!target) target = screen();
    if (!target) return;
    const QRect available = target->availableGeometry();
    resize(openingSize(available, keptSize(), minimumSizeHint()));
    // Centred by the size just set, so the resize has to come first.
    move(available.center() - QPoint(width() / 2, height() / 2));
}

std::optional<QSize> HistoryWindow::keptSize() const {
    if (!services_.defaults) return std::nullopt;
    const auto width = services_.defaults->integer(widthKey);
    const auto height = services_.defaults->integer(heightKey);
    // Both numbers must be there and lie between 1 and 100,000; otherwise neither is used. The
    // upper bound also makes the casts to int below lossless.
    if (!width || !height || *width <= 0 || *height <= 0 || *width > 100'000 || *height > 100'000) {
        return std::nullopt;
    }
    return QSize(static_cast<int>(*width), static_cast<int>(*height));
}

void HistoryWindow::keepSize() {
    if (!services_.defaults) return;
    // Width and height without the window's frame, which is what resize() takes when the size is
    // restored.
    services_.defaults->setInteger(widthKey, width());
    services_.defaults->setInteger(heightKey, height());
}

void HistoryWindow::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. Only a
    // hide from within the program, closing included, saves the size.
    if (!event->spontaneous()) keepSize();
}

QWidget* HistoryWindow::makeToolbar() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    // A button group is exclusive by default, so checking one span unchecks the one before.
    spans_ = new QButtonGroup(bar);
    for (const HistorySpan span : allHistorySpans) {
        auto* button = new QPushButton(spanLabel(span), bar);
        button->setObjectName(QStringLiteral("span") + spanLabel(span));
        button->setAccessibleName(QStringLiteral("Show ") + spanLabel(span));
        button->setCheckable(true);
        button->setChecked(span == span_);
        // The enum's value is the button's id: the click handler casts it back, and showSpan finds
        // the button by it.
        spans_->addButton(button, static_cast<int>(span));
        row->addWidget(button);
    }
    // This signal follows clicks and not setChecked(), so showSpan can check a button without
    // calling itself again.
    connect(spans_, &QButtonGroup::idClicked, this,
            [this](int id) { showSpan(static_cast<HistorySpan>(id)); });
    allApps_ = new QPushButton("All Apps", bar);
    allApps_->setObjectName("allApps");
    allApps_->setAccessibleName("Chart all apps");
    // Shown only while one app is charted alone; showAlone switches it.
    allApps_->setVisible(false);
    connect(allApps_, &QPushButton::clicked, this, [this] { showAlone(std::nullopt); });
    export_ = new QPushButton("Export…", bar);
    export_->setObjectName("exportHistory");
    export_->setAccessibleName("Export as CSV");
    connect(export_, &QPushButton::clicked, this, &HistoryWindow::askExport);
    row->addSpacing(12);
    row->addWidget(allApps_);
    row->addStretch(1);
    row->addWidget(export_);
    return bar;
}

void HistoryWindow::makeTable() {
    table_ = new TopAppsTable(0, columnCount, this);
    table_->setObjectName("topApps");
    table_->setAccessibleName("Top apps");
    table_->setHorizontalHeaderLabels({"App", "CPU time (core-hours)", "Peak memory", "Mean memory",
                                       "Barks", "Kills", "Disk total", "Peak disk"});
    table_->horizontalHeaderItem(diskColumn)->setToolTip("Read and written in the span");
    // A first click on a number sorts the most first; on the names, A first.
    for (int column = 0; column < columnCount; ++column) {
        table_->horizontalHeaderItem(column)->setData(
            Qt::InitialSortOrderRole,
            column == nameColumn ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
    // Tab moves on to the next widget instead of stepping through the cells; the arrow keys still
    // do that.
    table_->setTabKeyNavigation(false);
    table_->setIconSize(nameDecoration);
    // The header and two rows, so the window fits a 768-pixel screen at twice the scale.
    table_->setMinimumHeight(72);
    // Every column takes the width of its header or its widest cell, names included; the last
    // has what is left, and a narrow window scrolls rather than cut the names short.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->verticalHeader()->setVisible(false);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Most CPU time first until the user picks another column.
    table_->horizontalHeader()->setSortIndicator(cpuColumn, Qt::DescendingOrder);
    table_->setSortingEnabled(true);
    // Activating a cell, with Enter for instance, is passed on as a click, so keyboard and mouse
    // share the handler below.
    connect(table_, &QTableWidget::cellActivated, this,
            [this](int row, int column) { emit table_->cellClicked(row, column); });
    // The key is rebuilt from the row's name cell and not looked up in the totals by row number,
    // since sorting moves the rows away from the order of the totals. The flag beside the payload
    // tells an app's key from a process's.
    connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) {
        const QTableWidgetItem* name = table_->item(row, nameColumn);
        if (!name) return;
        const bool app = name->data(Qt::UserRole + 1).toBool();
        const std::string payload = name->data(Qt::UserRole).toString().toStdString();
        showAlone(app ? EntityKey::app(payload) : EntityKey::process(payload));
    });
}

void HistoryWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first showing fits and centres the window, so later ones leave it where the user
    // put it. The data is read again each time.
    if (!fitted_) {
        fitted_ = true;
        fitToScreen();
    }
    reload();
}

void HistoryWindow::showSpan(HistorySpan span) {
    span_ = span;
    // A click has checked the button already; this keeps the toolbar right when the span is set
    // from code.
    if (QAbstractButton* button = spans_->button(static_cast<int>(span))) button->setChecked(true);
    reload();
}

void HistoryWindow::showAlone(const std::optional<EntityKey>& key) {
    alone_ = key;
    allApps_->setVisible(key.has_value());
    reload();
}

void HistoryWindow::reload() {
    // Numbers this request. If 24 hours is asked for as 7 and then 7 days as 8, the result of 7 is
    // dropped even when it arrives last.
    const uint64_t generation = ++generation_;
    QPointer<HistoryWindow> self(this);
    // The worker gets copies of the file, the time, the span and the key, taken here on the
    // calling thread, so it reads no member of the window while the user goes on changing them.
    QThreadPool::globalInstance()->start([self, generation, file = services_.file,
                                          now = services_.clock.now(), span = span_,
                                          alone = alone_] {
        HistoryViewData view = loadHistoryViewData(file, now, span, alone);
        // Posted to the application object, which outlives a window closed during the read. The
        // pointer is tested and the window touched only when the call runs on the GUI thread,
        // where widgets must be used.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, generation, view = std::move(view)] {
                if (self && self->generation_ == generation) self->display(view);
            },
            Qt::QueuedConnection);
    });
}

void HistoryWindow::display(HistoryViewData view) {
    data_ = std::move(view);
    // At least one core, so a count of zero never reaches the charts.
    const int cores = std::max(services_.cores, 1);
    cpuChart_->display(data_, cores);
    memoryChart_->display(data_, cores);
    diskChart_->display(data_, cores);
    fillTable();
    QString status;
    // Tested first, because a file that could not be read also leaves the machine's minutes empty.
    if (!data_.readable) {
        status = "No history yet: the dog writes it down once a minute while it watches.";
    } else if (data_.machine.empty()) {
        status = "Nothing was recorded in this span.";
    }
    status_->setText(status);
    // An empty text hides the label, which also clears a failed export's message at the next load.
    status_->setVisible(!status.isEmpty());
    // Sent last, so a listener finds the charts, the table and the status already renewed.
    emit loaded();
}

void HistoryWindow::fillTable() {
    // With sorting on, setting a cell in the sorted column could move its row at once, and the
    // remaining cells would land in another app's row.
    table_->setSortingEnabled(false);
    table_->setRowCount(static_cast<int>(data_.totals.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
        const HistoryTotal& total = data_.totals[static_cast<std::size_t>(row)];
        const QColor swatch =
            data_.colors.isCharted(total.key) ? data_.colors.color(total.key) : Qt::transparent;
        auto* name = new QTableWidgetItem(withSwatch(iconFor(total.key), swatch),
                                          QString::fromStdString(total.displayName));
        // The key's payload and kind travel with the cell, for the click handler to rebuild the
        // key after a sort.
        name->setData(Qt::UserRole, keyText(total.key));
        name->setData(Qt::UserRole + 1, total.key.isApp());
        name->setData(colorRole, swatch);
        name->setToolTip(keyText(total.key));
        // The table owns its items and deletes the one it replaces, so a refill leaves none
        // behind.
        table_->setItem(row, nameColumn, name);
        // The text is rounded but the item sorts by the full number, so two rows that read alike
        // may still differ in order.
        table_->setItem(
            row, cpuColumn,
            new NumberItem(HistoryTexts::coreHours(total.cpuCoreHours), total.cpuCoreHours));
        setValueItem(row, peakMemoryColumn, static_cast<double>(total.peakMemoryBytes),
                     Resource::memory);
        setValueItem(row, meanMemoryColumn, static_cast<double>(total.meanMemoryBytes),
                     Resource::memory);
        table_->setItem(
            row, barksColumn,
            new NumberItem(QString::number(total.barks), static_cast<double>(total.barks)));
        table_->setItem(
            row, killsColumn,
            new NumberItem(QString::number(total.kills), static_cast<double>(total.kills)));
        // Bytes read and written, counted as memory is; the peak as a speed.
        setValueItem(row, diskColumn, static_cast<double>(total.diskBytes), Resource::memory);
        setValueItem(row, peakDiskColumn, total.peakDiskBytesPerSecond, Resource::disk);
    }
    // Sorts again by the column the header indicates, so the user's choice outlasts a reload.
    table_->setSortingEnabled(true);
}

// The formatted text is for reading and the raw value for sorting, so 900 MB stays below 1.5 GB
// whatever the units say.
void HistoryWindow::setValueItem(int row, int column, double value, Resource resource) {
    table_->setItem(
        row, column,
        new NumberItem(QString::fromStdString(Formatting::value(value, resource)), value));
}

QIcon HistoryWindow::iconFor(const EntityKey& key) const {
    // An icon function given by the services decides alone; the theme is asked only without one.
    if (services_.icon) return services_.icon(key);
    if (!key.isApp()) return QIcon::fromTheme("utilities-terminal");
    QString name = keyText(key);
    // Drops the eight characters of ".desktop", so "firefox.desktop" looks for the theme icon
    // "firefox". A name the theme lacks gets the generic program icon.
    if (name.endsWith(".desktop")) name.chop(8);
    return QIcon::fromTheme(name, QIcon::fromTheme("application-x-executable"));
}

void HistoryWindow::askExport() {
    QString path;
    if (services_.askExportPath) {
        path = services_.askExportPath(this);
    } else {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        path = QFileDialog::getSaveFileName(
            this, "Export History", folder + "/yippYippCPU-history.csv", "CSV files (*.csv)");
    }
    // An empty path means the user cancelled, so nothing is written and no signal follows.
    if (!path.isEmpty()) exportTo(path);
}

void HistoryWindow::exportTo(const QString& path) {
    QPointer<HistoryWindow> self(this);
    QThreadPool::globalInstance()->start(
        [self, file = services_.file, from = data_.from, to = data_.to, target = path] {
            const auto failure = exportCSV(file, from, to, target.toStdString());
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, succeeded = !failure, target] {
                    // The file is written even if the window has gone meanwhile; only the report
                    // is dropped. No request number is checked, so changing the span does not
                    // silence an export.
                    if (!self) return;
                    self->status_->setText(succeeded ? QString() : "Export failed: " + target);
                    self->status_->setVisible(!succeeded);
                    emit self->exported(succeeded, target);
                },
                Qt::QueuedConnection);
        });
}

}  // namespace yipp
