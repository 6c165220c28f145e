#pragma once
// Choice chips and the segmented control: small selectable controls that paint themselves from the
// theme's roles (selected: `accent` text and outline on a 15 % `accent` wash; otherwise `text` on a
// `border` outline).

#include <QAbstractButton>
#include <QButtonGroup>
#include <QList>
#include <QVariant>

class QHBoxLayout;

namespace brightwick {

// A checkable rounded chip with a label and an optional value.
class ChoiceChip final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChoiceChip)

public:
    explicit ChoiceChip(const QString& text, const QVariant& value = {}, QWidget* parent = nullptr);

    QVariant value() const { return m_value; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QVariant m_value;
};

// A row of joined segments of which exactly one is selected. objectNames of the segments:
// "<control objectName>_segment<i>".
class SegmentedControl final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SegmentedControl)

public:
    explicit SegmentedControl(QWidget* parent = nullptr);

    // Adds a segment; the first one added is selected.
    int addSegment(const QString& text, const QVariant& value = {}, const QString& iconName = {});
    int count() const { return static_cast<int>(m_segments.size()); }
    QAbstractButton* segment(int index) const { return m_segments.value(index); }

    int currentIndex() const { return m_group.checkedId(); }
    QVariant currentValue() const;
    // Selecting by code emits currentChanged as a click does, when the selection changes.
    void setCurrentIndex(int index);
    bool setCurrentValue(const QVariant& value);

Q_SIGNALS:
    void currentChanged(int index);

private:
    QButtonGroup m_group;
    QList<QAbstractButton*> m_segments;
    QList<QVariant> m_values;
    QHBoxLayout* m_layout;
};

} // namespace brightwick
