#pragma once
// The pieces the settings screen and its pages are built from: a row with an icon, a title, a subtitle
// and a trailing part (a chevron, an edit mark, a switch), the switch itself, a small spinning progress
// indicator, thin dividers between rows, a section label, the theme chips with their colour dot and a
// layout that wraps the chips onto as many lines as they need.

#include <QAbstractButton>
#include <QLayout>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "models/color_role.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/painted_button.h"

class QLabel;
class QHBoxLayout;

namespace brightwick {

class ThemedLabel;

// An on/off switch: a rounded track with a round thumb; `accent` when on. Space toggles it.
class SettingsSwitch final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSwitch)

public:
    explicit SettingsSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A small arc turning in a colour role while it is shown.
class SettingsSpinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsSpinner)

public:
    explicit SettingsSpinner(ColorRole role = ColorRole::accent, metrics::Length size = metrics::iconMedium,
                             QWidget* parent = nullptr);
    QSize sizeHint() const override;
    int angle() const { return m_angle; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    ColorRole m_role;
    metrics::Length m_size;
    QTimer m_timer;
    int m_angle = 0;
};

// A thin line in `border` between the rows of a card.
class SettingsDivider final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsDivider)

public:
    explicit SettingsDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A section label: short upper-case text, small, semi-bold, `textMuted`, letter spacing 1.
ThemedLabel* makeSectionLabel(const QString& text, QWidget* parent = nullptr);

// A card's inner message: an icon in its role and a wrapped text in `textMuted`; the label is the row's
// child named objectName + "Text".
QWidget* makeNoteRow(const QString& iconName, ColorRole iconRole, const QString& text, const QString& objectName);
// A band above a page's list holding `content` at the page's margins, without a bottom margin (the list
// below keeps its own top margin): the notices above the sync log and the backups.
QWidget* makeAboveList(QWidget* content);

// A tappable row: leading icon, title, subtitle, trailing part. Enter, Space and a click activate it
// (clicked()); a switch row toggles its switch instead. A disabled row is drawn faded and does nothing.
class SettingsRow final : public PaintedButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsRow)

public:
    enum class Trailing { none, chevron, edit, toggle };

    SettingsRow(const QString& iconName, ColorRole iconRole, const QString& title, const QString& subtitle,
                Trailing trailing = Trailing::none, QWidget* parent = nullptr);

    QString title() const;
    QString subtitle() const;
    void setSubtitle(const QString& subtitle);
    // At most this many lines of subtitle, the last cut with an ellipsis (0: no limit).
    void setSubtitleLines(int lines);
    void setIcon(const QString& iconName, ColorRole role);
    // Shows a spinner in place of the leading icon.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    SettingsSpinner* spinner() const { return m_spinner; }
    // The switch of a toggle row (null otherwise).
    SettingsSwitch* toggle() const { return m_switch; }
    ThemedLabel* titleLabel() const { return m_title; }
    ThemedLabel* subtitleLabel() const { return m_subtitle; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshIcons();
    void refreshSubtitle();

    QString m_iconName;
    ColorRole m_iconRole;
    Trailing m_trailing;
    QString m_subtitleText;
    int m_subtitleLines = 0;
    bool m_busy = false;
    QLabel* m_icon;
    SettingsSpinner* m_spinner;
    ThemedLabel* m_title;
    ThemedLabel* m_subtitle;
    QLabel* m_trailingIcon = nullptr;
    SettingsSwitch* m_switch = nullptr;
};

// A theme family's chip: a dot in the family's colour and its name; selected: a 15 % `accent` wash.
class ThemeChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ThemeChip)

public:
    ThemeChip(const QString& familyId, const QString& name, const QColor& dot, QWidget* parent = nullptr);
    QString familyId() const { return m_familyId; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QString m_familyId;
    QColor m_dot;
};

// Lays its items out left to right, wrapping onto further lines; spacing follows the UI scale.
class SettingsFlowLayout final : public QLayout {
public:
    explicit SettingsFlowLayout(QWidget* parent = nullptr, metrics::Length spacing = metrics::s);
    ~SettingsFlowLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QLayoutItem* itemAt(int index) const override { return m_items.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    metrics::Length m_gap;
};

} // namespace brightwick
