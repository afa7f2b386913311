// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The sort arrow's drawing, sorting by a column, column widths from cached text widths, redraws.
#include "SortToolkit.h"

#include <QHash>
#include <QPointer>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <vector>

#include "ListModel.h"

namespace {

constexpr int kArrowSize = 8;  // pixels, square
constexpr int kArrowGap = 6;   // pixels between the text and the arrow

// Text widths measured once per font and text. A refresh fits the columns of a long list every
// second, and the names and paths in it are nearly always the ones measured before; measuring
// each cell through the item delegate instead costs tens of milliseconds per refresh.
class TextWidthCache {
public:
    int Width(const QFont& font, const QString& text)
    {
        if (font != m_font) {
            m_font = font;
            m_metrics = QFontMetricsF(font);
            m_widths.clear();
        }
        if (m_widths.size() > kMaxEntries)
            m_widths.clear();
        auto it = m_widths.constFind(text);
        if (it != m_widths.constEnd())
            return *it;
        // Rounded up: a text laid out a fraction of a pixel wider than its cell is elided.
        const int w = static_cast<int>(std::ceil(m_metrics.horizontalAdvance(text)));
        m_widths.insert(text, w);
        return w;
    }

private:
    static constexpr int kMaxEntries = 50000;
    QFont m_font;
    QFontMetricsF m_metrics{QFont()};
    QHash<QString, int> m_widths;
};

// Fits a list's columns to their cells without measuring the whole list each refresh. It
// keeps each row's measured cell widths by the row's key and, per column, how many rows need
// each width, so the widest is at hand; the model's signals tell it which cells changed (their
// rows are measured again at the next fit), which rows came (measured) and which went (their
// widths leave the counts, so a column narrows when its widest row goes). Rows move without
// being measured again. A column the user hid is not kept up; it is measured whole when it
// shows again. A model that is not a list model, or whose keys repeat, is measured whole at
// every fit.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* list) : QObject(list), m_list(list) {}

    void Fit(int hiddenColumn);
    std::uint64_t Measured() const { return m_measured; }

private:
    static constexpr int kMaxMaskColumns = 64;

    void Attach(QAbstractItemModel* model);
    void Reset();
    void OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void OnRowsRemoving(int first, int last);
    void OnRowsInserted(int first, int last);
    // The width a cell needs, as the item delegate lays it out, without the cell margins.
    int MeasureCell(int row, int column);
    void Count(int column, int width, int delta);

    QTableView* m_list;
    QPointer<QAbstractItemModel> m_model;
    const CListModelBase* m_keyed = nullptr;
    std::vector<QMetaObject::Connection> m_connections;
    // What the stored widths were measured with.
    QFont m_font;
    int m_margin = -1;
    int m_iconWidth = -1;
    // Per row key, the width of each column's cell (-1: not measured).
    std::unordered_map<RowKey, std::vector<int>, RowKeyHash> m_widths;
    // Per column: how many rows need each width; whether it holds every row.
    std::vector<std::map<int, int>> m_counts;
    std::vector<char> m_valid;
    // Rows whose cells changed since the last fit: the columns as a mask.
    std::unordered_map<RowKey, std::uint64_t, RowKeyHash> m_dirty;
    bool m_allDirty = false;
    std::uint64_t m_measured = 0;
    TextWidthCache m_plain;
    TextWidthCache m_special;  // cells with a font of their own (bold marks)
};

void ColumnFitter::Attach(QAbstractItemModel* model)
{
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_model = model;
    m_keyed = qobject_cast<const CListModelBase*>(model);
    Reset();
    if (!model)
        return;
    m_connections = {
        connect(model, &QAbstractItemModel::dataChanged, this, &ColumnFitter::OnDataChanged),
        connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        OnRowsRemoving(first, last);
                }),
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent, int first, int last) {
                    if (!parent.isValid())
                        OnRowsInserted(first, last);
                }),
        connect(model, &QAbstractItemModel::modelReset, this, [this] { Reset(); }),
        connect(model, &QAbstractItemModel::columnsInserted, this, [this] { Reset(); }),
        connect(model, &QAbstractItemModel::columnsRemoved, this, [this] { Reset(); }),
    };
}

