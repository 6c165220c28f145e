#pragma once
// A recurring series: its client and property, service, time, rule and end, its next visits (each opens
// its job page) and the days skipped, with "End series" and "Delete series". The page follows the series
// and job lists; once the series is gone it shows "Series not found".

#include <QString>

#include "ui/widgets/detail_page.h"

namespace brightwick {

class Navigator;
class NavigatorPage;
class ProviderContainer;
struct RecurringSeries;

class SeriesDetailScreen final : public DetailPage {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SeriesDetailScreen)

public:
    // How many of the next visits the page lists.
    static constexpr int kNextVisits = 8;

    SeriesDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& seriesId,
                       QWidget* parent = nullptr);
    static NavigatorPage* open(ProviderContainer& providers, Navigator& navigator, const QString& seriesId);

    const QString& seriesId() const { return m_seriesId; }

protected:
    void rebuild() override;

private:
    QWidget* buildBody(const RecurringSeries& series);

    ProviderContainer& m_providers;
    Navigator& m_navigator;
    QString m_seriesId;
};

// "End series" and "Delete series" as both the series page and a visit's page offer them: each asks
// first, saying which visits go and which stay.
void askToEndSeries(ProviderContainer& providers, QWidget* origin, const QString& seriesId);
void askToDeleteSeries(ProviderContainer& providers, QWidget* origin, const QString& seriesId);

// The visit's part of its page: the series' rule with a link to the series, "Change this and following
// visits…", "Skip this visit" and "End series". Changes made elsewhere on the page are this visit's only.
QWidget* buildVisitSeriesSection(ProviderContainer& providers, Navigator& navigator, QWidget* page,
                                 const QString& jobId);

} // namespace brightwick
