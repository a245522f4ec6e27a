/*
 * Draws one resource's history as a Qt chart and tells its values to the pointer, the keyboard and
 * assistive technology. display() copies the view data, clears the old series and axes, adds
 * strain, machine area, lines and marks in drawing order, and then the axes, which attach to the
 * series already there. A hovered series comes back as a name and a time, which hoverText() looks
 * up again in data_. Marks go by index, and markEvents_ turns a mark's index into an event's, so
 * marks_, markEvents_ and data_ have to change together.
 */
#include "app/history/history_chart.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAreaSeries>
#include <QChart>
#include <QCursor>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QEvent>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/history/history_texts.hpp"
#include "app/widgets/focus_frame.hpp"

namespace yipp {

namespace {

// Legend text and lookup key at once: hoverText() compares a series name with the machine's and
// the events' names to decide which data a hovered point belongs to.
const QString allCpus = QStringLiteral("All CPUs");
const QString allDisks = QStringLiteral("All disks");
const QString strainName = QStringLiteral("Strain");
const QString eventsName = QStringLiteral("Events");
// Binary, unlike the disk unit below: 1,610,612,736 bytes stand at 1.5 on the memory axis.
constexpr double bytesPerGB = 1024.0 * 1024.0 * 1024.0;
constexpr double bytesPerMB = 1e6;  // decimal, as disk speeds are told

// The top of an axis that shows `peak` with room above it, four round steps high (1, 2, 2.5
// or 5 times a power of ten), so that its five or three labels read round; at least 2.
double roundedTop(double peak) {
    // The floor of 0.5 keeps log10 away from zero on an idle disk and gives the least top: 0.5 is
    // 5 times 0.1, so the top is 4 * 0.5 = 2. A peak of 60 needs steps of 17.25, which round up to
    // 20 and give a top of 80.
    const double step = std::max(peak * 1.15 / 4, 0.5);
    const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        if (factor * magnitude >= step) return 4 * factor * magnitude;
    }
    // The magnitude is the power of ten at or below the step, so the factor 10 already reaches it;
    // should rounding in pow or log10 prevent that, this is the same top as for that factor.
    return 40 * magnitude;
}

// What a chart is called: its object name, its name for assistive technology, its title.
struct ChartNames {
    const char* object;
    const char* accessible;
    const char* title;
};

ChartNames namesOf(HistoryChart::Kind kind) {
    switch (kind) {
        case HistoryChart::Kind::cpu:
            return {"cpuChart", "CPU chart", "CPU (share of all cores)"};
        case HistoryChart::Kind::memory:
            return {"memoryChart", "Memory chart", "Memory"};
        case HistoryChart::Kind::disk:
            return {"diskChart", "Disk chart", "Disk (read and written)"};
    }
    return {"cpuChart", "CPU chart", "CPU (share of all cores)"};
}

// Milliseconds since the epoch, the unit QDateTimeAxis reads x values in. Every x in the chart
// goes through here, so hovered points can be compared with the data directly.
double millis(Date date) {
    return date.unixSeconds() * 1000;
}

// The index of the minute nearest to `x` (ms) among items whose time `timeOf` gives.
template <typename Items, typename TimeOf>
std::optional<std::size_t> nearest(const Items& items, double x, TimeOf timeOf) {
    if (items.empty()) return std::nullopt;
    // The binary search needs the items in ascending order of time. It finds the first item at or
    // after x, so the nearest is either that one or the one before it.
    const auto after = std::lower_bound(
        items.begin(), items.end(), x,
        [&](const auto& item, double value) { return millis(timeOf(item)) < value; });
    std::size_t index = static_cast<std::size_t>(after - items.begin());
    if (index == items.size()) return items.size() - 1;
    // With items at 60000 and 120000, x = 80000 is 20000 from the first and 40000 from the second,
    // so it steps back. At 90000 both are equally far and the later one stays.
    if (index > 0 && x - millis(timeOf(items[index - 1])) < millis(timeOf(items[index])) - x) {
        --index;
    }
    return index;
}

// A chart tells assistive technology that it is one, with its name and the chosen mark; its
// drawing area and scroll bars are no controls of their own.
class ChartAccessible : public QAccessibleWidget {
public:
    explicit ChartAccessible(QWidget* chart) : QAccessibleWidget(chart, QAccessible::Chart) {}
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
};

// Qt asks the installed factories about objects of other classes too, and a null answer leaves
// those to the rest. The name is read from the meta-object, so it matches what Qt passes,
// namespace included.
QAccessibleInterface* chartAccessible(const QString& className, QObject* object) {
    if (className != QLatin1String(HistoryChart::staticMetaObject.className())) return nullptr;
    auto* widget = qobject_cast<QWidget*>(object);
    return widget ? new ChartAccessible(widget) : nullptr;
}

}  // namespace

