#pragma once
// What a screen shows while the lists it reads are still being loaded at start-up (ListNotifier::
// isLoading): a small turning arc and "Loading …", so that an empty list is not taken for one with
// nothing in it. Shown while any of the lists loads, hidden otherwise.
//
//     layout->addWidget(new LoadingState({&jobs, &clients}, QStringLiteral("Loading your records…"),
//                                        QStringLiteral("dashboard")));

#include <QWidget>

#include <vector>

namespace brightwick {

class ListNotifier;

class LoadingState final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingState)

public:
    // objectName "<name>LoadingState"; the text is also its accessible name.
    LoadingState(std::vector<const ListNotifier*> lists, const QString& text, const QString& name,
                 QWidget* parent = nullptr);

    bool isLoading() const;

Q_SIGNALS:
    void loadingChanged(bool loading);

private:
    void follow();

    std::vector<const ListNotifier*> m_lists;
    bool m_loading = false;
};

} // namespace brightwick
