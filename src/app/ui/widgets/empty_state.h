#pragma once
// What a list shows when it has nothing to show: a large icon in `textMuted` at 40 % opacity, a title, a
// message and, when given, one action button.

#include <QWidget>

class QLabel;
class QPushButton;

namespace brightwick {

class ThemedLabel;

class EmptyState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    static constexpr double kIconOpacity = 0.4;

    // `actionText` empty: no button.
    EmptyState(const QString& iconName, const QString& title, const QString& message, const QString& actionText = {},
               QWidget* parent = nullptr);

    QString title() const;
    QString message() const;
    // New texts for a list that is empty for another reason (an empty message hides the line).
    void setTexts(const QString& title, const QString& message);
    // Null when the state has no action. objectName "emptyStateAction".
    QPushButton* actionButton() const { return m_action; }

Q_SIGNALS:
    void actionTriggered();

protected:
    void changeEvent(QEvent* event) override;

private:
    void refreshIcon();

    QString m_iconName;
    QLabel* m_icon;
    ThemedLabel* m_title;
    ThemedLabel* m_message;
    QPushButton* m_action = nullptr;
};

} // namespace brightwick