HistoryChart::HistoryChart(Kind kind, QWidget* parent) : QChartView(parent), kind_(kind) {
    // A function-local static is initialised once, so the first chart installs the factory and
    // later charts do not add it again.
    static const bool accessible = [] {
        QAccessible::installFactory(chartAccessible);
        return true;
    }();
    Q_UNUSED(accessible);
    setRenderHint(QPainter::Antialiasing);
    setObjectName(namesOf(kind).object);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    // Small enough for two charts and the table on a 768-pixel screen at twice the scale.
    setMinimumHeight(80);
    // Focus by Tab as well as by click, since keyPressEvent() is the only way to step through the
    // marks without a pointer.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(namesOf(kind).accessible);
    // A hint for as long as no mark is chosen; selectMark() puts the mark's text in its place.
    setAccessibleDescription(QStringLiteral("Left and Right step through the marks"));
    applyPalette();
}

void HistoryChart::display(const HistoryViewData& view, int cores) {
    data_ = view;
    // value() divides by this, so a count of zero or less becomes one core.
    cores_ = std::max(cores, 1);
    QChart* target = chart();
    // removeAllSeries() deletes the series marks_ points to, so the pointer is cleared before
    // that, and with it the chosen index, which would mean another event in the new data.
    marks_ = nullptr;
    selectedMark_.reset();
    target->removeAllSeries();
    for (QAbstractAxis* axis : target->axes()) {
        // removeAxis() hands the axis back to the caller, so it has to be deleted here.
        target->removeAxis(axis);
        delete axis;
    }
    // Needs data_ and cores_ already set. The strain shading, the marks and the value axis all get
    // this one top, so the shading fills the full height.
    const double highest = axisTop();
    target->setTitle(namesOf(kind_).title);
    // Series added later are drawn over earlier ones: strain lies at the back, then the machine,
    // the lines, and the marks in front.
    addStrain(highest);
    if (kind_ != Kind::memory) addMachine();
    addEntities();
    addEvents(highest);
    addAxes(highest);
    // The constructor's call found no axes to colour, and the ones just made still have Qt's
    // default colours.
    applyPalette();
}

Resource HistoryChart::resource() const {
    switch (kind_) {
        case Kind::cpu:
            return Resource::cpu;
        case Kind::memory:
            return Resource::memory;
        case Kind::disk:
            return Resource::disk;
    }
    return Resource::cpu;
}

// The value axis's top, in the chart's unit.
double HistoryChart::axisTop() const {
    // Both the lines and the machine area are shares of the whole machine here, so the scale stays
    // fixed and charts of different spans can be compared.
    if (kind_ == Kind::cpu) return 100;
    double peak = 0;
    for (const auto& series : data_.series(resource())) {
        for (const auto& point : series.points) peak = std::max(peak, value(point.usage));
    }
    // Rounds up to the next half GB with 15 percent of room: a peak of 3 GB gives 6.9 halves, so
    // 7, and a top of 3.5. Without any data the top is 0.5, so the axis still has a range.
    if (kind_ == Kind::memory) return std::max(0.5, std::ceil(peak * 1.15 * 2) / 2);
    // The machine area shares this axis, and its total can stand higher than any single line.
    for (const HistoryMinute& minute : data_.machine) {
        peak = std::max(peak, minute.diskBytesPerSecond / bytesPerMB);
    }
    return roundedTop(peak);
}

