/*
 * Builds and paints the parts of a settings page: a switch, a spinner, a divider, labels and
 * notes, a clickable row, a theme chip and a wrapping layout. The row is itself the button: its
 * labels let the mouse through, its click is passed on to the switch it may hold, and the spinner
 * takes the icon's place while it is busy. Colours are looked up at paint time, except in the
 * row's icon pixmaps, which are rendered anew on a theme change. The row keeps its full subtitle
 * apart from the label, which may show a shortened one that depends on its width.
 */
#include "ui/widgets/settings_rows.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "ui/widgets/icons.h"
#include "ui/widgets/panel.h"
#include "ui/widgets/theme_text.h"

namespace brightwick {

namespace {

constexpr double kDisabledOpacity = 0.45;
constexpr metrics::Length kSwitchWidth{44};
constexpr metrics::Length kSwitchHeight{24};
constexpr metrics::Length kRowMinHeight{56};
constexpr metrics::Length kDotSize{10};
// 360 / 30 = 12 steps of 50 ms make one turn in 600 ms.
constexpr int kSpinnerStepDegrees = 30;
constexpr int kSpinnerFrameMs = 50;

} // namespace

// ---------------------------------------------------------------------------------------------------------
// SettingsSwitch

SettingsSwitch::SettingsSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SettingsSwitch::sizeHint() const
{
    return {kSwitchWidth.px(), kSwitchHeight.px()};
}

void SettingsSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by 1 on each side so that the outline, 1.5 wide and centred on the edge, is not
    // cut off: it reaches 0.75 outward.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const bool on = isChecked();
    const qreal radius = track.height() / 2;
    painter.setPen(QPen(roleColor(on ? ColorRole::accent : ColorRole::border), 1.5));
    painter.setBrush(on ? roleColor(ColorRole::accent) : roleColor(ColorRole::surface));
    painter.drawRoundedRect(track, radius, radius);
    // At 44 by 24 the track is 42 by 22, the inset 3.96 and the thumb 14.08 wide. It starts at
    // 4.96 when off and at 43 - 3.96 - 14.08 = 24.96 when on, the same distance from either end.
    const qreal inset = track.height() * 0.18;
    const qreal thumb = track.height() - 2 * inset;
    const qreal x = on ? track.right() - inset - thumb : track.left() + inset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? roleColor(ColorRole::background) : roleColor(ColorRole::textMuted));
    painter.drawEllipse(QRectF(x, track.top() + inset, thumb, thumb));
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), metrics::pillRadius);
}

// ---------------------------------------------------------------------------------------------------------
// SettingsSpinner

SettingsSpinner::SettingsSpinner(ColorRole role, metrics::Length size, QWidget* parent)
    : QWidget(parent), m_role(role), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(QStringLiteral("In progress"));
    m_timer.setInterval(kSpinnerFrameMs);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // The remainder keeps the angle within 0 to 330, however long the spinner runs.
        m_angle = (m_angle + kSpinnerStepDegrees) % 360;
        update();
    });
}

QSize SettingsSpinner::sizeHint() const
{
    return m_size.size();
}

void SettingsSpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The stroke scales with the widget but never gets thinner than 2: 27 wide gives 3, 12 wide
    // gives 2. Insetting the box by a full stroke leaves room for the round caps.
    const qreal pen = std::max(2.0, width() / 9.0);
    const QRectF box = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    painter.setPen(QPen(roleColor(m_role), pen, Qt::SolidLine, Qt::RoundCap));
    // Qt counts arcs in sixteenths of a degree, counterclockwise, so the negated start makes the
    // arc turn clockwise. The 270 degree span leaves the gap that makes the turning visible.
    painter.drawArc(box, -m_angle * 16, 270 * 16);
}

// The timer runs only between show and hide, so a hidden spinner, as in every row that is not
// busy, causes no repaints.
void SettingsSpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void SettingsSpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

// ---------------------------------------------------------------------------------------------------------
// SettingsDivider, section label

SettingsDivider::SettingsDivider(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SettingsDivider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), roleColor(ColorRole::border));
}

ThemedLabel* makeSectionLabel(const QString& text, QWidget* parent)
{
    auto* label = new ThemedLabel(text, TextStyle::labelSmall, ColorRole::textMuted, parent);
    label->setBold(true);
    // Read back after setBold(), so the letter spacing is added to the bold font instead of
    // replacing it.
    QFont font = label->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    label->setFont(font);
    label->setObjectName(QStringLiteral("sectionLabel"));
    return label;
}

