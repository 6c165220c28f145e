#include "ui/widgets/metrics.h"

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QSpacerItem>
#include <QWidget>

#include <cmath>
#include <vector>

#include "core/theme/app_theme.h"

namespace brightwick::metrics {

namespace {

constexpr char kFollowerName[] = "brightwickLayoutScale";

// Kept as a child of its layout: re-applies the layout's lengths whenever the widget the layout is in
// hears of a new application font, which is when a new UI scale goes on (the scale is installed before
// the font). A layout made before it is put in a widget is attached once control returns to the event
// loop, when it has its place.
class LayoutScale final : public QObject {
public:
    static LayoutScale& of(QLayout* layout)
    {
        if (auto* existing = layout->findChild<QObject*>(QLatin1String(kFollowerName), Qt::FindDirectChildrenOnly))
            return *static_cast<LayoutScale*>(existing);
        return *new LayoutScale(layout);
    }

    void apply()
    {
        if (m_margins)
            m_layout->setContentsMargins(m_margins->px());
        if (m_spacing)
            m_layout->setSpacing(m_spacing->px());
        for (const Spacer& spacer : m_spacers) {
            const int px = spacer.length.px();
            if (spacer.vertical)
                spacer.item->changeSize(0, px, QSizePolicy::Minimum, QSizePolicy::Fixed);
            else
                spacer.item->changeSize(px, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
        }
        if (!m_spacers.empty())
            m_layout->invalidate();
    }

    std::optional<Insets> m_margins;
    std::optional<Length> m_spacing;

    struct Spacer {
        QSpacerItem* item;
        Length length;
        bool vertical;
    };
    std::vector<Spacer> m_spacers;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_widget && event->type() == QEvent::ThemeChange)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    explicit LayoutScale(QLayout* layout) : QObject(layout), m_layout(layout)
    {
        setObjectName(QLatin1String(kFollowerName));
        if (!attach())
            QMetaObject::invokeMethod(this, &LayoutScale::attach, Qt::QueuedConnection);
    }

    bool attach()
    {
        if (m_widget || m_layout->parentWidget() == nullptr)
            return m_widget != nullptr;
        m_widget = m_layout->parentWidget();
        m_widget->installEventFilter(this);
        apply(); // the scale may have changed in between
        return true;
    }

    QLayout* m_layout;
    QPointer<QWidget> m_widget;
};

} // namespace

int Length::px() const
{
    if (logical <= 0)
        return 0;
    return std::max(1, static_cast<int>(std::lround(logical * currentUiScale())));
}

void setLayoutMetrics(QLayout* layout, Insets margins, std::optional<Length> spacing)
{
    LayoutScale& scale = LayoutScale::of(layout);
    scale.m_margins = margins;
    if (spacing)
        scale.m_spacing = spacing;
    scale.apply();
}

void setLayoutSpacing(QLayout* layout, Length spacing)
{
    LayoutScale& scale = LayoutScale::of(layout);
    scale.m_spacing = spacing;
    scale.apply();
}

void addSpacing(QBoxLayout* layout, Length length)
{
    const bool vertical =
        layout->direction() == QBoxLayout::TopToBottom || layout->direction() == QBoxLayout::BottomToTop;
    auto* item = vertical ? new QSpacerItem(0, length.px(), QSizePolicy::Minimum, QSizePolicy::Fixed)
                          : new QSpacerItem(length.px(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    layout->addItem(item);
    LayoutScale::of(layout).m_spacers.push_back({item, length, vertical});
}

} // namespace brightwick::metrics