bool HistoryChart::strained(const HistoryMinute& minute) const {
    switch (kind_) {
        case Kind::cpu:
            return minute.strain.cpu;
        case Kind::memory:
            return minute.strain.memory;
        case Kind::disk:
            return minute.strain.disk;
    }
    return false;
}

// An entity's minute in the chart's unit: a share of all cores, GB, or MB/s.
double HistoryChart::value(const HistoryUsage& usage) const {
    switch (kind_) {
        case Kind::cpu:
            // A mean of 200 percent on 8 cores is 25 percent of the machine.
            return usage.meanCpuPercent / cores_;
        case Kind::memory:
            return static_cast<double>(usage.meanMemoryBytes) / bytesPerGB;
        case Kind::disk:
            return usage.meanDiskBytesPerSecond / bytesPerMB;
    }
    return 0;
}

// The CPU chart marks every event; the others what was about their resource (and memory the
// system's kills, which free it).
bool HistoryChart::isMarked(const HistoryEvent& event) const {
    switch (kind_) {
        case Kind::cpu:
            return true;
        case Kind::memory:
            return event.kind == HistoryEventKind::systemKill || event.resource == Resource::memory;
        case Kind::disk:
            return event.resource == Resource::disk;
    }
    return false;
}

// Returns a reference, which holds because both names live as long as the program. Memory gets the
// CPU name, but display() adds no machine area to that chart.
const QString& HistoryChart::machineName() const {
    return kind_ == Kind::disk ? allDisks : allCpus;
}

void HistoryChart::addStrain(double top) {
    auto* upper = new QLineSeries;
    const double width = data_.minuteSeconds * 1000;
    for (const HistoryMinute& minute : data_.machine) {
        // Two points of equal height per minute, at its start and its end, make a block instead of
        // a slope. With minutes of 60 seconds the second lies 60000 ms after the first, where the
        // next minute starts, so the edge between them is upright. Minutes without strain lie flat
        // at zero.
        const double shade = strained(minute) ? top : 0;
        upper->append(millis(minute.start), shade);
        upper->append(millis(minute.start) + width, shade);
    }
    auto* area = new QAreaSeries(upper);
    upper->setParent(area);  // the area does not own its line
    area->setName(strainName);
    QColor shade(0xef, 0x44, 0x44);
    shade.setAlpha(45);
    area->setColor(shade);
    area->setBorderColor(Qt::transparent);
    attach(area);
}

void HistoryChart::addMachine() {
    auto* upper = new QLineSeries;
    for (const HistoryMinute& minute : data_.machine) {
        // Scaled to match value(), as the lines share the axis: MB/s for the disk, and for the CPU
        // a busy fraction turned into percent, 0.25 to 25.
        upper->append(millis(minute.start), kind_ == Kind::disk
                                                ? minute.diskBytesPerSecond / bytesPerMB
                                                : minute.cpuBusy * 100);
    }
    auto* area = new QAreaSeries(upper);
    upper->setParent(area);
    area->setName(machineName());
    QColor fill = palette().color(QPalette::Text);
    fill.setAlpha(50);
    area->setColor(fill);
    area->setBorderColor(fill);
    attach(area);
    // An area is no QXYSeries, so connectHover() cannot take it. The signal also comes with a
    // false state when the pointer leaves; that is ignored, so the last text stays.
    connect(area, &QAreaSeries::hovered, this, [this](const QPointF& point, bool state) {
        if (state) showHover(hoverText(machineName(), point));
    });
}

void HistoryChart::addEntities() {
    for (const HistorySeries& series : data_.series(resource())) {
        auto* line = new QLineSeries;
        line->setName(QString::fromStdString(series.displayName));
        // Walks forward once alongside the machine's minutes, which works only while both lists
        // ascend by time. With machine minutes 10:00 to 10:03 and points at 10:01 and 10:03, the
        // line gets 0, the first value, 0, the second value.
        auto point = series.points.begin();
        // A minute the entity was not among the heaviest counts nothing.
        for (const HistoryMinute& minute : data_.machine) {
            while (point != series.points.end() && point->start < minute.start) ++point;
            const bool present = point != series.points.end() && point->start == minute.start;
            line->append(millis(minute.start), present ? value(point->usage) : 0);
        }
        QPen pen(data_.colors.color(series.key));
        pen.setWidthF(2);
        line->setPen(pen);
        attach(line);
        connectHover(line);
    }
}