void ColumnFitter::Reset()
{
    m_widths.clear();
    m_counts.clear();
    m_valid.clear();
    m_dirty.clear();
    m_allDirty = false;
}

void ColumnFitter::OnDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                 const QList<int>& roles)
{
    // Changes of looks that take no room (colours) need no measuring.
    static const int kSizeRoles[] = {Qt::DisplayRole, Qt::FontRole, Qt::DecorationRole,
                                     kCellIndentRole};
    if (!roles.isEmpty() && std::none_of(std::begin(kSizeRoles), std::end(kSizeRoles),
                                         [&](int r) { return roles.contains(r); }))
        return;
    if (!m_keyed || !topLeft.isValid() || !bottomRight.isValid() || m_allDirty)
        return;
    const int rows = m_model->rowCount();
    const int first = topLeft.row();
    const int last = std::min(bottomRight.row(), rows - 1);
    // A change of most of the list is measured whole.
    if (last - first + 1 > rows / 2 || bottomRight.column() >= kMaxMaskColumns) {
        m_allDirty = true;
        m_dirty.clear();
        return;
    }
    std::uint64_t mask = 0;
    for (int c = topLeft.column(); c <= bottomRight.column(); ++c)
        mask |= std::uint64_t{1} << c;
    for (int r = first; r <= last; ++r)
        m_dirty[m_keyed->KeyAt(r)] |= mask;
}

void ColumnFitter::OnRowsRemoving(int first, int last)
{
    if (!m_keyed)
        return;
    for (int r = first; r <= last; ++r) {
        const RowKey key = m_keyed->KeyAt(r);
        m_dirty.erase(key);
        const auto it = m_widths.find(key);
        if (it == m_widths.end())
            continue;
        for (std::size_t c = 0; c < it->second.size() && c < m_valid.size(); ++c)
            if (m_valid[c] && it->second[c] >= 0)
                Count(static_cast<int>(c), it->second[c], -1);
        m_widths.erase(it);
    }
}

void ColumnFitter::OnRowsInserted(int first, int last)
{
    if (!m_keyed || m_allDirty)
        return;
    // New rows have no widths yet: the next fit measures them whole.
    for (int r = first; r <= last; ++r)
        m_dirty[m_keyed->KeyAt(r)] = ~std::uint64_t{0};
}

void ColumnFitter::Count(int column, int width, int delta)
{
    std::map<int, int>& counts = m_counts[static_cast<std::size_t>(column)];
    const auto it = counts.try_emplace(width, 0).first;
    it->second += delta;
    if (it->second <= 0)
        counts.erase(it);
}

int ColumnFitter::MeasureCell(int row, int column)
{
    ++m_measured;
    const QModelIndex idx = m_model->index(row, column);
    const QString text = idx.data(Qt::DisplayRole).toString();
    const QVariant font = idx.data(Qt::FontRole);
    int w =
        font.isValid() ? m_special.Width(font.value<QFont>(), text) : m_plain.Width(m_font, text);
    if (idx.data(Qt::DecorationRole).isValid())
        w += m_iconWidth + 2 * m_margin;
    w += idx.data(kCellIndentRole).toInt();
    return w;
}

