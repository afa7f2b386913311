// SPDX-License-Identifier: LicenseRef-Tarvelsoft-Proprietary
// The sort arrow's drawing, sorting by a column, column widths from cached text widths, redraws.
#include "SortToolkit.h"

#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTableView>

#include <cmath>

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

// The width a column's cells need, as the item delegate lays a cell out: the text with its
// margin on both sides, the icon of a cell that has one with its own margin on both sides, and
// the grid line, which the table takes from the cell.
int ContentWidth(const QTableView* list, int column)
{
    static TextWidthCache plain;
    static TextWidthCache special;  // cells with a font of their own (bold marks)
    const QAbstractItemModel* model = list->model();
    // The delegate's margin around the text and around the icon, each side.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const int iconWidth = list->iconSize().isValid()
                              ? list->iconSize().width()
                              : list->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
    const int rows = model->rowCount();
    int widest = 0;
    for (int r = 0; r < rows; ++r) {
        const QModelIndex idx = model->index(r, column);
        const QString text = idx.data(Qt::DisplayRole).toString();
        const QVariant font = idx.data(Qt::FontRole);
        int w = font.isValid() ? special.Width(font.value<QFont>(), text)
                               : plain.Width(list->font(), text);
        if (idx.data(Qt::DecorationRole).isValid())
            w += iconWidth + 2 * margin;
        w += idx.data(kCellIndentRole).toInt();
        widest = std::max(widest, w);
    }
    return widest + 2 * margin + (list->showGrid() ? 1 : 0);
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
    QHeaderView* header = list->horizontalHeader();
    if (!header || !list->model())
        return;
    // Sections whose width does not change are not redrawn; no lock, which would redraw all.
    const int columns = list->model()->columnCount();
    for (int c = 0; c < columns; ++c) {
        if (c == hiddenColumn) {
            header->resizeSection(c, 0);
            continue;
        }
        // A column the user hid keeps its width for when it shows again; measuring its cells
        // would only cost time.
        if (header->isSectionHidden(c))
            continue;
        header->resizeSection(c, std::max(ContentWidth(list, c), header->sectionSizeHint(c)));
    }
    StretchLastColumn(list, list->viewport()->width());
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
    if (sum >= width)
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