void HistoryChart::addEvents(double top) {
    auto* marks = new QScatterSeries;
    marks->setName(eventsName);
    marks->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    marks->setMarkerSize(9);
    marks->setColor(QColor(0xdc, 0x26, 0x26));
    marks->setBorderColor(palette().color(QPalette::Base));
    markEvents_.clear();
    for (std::size_t index = 0; index < data_.events.size(); ++index) {
        const HistoryEvent& event = data_.events[index];
        if (!isMarked(event)) continue;
        // Just under the top, at 97 on the CPU chart, so that the marker is not cut off by the
        // plot's edge. Each append is paired with a push to markEvents_: if the second of three
        // events is skipped, marks 0 and 1 tell events 0 and 2.
        marks->append(millis(event.time), top * 0.97);
        markEvents_.push_back(index);
    }
    attach(marks);
    connectHover(marks);
    marks_ = marks;
}

void HistoryChart::addAxes(double top) {
    auto* time = new QDateTimeAxis;
    // A span of exactly one day still counts as a day; only a longer one gets weekday names. The
    // same test is repeated wherever a time is written, so tooltips and axis agree.
    const bool week = data_.to.secondsSince(data_.from) > 86400;
    time->setFormat(week ? QStringLiteral("ddd HH:mm") : QStringLiteral("HH:mm"));
    time->setTickCount(timeTicks(week));
    time->setRange(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis(data_.from))),
                   QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(millis(data_.to))));
    auto* values = new QValueAxis;
    values->setRange(0, top);
    values->setTickCount(valueTicks());
    switch (kind_) {
        case Kind::cpu:
            values->setLabelFormat(QStringLiteral("%d%%"));
            break;
        case Kind::memory:
            values->setLabelFormat(QStringLiteral("%.1f GB"));
            break;
        case Kind::disk:
            values->setLabelFormat(top < 10 ? QStringLiteral("%.1f MB/s")
                                            : QStringLiteral("%.0f MB/s"));
            break;
    }
    // An axis has to belong to the chart before a series can attach to it. A series left
    // unattached would not follow the axis ranges and would be drawn out of place.
    chart()->addAxis(time, Qt::AlignBottom);
    chart()->addAxis(values, Qt::AlignLeft);
    for (QAbstractSeries* series : chart()->series()) {
        series->attachAxis(time);
        series->attachAxis(values);
    }
}

// The chart takes ownership of the series, which is why the add methods never delete what they
// create.
void HistoryChart::attach(QAbstractSeries* series) {
    chart()->addSeries(series);
}

void HistoryChart::connectHover(QXYSeries* series) {
    // Read once, at the time of connecting, so the series must have its name before it is passed
    // here.
    const QString name = series->name();
    connect(series, &QXYSeries::hovered, this, [this, name](const QPointF& point, bool state) {
        if (state) showHover(hoverText(name, point));
    });
}

// Every way of reading the chart ends here, so the tooltip, lastHoverText() and the signal tell
// the same text. Without `at` the tooltip appears at the pointer; marks chosen by key pass their
// own place, in global coordinates.
void HistoryChart::showHover(const QString& text, std::optional<QPoint> at) {
    lastHoverText_ = text;
    QToolTip::showText(at.value_or(QCursor::pos()), text, this);
    emit hoverTextChanged(text);
}

QPointF HistoryChart::markPosition(int index) const {
    // Without marks, or with an index out of range, the answer is the point (0, 0).
    if (!marks_ || index < 0 || index >= marks_->count()) return {};
    // From time and value to the chart item's coordinates, then to the scene, then to the view's
    // pixels. It is worked out anew on each call, so it stays right after a resize.
    const QPointF inChart = chart()->mapToPosition(marks_->at(index), marks_);
    return mapFromScene(chart()->mapToScene(inChart));
}

std::vector<int> HistoryChart::marksNear(const QPointF& position) const {
    std::vector<int> near;
    if (!marks_) return near;
    for (int index = 0; index < marks_->count(); ++index) {
        const QPointF offset = markPosition(index) - position;
        // The reach is a square, like the marker: an offset of 7 by 7 counts, one of 9 by 0 does
        // not.
        if (std::max(std::abs(offset.x()), std::abs(offset.y())) <= markReach) {
            near.push_back(index);
        }
    }
    return near;
}