void ColumnFitter::Fit(int hiddenColumn)
{
    QHeaderView* header = m_list->horizontalHeader();
    if (m_list->model() != m_model)
        Attach(m_list->model());
    if (!m_model)
        return;
    // The delegate's margin around the text and around the icon, each side.
    const int margin =
        m_list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_list) + 1;
    const int iconWidth =
        m_list->iconSize().isValid()
            ? m_list->iconSize().width()
            : m_list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, m_list);
    if (margin != m_margin || iconWidth != m_iconWidth || m_list->font() != m_font) {
        m_margin = margin;
        m_iconWidth = iconWidth;
        m_font = m_list->font();
        Reset();
    }
    const int columns = m_model->columnCount();
    const int rows = m_model->rowCount();
    if (columns > kMaxMaskColumns)
        m_keyed = nullptr;
    // Without keys nothing is kept from one fit to the next.
    if (!m_keyed || static_cast<int>(m_counts.size()) != columns) {
        Reset();
        m_counts.resize(static_cast<std::size_t>(columns));
        m_valid.assign(static_cast<std::size_t>(columns), 0);
    }
    // The columns to fit: shown ones; a hidden one stops being kept up.
    std::vector<char> shown(static_cast<std::size_t>(columns), 0);
    bool anyWhole = false;
    for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<std::size_t>(c);
        shown[i] = c != hiddenColumn && !header->isSectionHidden(c);
        if (!shown[i]) {
            m_valid[i] = 0;
            m_counts[i].clear();
        } else if (!m_valid[i]) {
            anyWhole = true;
        }
    }
    if (anyWhole || m_allDirty || !m_dirty.empty()) {
        for (int r = 0; r < rows; ++r) {
            const RowKey key = m_keyed ? m_keyed->KeyAt(r) : RowKey{};
            std::uint64_t dirty = m_allDirty ? ~std::uint64_t{0} : 0;
            if (!m_allDirty && !m_dirty.empty())
                if (const auto d = m_dirty.find(key); d != m_dirty.end())
                    dirty = d->second;
            if (!anyWhole && dirty == 0)
                continue;
            auto [it, added] = m_widths.try_emplace(key);
            std::vector<int>& widths = it->second;
            if (added || widths.size() != static_cast<std::size_t>(columns))
                widths.assign(static_cast<std::size_t>(columns), -1);
            for (int c = 0; c < columns; ++c) {
                const auto i = static_cast<std::size_t>(c);
                if (!shown[i])
                    continue;
                if (m_valid[i]) {
                    if (!(dirty & (std::uint64_t{1} << c)) && widths[i] >= 0)
                        continue;
                    if (widths[i] >= 0)
                        Count(c, widths[i], -1);
                }
                widths[i] = MeasureCell(r, c);
                Count(c, widths[i], 1);
            }
        }
        m_dirty.clear();
        m_allDirty = false;
        for (int c = 0; c < columns; ++c)
            m_valid[static_cast<std::size_t>(c)] = shown[static_cast<std::size_t>(c)];
        // Rows that share a key share their widths: such a list is measured whole each time.
        if (m_keyed && m_widths.size() != static_cast<std::size_t>(rows))
            m_keyed = nullptr;
    }
    // The widths, the last shown column already stretched to the list's width: each section
    // is resized once, to its final width, so one whose width stays is not redrawn (no lock,
    // which would redraw all).
    std::vector<int> target(static_cast<std::size_t>(columns), -1);
    int last = -1;
    for (int c = 0; c < columns; ++c) {
        const auto i = static_cast<std::size_t>(c);
        if (c == hiddenColumn) {
            target[i] = 0;
        } else if (shown[i]) {
            const int widest = m_counts[i].empty() ? 0 : m_counts[i].rbegin()->first;
            const int width = widest + 2 * margin + (m_list->showGrid() ? 1 : 0);
            target[i] = std::max(width, header->sectionSizeHint(c));
            last = c;
        }
    }
    if (last >= 0) {
        int sum = 0;
        for (int c = 0; c < last; ++c)
            sum += target[static_cast<std::size_t>(c)] >= 0 ? target[static_cast<std::size_t>(c)]
                                                            : header->sectionSize(c);
        const int width = m_list->viewport()->width();
        if (width > 0)
            target[static_cast<std::size_t>(last)] =
                std::max(target[static_cast<std::size_t>(last)], width - sum);
    }
    // A column the user hid keeps its width for when it shows again.
    for (int c = 0; c < columns; ++c)
        if (target[static_cast<std::size_t>(c)] >= 0)
            header->resizeSection(c, target[static_cast<std::size_t>(c)]);
}

ColumnFitter& FitterOf(QTableView* list)
{
    static const QString kName = QStringLiteral("kesColumnFitter");
    auto* fitter =
        dynamic_cast<ColumnFitter*>(list->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    if (!fitter) {
        fitter = new ColumnFitter(list);
        fitter->setObjectName(kName);
    }
    return *fitter;
}

}  // namespace

CSortHeader::CSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void CSortHeader::SetArrow(int column, SortArrow arrow)
{
    m_column = arrow == SortArrow::None ? -1 : column;
    m_arrow = arrow;
    viewport()->update();
}

QSize CSortHeader::sectionSizeFromContents(int logicalIndex) const
{
    QSize s = QHeaderView::sectionSizeFromContents(logicalIndex);
    if (logicalIndex == m_column)
        s.rwidth() += kArrowSize + kArrowGap;
    return s;
}

void CSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    // The base painting leaves the painter clipped to nothing (Qt 6.4), which would swallow the
    // arrow: its state is put back before the arrow is drawn, clipped to the section.
    painter->save();
    QHeaderView::paintSection(painter, rect, logicalIndex);
    painter->restore();
    if (logicalIndex != m_column || m_arrow == SortArrow::None || rect.width() <= 0)
        return;
    const QString text =
        model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const int textWidth = fontMetrics().horizontalAdvance(text);
    const int margin = style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this);
    int x = rect.left() + margin + textWidth + kArrowGap;
    x = std::min(x, rect.right() - margin - kArrowSize);
    if (x < rect.left() + margin)
        return;
    const int y = rect.top() + (rect.height() - kArrowSize) / 2;

    // A raised triangle: light edge on the upper left, dark edge on the lower right.
    QPolygonF tri;
    if (m_arrow == SortArrow::Down)
        tri << QPointF(x, y + 1) << QPointF(x + kArrowSize, y + 1)
            << QPointF(x + kArrowSize / 2.0, y + kArrowSize - 1);
    else
        tri << QPointF(x + kArrowSize / 2.0, y + 1) << QPointF(x + kArrowSize, y + kArrowSize - 1)
            << QPointF(x, y + kArrowSize - 1);
    painter->save();
    painter->setClipRect(rect);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // The colours come from the header's palette, between its button face and its text, so
    // the arrow shows on light and dark themes alike.
    const QColor face = palette().color(QPalette::Button);
    const QColor ink = palette().color(QPalette::ButtonText);
    auto blend = [&](double t) {
        return QColor::fromRgbF(face.redF() + (ink.redF() - face.redF()) * t,
                                face.greenF() + (ink.greenF() - face.greenF()) * t,
                                face.blueF() + (ink.blueF() - face.blueF()) * t);
    };
    painter->setBrush(blend(0.45));
    painter->setPen(QPen(blend(0.6), 1));
    painter->drawPolygon(tri);
    painter->setPen(QPen(palette().color(QPalette::Light), 1));
    painter->drawLine(tri[0], tri[m_arrow == SortArrow::Down ? 1 : 2]);
    painter->restore();
}

void ShowSortArrow(QTableView* list, int column, SortArrow arrow)
{
    if (auto* header = qobject_cast<CSortHeader*>(list->horizontalHeader()))
        header->SetArrow(column, arrow);
}

void SortListByColumn(QTableView* list, CListModelBase* model, int column, int direction,
                      bool caseInsensitive)
{
    ListRedrawLock lock(list);
    model->SortByColumn(column, direction, caseInsensitive);
    const QModelIndex current = list->currentIndex();
    if (current.isValid())
        list->scrollTo(current);
}

void FitColumns(QTableView* list, int hiddenColumn)
{
    if (!list->horizontalHeader() || !list->model())
        return;
    FitterOf(list).Fit(hiddenColumn);
    StretchLastColumn(list, list->viewport()->width());
}

std::uint64_t FittedCellCount(QTableView* list)
{
    return FitterOf(list).Measured();
}

void StretchLastColumn(QTableView* list, int width)
{
    QHeaderView* header = list->horizontalHeader();
    if (width <= 0 || !header || !list->model())
        return;
    int last = list->model()->columnCount() - 1;
    while (last >= 0 && header->sectionSize(last) <= 0)
        --last;
    if (last < 0)
        return;
    int sum = 0;
    for (int c = 0; c < last; ++c)
        if (header->sectionSize(c) > 0)
            sum += header->sectionSize(c);
    // Only a change of width redraws.
    if (sum >= width || header->sectionSize(last) == width - sum)
        return;
    ListRedrawLock lock(list);
    header->resizeSection(last, width - sum);
}

ListRedrawLock::ListRedrawLock(QTableView* list)
    : m_list(list), m_wasEnabled(list->updatesEnabled())
{
    m_list->setUpdatesEnabled(false);
}

ListRedrawLock::~ListRedrawLock()
{
    if (!m_wasEnabled)
        return;
    m_list->setUpdatesEnabled(true);
    m_list->viewport()->update();
    m_list->horizontalHeader()->viewport()->update();
}