QWidget* makeAboveList(QWidget* content)
{
    auto* band = new QWidget;
    auto* layout = new QVBoxLayout(band);
    metrics::setLayoutMetrics(layout, metrics::pageBody, metrics::s);
    // The page's usual margins except at the bottom, so the band adds no space of its own between
    // the content and what follows.
    QMargins margins = layout->contentsMargins();
    margins.setBottom(0);
    layout->setContentsMargins(margins);
    layout->addWidget(content);
    return band;
}

// The row has no parent yet; the caller has to put it in a layout or delete it. Its text label is
// found by the row's name plus "Text": "syncNote" gives "syncNoteText".
QWidget* makeNoteRow(const QString& iconName, ColorRole iconRole, const QString& text, const QString& objectName)
{
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    metrics::setLayoutMetrics(layout, metrics::Insets::all(metrics::l), metrics::m);
    auto* icon = new QLabel;
    const int size = metrics::icon.px();
    icon->setPixmap(icons::pixmap(iconName, roleColor(iconRole), size, row->devicePixelRatioF()));
    icon->setFixedSize(size, size);
    // Aligned to the top so that the icon stays beside the first line when the text wraps.
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* label = new ThemedLabel(text, TextStyle::bodyMedium, ColorRole::textMuted);
    label->setObjectName(objectName + QStringLiteral("Text"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    return row;
}

// ---------------------------------------------------------------------------------------------------------
// SettingsRow

SettingsRow::SettingsRow(const QString& iconName, ColorRole iconRole, const QString& title, const QString& subtitle,
                         Trailing trailing, QWidget* parent)
    : PaintedButton(parent), m_iconName(iconName), m_iconRole(iconRole), m_trailing(trailing), m_subtitleText(subtitle),
      m_icon(new QLabel), m_spinner(new SettingsSpinner),
      m_title(new ThemedLabel(title, TextStyle::bodyLarge, ColorRole::text)),
      m_subtitle(new ThemedLabel(subtitle, TextStyle::bodySmall, ColorRole::textMuted))
{
    setText(title);
    setAccessibleName(title);
    setAccessibleDescription(subtitle);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);

    auto* layout = new QHBoxLayout(this);
    metrics::setLayoutMetrics(layout, metrics::Insets::symmetric(metrics::l, metrics::m), metrics::l);
    // Icon and spinner share this holder and setBusy() shows one of the two; both get the same
    // fixed size in refreshIcons(), so the texts do not shift when they swap.
    auto* lead = new QWidget;
    auto* leadLayout = new QHBoxLayout(lead);
    leadLayout->setContentsMargins(0, 0, 0, 0);
    leadLayout->addWidget(m_icon);
    leadLayout->addWidget(m_spinner);
    m_spinner->hide();
    layout->addWidget(lead, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    metrics::setLayoutSpacing(texts, metrics::xxs);
    m_title->setObjectName(QStringLiteral("settingsRowTitle"));
    m_subtitle->setObjectName(QStringLiteral("settingsRowSubtitle"));
    m_subtitle->setWordWrap(true);
    m_subtitle->setVisible(!subtitle.isEmpty());
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    layout->addLayout(texts, 1);

    if (trailing == Trailing::toggle) {
        m_switch = new SettingsSwitch;
        m_switch->setObjectName(QStringLiteral("settingsRowSwitch"));
        m_switch->setAccessibleName(title);
        m_switch->setFocusPolicy(Qt::NoFocus); // the row takes the focus; Space or Enter on it toggles
        layout->addWidget(m_switch, 0, Qt::AlignVCenter);
        // A click on the row is handed to the switch, so listeners can watch the switch alone. A
        // click on the switch itself is taken there and does not reach the row, so it toggles
        // once.
        connect(this, &QAbstractButton::clicked, m_switch, [this] { m_switch->click(); });
    } else if (trailing != Trailing::none) {
        m_trailingIcon = new QLabel;
        layout->addWidget(m_trailingIcon, 0, Qt::AlignVCenter);
    }
    // Without this the labels would be the mouse's target instead of the row. The attribute also
    // covers a widget's children, so the spinner is included through `lead`. The switch is left
    // out, since it handles its own clicks.
    for (QWidget* child : {static_cast<QWidget*>(m_icon), static_cast<QWidget*>(lead), static_cast<QWidget*>(m_title),
                           static_cast<QWidget*>(m_subtitle)})
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    if (m_trailingIcon)
        m_trailingIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Last, because it also draws the trailing icon, which has to exist by now.
    refreshIcons();
}

QString SettingsRow::title() const
{
    return m_title->text();
}

QString SettingsRow::subtitle() const
{
    // The full text, not the label's, which refreshSubtitle() may have cut.
    return m_subtitleText;
}

void SettingsRow::setSubtitle(const QString& subtitle)
{
    m_subtitleText = subtitle;
    setAccessibleDescription(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
    refreshSubtitle();
}

void SettingsRow::setSubtitleLines(int lines)
{
    // Zero or less means no limit.
    m_subtitleLines = lines;
    refreshSubtitle();
}

void SettingsRow::setIcon(const QString& iconName, ColorRole role)
{
    m_iconName = iconName;
    m_iconRole = role;
    refreshIcons();
}

void SettingsRow::setBusy(bool busy)
{
    m_busy = busy;
    m_icon->setVisible(!busy);
    m_spinner->setVisible(busy);
}

QSize SettingsRow::sizeHint() const
{
    QSize hint = QAbstractButton::sizeHint();
    if (layout())
        hint = layout()->sizeHint();
    // The layout decides the size, with a floor on the height so that a row without a subtitle is
    // still easy to hit. minimumSizeHint() applies the same floor, so a tight page cannot squeeze
    // the row below it.
    return {hint.width(), std::max(hint.height(), kRowMinHeight.px())};
}

QSize SettingsRow::minimumSizeHint() const
{
    QSize hint = layout() ? layout()->minimumSize() : QSize();
    return {hint.width(), std::max(hint.height(), kRowMinHeight.px())};
}

void SettingsRow::paintEvent(QPaintEvent*)
{
    // Only the interaction feedback behind the content; the labels, icons and switch are child
    // widgets and paint themselves.
    QPainter painter(this);
    paintInteraction(painter, rect(), metrics::cardRadius);
}

void SettingsRow::changeEvent(QEvent* event)
{
    PaintedButton::changeEvent(event);
    if (event->type() == QEvent::ThemeChange) {
        // The icons are pixmaps with the colour already in them, so they must be rendered again,
        // and the subtitle's cut is measured anew with the label's font.
        refreshIcons();
        refreshSubtitle();
    } else if (event->type() == QEvent::EnabledChange) {
        if (isEnabled()) {
            // The effect fades the row with all its children at once. The widget owns its effect:
            // setting null, or another one, deletes the former.
            setGraphicsEffect(nullptr);
        } else {
            auto* fade = new QGraphicsOpacityEffect(this);
            fade->setOpacity(kDisabledOpacity);
            setGraphicsEffect(fade);
        }
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

void SettingsRow::resizeEvent(QResizeEvent* event)
{
    PaintedButton::resizeEvent(event);
    // Where the lines break depends on the label's width, so the cut is worked out again at each
    // new size.
    refreshSubtitle();
}

void SettingsRow::refreshIcons()
{
    const int size = metrics::icon.px();
    m_icon->setPixmap(icons::pixmap(m_iconName, roleColor(m_iconRole), size, devicePixelRatioF()));
    m_icon->setFixedSize(size, size);
    m_spinner->setFixedSize(size, size);
    if (m_trailingIcon) {
        // Reached for a trailing kind other than toggle and none; whatever is not edit gets the
        // chevron.
        const QString name = m_trailing == Trailing::edit ? QStringLiteral("edit") : QStringLiteral("chevron_right");
        const int small = metrics::iconMedium.px();
        m_trailingIcon->setPixmap(icons::pixmap(name, roleColor(ColorRole::textMuted), small, devicePixelRatioF()));
        m_trailingIcon->setFixedSize(small, small);
    }
}

void SettingsRow::refreshSubtitle()
{
    // Without a limit, or before the label has a width to measure against, it gets the whole text.
    if (m_subtitleLines <= 0 || m_subtitle->width() <= 0) {
        m_subtitle->setText(m_subtitleText);
        return;
    }
    // At most m_subtitleLines lines: the text up to the last allowed line, that line cut with an ellipsis.
    const QFont font = m_subtitle->font();
    const QFontMetrics metrics(font);
    const int width = m_subtitle->width();
    QTextLayout text(m_subtitleText, font);
    text.beginLayout();
    QString shown;
    int lines = 0;
    for (QTextLine line = text.createLine(); line.isValid(); line = text.createLine()) {
        line.setLineWidth(width);
        const QString part = m_subtitleText.mid(line.textStart(), line.textLength());
        if (++lines == m_subtitleLines) {
            // The last allowed line takes everything that is left, so the ellipsis appears only if
            // the rest does not fit. With a limit of 2 and "aa bb cc" breaking after "aa ", the
            // second line is "bb cc" elided to the width.
            const QString rest = m_subtitleText.mid(line.textStart());
            shown += metrics.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        shown += part;
        // An explicit break after a full line makes the label wrap at the place measured here.
        if (!shown.endsWith('\n') && !part.isEmpty())
            shown += QChar::LineSeparator;
    }
    text.endLayout();
    m_subtitle->setText(shown);
}

// ---------------------------------------------------------------------------------------------------------
// ThemeChip

ThemeChip::ThemeChip(const QString& familyId, const QString& name, const QColor& dot, QWidget* parent)
    : QAbstractButton(parent), m_familyId(familyId), m_dot(dot)
{
    setText(name);
    setAccessibleName(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ThemeChip::sizeHint() const
{
    // This local does not hide the namespace in metrics::m below: a name before :: is looked up
    // among namespaces and types only.
    const QFontMetrics metrics(styleFont(TextStyle::bodySmall));
    // Padding, dot, gap, text, padding: the order in which paintEvent() places them, so the two
    // have to change together.
    const int width =
        metrics::m.px() + kDotSize.px() + metrics::s.px() + metrics.horizontalAdvance(text()) + metrics::m.px();
    return {width, std::max(metrics.height() + 2 * metrics::s.px(), metrics::chipHeight.px())};
}

void ThemeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isChecked();
    paintPanel(painter, rect(),
               {selected ? roleColor(ColorRole::accent, 0.15) : QColor(Qt::transparent),
                roleColor(selected ? ColorRole::accent : ColorRole::border), metrics::cardRadius});
    if (showsFocusRing(this))
        paintFocusRing(painter, rect(), metrics::cardRadius);
    const int dot = kDotSize.px();
    // Divided by 2.0 so that an odd difference keeps its half pixel: a chip 31 high puts the dot
    // at 10.5.
    const QRectF dotRect(metrics::m.px(), (height() - dot) / 2.0, dot, dot);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_dot);
    painter.drawEllipse(dotRect);
    painter.setFont(styleFont(TextStyle::bodySmall));
    painter.setPen(roleColor(selected ? ColorRole::text : ColorRole::textMuted));
    const QRect textRect = rect().adjusted(static_cast<int>(dotRect.right()) + metrics::s.px(), 0, 0, 0);
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft, text());
}

void ThemeChip::changeEvent(QEvent* event)
{
    QAbstractButton::changeEvent(event);
    // The size hint is measured from the theme's font, so the surrounding layout has to ask for it
    // again.
    if (event->type() == QEvent::ThemeChange)
        updateGeometry();
}

// ---------------------------------------------------------------------------------------------------------
// SettingsFlowLayout

SettingsFlowLayout::SettingsFlowLayout(QWidget* parent, metrics::Length spacing) : QLayout(parent), m_gap(spacing)
{
    // Neither minimumSize() nor arrange() takes margins into account, so they have to stay 0.
    setContentsMargins(0, 0, 0, 0);
}

SettingsFlowLayout::~SettingsFlowLayout()
{
    // A QLayout subclass owns its items and must delete them itself; the widgets they stand for
    // belong to their parent widget. takeAt() answers null once the list is empty, which ends the
    // loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void SettingsFlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

QLayoutItem* SettingsFlowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The item leaves the list, and the caller becomes its owner.
    return m_items.takeAt(index);
}

QSize SettingsFlowLayout::minimumSize() const
{
    QSize size;
    // The widest and the tallest of the items, not their sum, so the layout can narrow down to one
    // item per line.
    for (const QLayoutItem* item : m_items)
        size = size.expandedTo(item->minimumSize());
    return size;
}

void SettingsFlowLayout::setGeometry(const QRect& rect)
{
    // The base class stores the rectangle that geometry() reports; arrange() then moves the items.
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

// Fills lines from the left and answers the height they need; without `apply` it measures and
// moves nothing.
int SettingsFlowLayout::arrange(const QRect& rect, bool apply) const
{
    const int gap = m_gap.px();
    int x = rect.x();
    int y = rect.y();
    int lineHeight = 0;
    for (QLayoutItem* item : m_items) {
        const QSize hint = item->sizeHint();
        // Because right() is the last pixel inside, + 1 lets an item that fits exactly stay. The
        // lineHeight check keeps an item wider than the whole rectangle from wrapping off a line
        // that is still empty.
        if (x + hint.width() > rect.right() + 1 && lineHeight > 0) {
            x = rect.x();
            y += lineHeight + gap;
            lineHeight = 0;
        }
        if (apply)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x += hint.width() + gap;
        lineHeight = std::max(lineHeight, hint.height());
    }
    // Three items of 40 by 20 with a gap of 8 in a width of 100: the third would end at 136, so it
    // wraps to y 28, and the height is 28 + 20 = 48.
    return y + lineHeight - rect.y();
}

} // namespace brightwick