// The index is not checked: callers pass one below marks_->count(), which equals the size of
// markEvents_.
QString HistoryChart::markText(int index) const {
    const bool week = data_.to.secondsSince(data_.from) > 86400;
    const HistoryEvent& event = data_.events[markEvents_[static_cast<std::size_t>(index)]];
    return HistoryTexts::time(event.time, QLocale(), week) + QStringLiteral(" ") +
           HistoryTexts::event(event);
}

// Marks that overlap at this scale are all told, oldest first.
void HistoryChart::mouseMoveEvent(QMouseEvent* event) {
    QChartView::mouseMoveEvent(event);
    const std::vector<int> near = marksNear(event->position());
    // Away from the marks nothing is cleared, so the text of a hovered line or area stays.
    if (near.empty()) return;
    QStringList lines;
    for (const int index : near) lines << markText(index);
    showHover(lines.join(QLatin1Char('\n')), mapToGlobal(event->position().toPoint()));
}

void HistoryChart::selectMark(int index) {
    // Set before the repaint is requested, because paintEvent() draws the ring from it.
    selectedMark_ = index;
    const QString text = markText(index);
    showHover(text, mapToGlobal(markPosition(index).toPoint()));
    setAccessibleDescription(text);
    viewport()->update();
}

void HistoryChart::keyPressEvent(QKeyEvent* event) {
    const int count = marks_ ? marks_->count() : 0;
    if (count == 0) {
        QChartView::keyPressEvent(event);
        return;
    }
    // With nothing chosen, -1 makes Right start at mark 0, while Left starts at the last one. The
    // ends hold instead of wrapping: of three marks, Right on index 2 stays on 2.
    const int current = selectedMark_.value_or(-1);
    switch (event->key()) {
        case Qt::Key_Right:
            selectMark(std::min(current + 1, count - 1));
            break;
        case Qt::Key_Left:
            selectMark(current < 0 ? count - 1 : std::max(current - 1, 0));
            break;
        case Qt::Key_Home:
            selectMark(0);
            break;
        case Qt::Key_End:
            selectMark(count - 1);
            break;
        default:
            QChartView::keyPressEvent(event);
            // Leaves before accept(), so the base class decides whether an unused key goes on to
            // the parent.
            return;
    }
    event->accept();
}

void HistoryChart::resizeEvent(QResizeEvent* event) {
    QChartView::resizeEvent(event);
    // The legend and valueTicks() share one threshold: at 200 pixels there is a legend and five
    // labels, at 199 no legend and three. Before the first display() there are no axes and the
    // loops below do nothing.
    chart()->legend()->setVisible(height() >= legendHeight);
    for (QAbstractAxis* axis : chart()->axes(Qt::Vertical)) {
        if (auto* values = qobject_cast<QValueAxis*>(axis)) values->setTickCount(valueTicks());
    }
    const bool week = data_.to.secondsSince(data_.from) > 86400;
    for (QAbstractAxis* axis : chart()->axes(Qt::Horizontal)) {
        if (auto* time = qobject_cast<QDateTimeAxis*>(axis)) time->setTickCount(timeTicks(week));
    }
}

// A narrow chart (memory and disk share a row) has room for fewer times along the bottom; the
// counts that split a day or a week at round hours.
int HistoryChart::timeTicks(bool week) const {
    // Each label is allowed twice its width, to leave a gap. If "00:00" is 35 pixels wide, a chart
    // of 400 pixels has room for 5 times, and one of 600 for 8, of which a day uses 7.
    const int labelRoom = fontMetrics().horizontalAdvance(week ? "Mon 00:00" : "00:00") * 2;
    const int room = width() / std::max(labelRoom, 1);
    static constexpr std::array<int, 2> weekCounts{8, 3};
    // Ticks include both ends, so these split a day into steps of 4, 6, 8 and 12 hours. The order
    // must be descending, as the first count that fits is taken.
    static constexpr std::array<int, 4> dayCounts{7, 5, 4, 3};
    if (week) return room >= weekCounts[0] ? weekCounts[0] : weekCounts[1];
    for (const int count : dayCounts) {
        if (count <= room) return count;
    }
    return dayCounts.back();
}

// A short chart has room for the labels of its ends and middle only.
int HistoryChart::valueTicks() const {
    return height() >= legendHeight ? 5 : 3;
}

void HistoryChart::focusOutEvent(QFocusEvent* event) {
    QChartView::focusOutEvent(event);
    // The frame and the ring are painted only with focus, so losing it needs a repaint to remove
    // them.
    viewport()->update();
}

// The focus as a frame inside the edge, the chosen mark as a ring around it.
void HistoryChart::paintEvent(QPaintEvent* event) {
    QChartView::paintEvent(event);
    if (!hasFocus()) return;
    paintFocusFrame(*viewport());
    if (!selectedMark_) return;
    // Opened only after the base class has finished, so the ring lies over the chart. It goes on
    // the viewport, which is the widget a scroll area paints on.
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(palette().color(QPalette::Highlight));
    pen.setWidthF(2);
    painter.setPen(pen);
    painter.drawEllipse(markPosition(*selectedMark_), markReach, markReach);
}

// Only the point's x counts; its y is ignored. An unknown name, or a series without data, gives an
// empty text.
QString HistoryChart::hoverText(const QString& seriesName, const QPointF& point) const {
    const bool week = data_.to.secondsSince(data_.from) > 86400;
    const QLocale locale;
    if (seriesName == eventsName) {
        QStringList lines;
        const auto index =
            nearest(data_.events, point.x(), [](const HistoryEvent& event) { return event.time; });
        if (!index) return {};
        // Marks at the same moment share one spot: all of them are told.
        const Date at = data_.events[*index].time;
        for (const HistoryEvent& event : data_.events) {
            if (event.time == at) {
                lines << HistoryTexts::time(event.time, locale, week) + QStringLiteral(" ") +
                             HistoryTexts::event(event);
            }
        }
        return lines.join(QLatin1Char('\n'));
    }
    if (seriesName == machineName()) {
        const auto index = nearest(data_.machine, point.x(),
                                   [](const HistoryMinute& minute) { return minute.start; });
        if (!index) return {};
        const HistoryMinute& minute = data_.machine[*index];
        return HistoryTexts::time(minute.start, locale, week) + QStringLiteral(" ") +
               HistoryTexts::machine(minute, resource());
    }
    for (const HistorySeries& series : data_.series(resource())) {
        if (QString::fromStdString(series.displayName) == seriesName) {
            return entityText(series, point);
        }
    }
    return {};
}

QString HistoryChart::entityText(const HistorySeries& series, const QPointF& point) const {
    const bool week = data_.to.secondsSince(data_.from) > 86400;
    const auto index =
        nearest(series.points, point.x(), [](const HistoryPoint& each) { return each.start; });
    if (!index) return {};
    // Only recorded minutes are in the points, so over a stretch drawn as zero this tells the
    // nearest recorded minute, under that minute's own time.
    const HistoryPoint& nearestPoint = series.points[*index];
    return HistoryTexts::time(nearestPoint.start, QLocale(), week) + QStringLiteral(" ") +
           HistoryTexts::usage(nearestPoint.usage, resource());
}

void HistoryChart::changeEvent(QEvent* event) {
    QChartView::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) applyPalette();
}

void HistoryChart::applyPalette() {
    const QPalette colors = palette();
    QChart* target = chart();
    target->setBackgroundBrush(colors.brush(QPalette::Base));
    target->setBackgroundRoundness(0);
    target->setTitleBrush(colors.brush(QPalette::Text));
    target->legend()->setLabelColor(colors.color(QPalette::Text));
    QColor grid = colors.color(QPalette::Text);
    grid.setAlpha(40);
    for (QAbstractAxis* axis : target->axes()) {
        axis->setLabelsColor(colors.color(QPalette::Text));
        axis->setGridLineColor(grid);
        axis->setLinePenColor(grid);
    }
    setBackgroundBrush(colors.brush(QPalette::Window));
}

}  // namespace yipp
