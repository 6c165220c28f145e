/*
 * Builds the page of a recurring series and the card a visit's page shows about its series, with
 * the confirm dialogs both share. The page keeps just the series id: rebuild() looks the record up
 * again and either shows a fresh body or the not-found text. Buttons don't change records
 * directly; they ask or open a dialog first, and the confirmed callback calls the series list
 * provider. Those callbacks run long after the function that made them has returned, so they hold
 * copies of ids and records, while the provider container is held by reference and must outlive
 * them.
 */
#include "ui/screens/series_detail_screen.h"

#include <QPointer>
#include <QVBoxLayout>

#include "core/time/date_format.h"
#include "providers/providers.h"
#include "services/recurrence.h"
#include "ui/dialogs/add_job_dialog.h"
#include "ui/screens/add_records.h"
#include "ui/screens/job_detail_screen.h"
#include "ui/widgets/card.h"
#include "ui/widgets/confirm_dialog.h"
#include "ui/widgets/info_row.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/metrics.h"
#include "ui/widgets/modal.h"
#include "ui/widgets/navigator.h"
#include "ui/widgets/panel_button.h"
#include "ui/widgets/theme_text.h"
#include "ui/widgets/undo_bar.h"
#include "views/job_views.h"
#include "views/record_names.h"
#include "views/series_views.h"

namespace brightwick {

namespace {

// Converts to local time before taking the date, since the calendar day can differ by zone: 23:30
// UTC is already the next day at UTC+2.
QDate today()
{
    return DateTime::now().toLocal().date();
}

// The date is rebuilt from its parts as a local time, so the formatter gets the same calendar day
// and not a neighbouring one shifted by a zone conversion.
QString dayText(QDate day)
{
    return DateFormat::format(skeleton::yMMMEd, DateTime::fromLocal(day.year(), day.month(), day.day()));
}

QWidget* row(const QString& label, const QString& value)
{
    return labelValueRow(label, value, {.name = QStringLiteral("detailRow"), .wrapLabel = true});
}

ThemedLabel* mutedText(const QString& text, const QString& objectName)
{
    auto* label = new ThemedLabel(text, TextStyle::bodyMedium, ColorRole::textMuted);
    label->setObjectName(objectName);
    // Plain text keeps Qt from guessing the format, so characters that look like markup are shown
    // as they are.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

PanelButton* actionButton(const QString& icon, const QString& text, const QString& objectName,
                          ColorRole role = ColorRole::accent)
{
    auto* button = new PanelButton(icon, text, role);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Ending and deleting

void askToEndSeries(ProviderContainer& providers, QWidget* origin, const QString& seriesId)
{
    // The text is worked out before the dialog opens, from the job and invoice lists as they stand
    // at that moment.
    const QString message = endSeriesMessage(providers.jobListProvider().state(),
                                             providers.invoiceListProvider().state(), seriesId, today());
    // The origin can be destroyed while the question is open; the QPointer then turns null, where
    // a raw pointer would dangle in the callback.
    QPointer<QWidget> where(origin);
    ConfirmDialog::ask(origin, QStringLiteral("End Series?"),
                       QStringLiteral("No visits are written after today. ") + message,
                       [&providers, where, seriesId] {
                           // "Ended the series" with Undo, which puts the series and its visits back.
                           UndoRecord undo;
                           // The inner lambda fills undo by reference, and the bar is shown only
                           // if guarded() reports success, so a failed call offers no Undo. The
                           // day is read again here, at the moment of confirming.
                           if (guarded(where, QStringLiteral("Ending the series"),
                                       [&] { undo = providers.seriesListProvider().end(seriesId, today()); }))
                               showUndoBar(where, providers.undoProvider(), std::move(undo));
                       },
                       {QStringLiteral("End series"), QStringLiteral("Cancel"), true});
}

void askToDeleteSeries(ProviderContainer& providers, QWidget* origin, const QString& seriesId)
{
    const QString message = endSeriesMessage(providers.jobListProvider().state(),
                                             providers.invoiceListProvider().state(), seriesId, today());
    QPointer<QWidget> where(origin);
    ConfirmDialog::ask(origin, QStringLiteral("Delete Series?"),
                       QStringLiteral("The series is deleted on every device that syncs. ") + message,
                       [&providers, where, seriesId] {
                           // Unlike ending, the undo record isn't handled here: the lambda returns
                           // what remove() gives and deleteWithUndo() takes it from there. The
                           // lambda captures by reference, so it has to run before this callback
                           // returns.
                           deleteWithUndo(where, providers.undoProvider(),
                                          [&] { return providers.seriesListProvider().remove(seriesId, today()); });
                       },
                       {QStringLiteral("Delete"), QStringLiteral("Cancel"), true});
}

// ---------------------------------------------------------------------------------------------------
// The series page

SeriesDetailScreen::SeriesDetailScreen(ProviderContainer& providers, Navigator& navigator, const QString& seriesId,
                                       QWidget* parent)
    : DetailPage(QStringLiteral("series"), QStringLiteral("Series not found"), parent), m_providers(providers),
      m_navigator(navigator), m_seriesId(seriesId)
{
    setObjectName(QStringLiteral("seriesDetailScreen"));
    setAccessibleName(QStringLiteral("Series"));
    // These are the four lists the body reads. The invoice list is left out because it is read
    // just when a question is asked, not when the page is built.
    watch({&m_providers.seriesListProvider(), &m_providers.jobListProvider(), &m_providers.clientListProvider(),
           &m_providers.propertyListProvider()});
    // The first content is built here explicitly. The class is final, so the virtual call from the
    // constructor reaches this class's rebuild(), and the members it needs are already set.
    rebuild();
}

NavigatorPage* SeriesDetailScreen::open(ProviderContainer& providers, Navigator& navigator, const QString& seriesId)
{
    return pushDetailPage(navigator, new SeriesDetailScreen(providers, navigator, seriesId));
}

void SeriesDetailScreen::rebuild()
{
    // The lookup is repeated on each rebuild, so the page never shows a stale copy and a series
    // that has gone leads to the not-found branch.
    const SeriesPtr series = m_providers.seriesListProvider().find(m_seriesId);
    if (!series) {
        setTitle(QStringLiteral("Series"));
        showNotFound();
        return;
    }
    // The client may be missing even though the series exists; the null pointer is passed on and
    // the title falls back to the name for an unknown client.
    const ClientPtr client = m_providers.clientListProvider().find(series->clientId);
    setTitle(QStringLiteral("Series · ") + clientNameOrUnknown(client.get()));
    showBody(buildBody(*series));
}

// Creates a whole new widget tree without a parent, which rebuild() hands to showBody(). The
// series reference is only good for the duration of the call, so the click handlers below must not
// capture it.
QWidget* SeriesDetailScreen::buildBody(const RecurringSeries& series)
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("seriesDetailBody"));
    auto* column = new QVBoxLayout(body);
    metrics::setLayoutMetrics(column, metrics::pageBody, metrics::l);
    // Read once, so that the end text, the next visits and the End button all judge by the same
    // day even if midnight passes during the build.
    const QDate now = today();

    auto* rule = new SectionCard(QStringLiteral("Repeats"));
    rule->setObjectName(QStringLiteral("seriesRuleSection"));
    rule->addWidget(row(QStringLiteral("Rule"), ruleText(series.rule)));
    if (const QString note = skippedMonthsNote(series.rule); !note.isEmpty())
        rule->addWidget(mutedText(note, QStringLiteral("seriesSkippedMonthsNote")));
    rule->addWidget(row(QStringLiteral("First visit"), dayText(series.startDate)));
    // endDate is dereferenced only when seriesHasEnded() is true, which relies on that function
    // never being true for a series without an end date.
    rule->addWidget(row(QStringLiteral("Ends"), seriesHasEnded(series, now)
                                                    ? QStringLiteral("Ended ") + dayText(*series.endDate)
                                                    : seriesEndText(series)));
    const ClientPtr client = m_providers.clientListProvider().find(series.clientId);
    // A series can refer to a property that is no longer in the list, so the name needs a
    // fallback.
    const PropertyPtr property = m_providers.propertyListProvider().find(series.propertyId);
    rule->addWidget(row(QStringLiteral("Client"), clientNameOrUnknown(client.get())));
    rule->addWidget(row(QStringLiteral("Property"), property ? property->name : QStringLiteral("Unknown")));
    rule->addWidget(row(QStringLiteral("Service"), enumLabel(series.serviceType)));
    rule->addWidget(row(QStringLiteral("Time"), series.scheduledTime));
    rule->addWidget(row(QStringLiteral("Estimated"), hoursText(series.estimatedHours)));
    column->addWidget(rule);

    auto* next = new SectionCard(QStringLiteral("Next visits"));
    next->setObjectName(QStringLiteral("seriesNextVisits"));
    // The limit is kNextVisits, so a longer run of visits shows its first 8 here.
    const auto visits = upcomingVisits(m_providers.jobListProvider().state(), series.id, now, kNextVisits);
    if (visits.empty())
        next->addWidget(mutedText(QStringLiteral("No visits ahead."), QStringLiteral("seriesNoVisits")));
    for (const JobPtr& visit : visits) {
        auto* open = actionButton(QStringLiteral("event_repeat"),
                                  dayText(visit->scheduledDate.date()) + QStringLiteral(" · ") + visit->scheduledTime +
                                      QStringLiteral(" · ") + enumLabel(visit->status),
                                  QStringLiteral("seriesVisitButton"));
        // The id is copied because visit refers into the local vector, which is gone by the time
        // the button is clicked.
        const QString id = visit->id;
        connect(open, &PanelButton::clicked, this, [this, id] { JobDetailScreen::open(m_providers, m_navigator, id); });
        next->addWidget(open);
    }
    column->addWidget(next);

    auto* skipped = new SectionCard(QStringLiteral("Skipped visits"));
    skipped->setObjectName(QStringLiteral("seriesSkipped"));
    // With no skipped days the loop below adds nothing, so the card shows either this line or the
    // days, never both.
    if (series.skippedDates.empty())
        skipped->addWidget(mutedText(QStringLiteral("No visits skipped."), QStringLiteral("seriesNoneSkipped")));
    for (QDate day : series.skippedDates)
        skipped->addWidget(mutedText(dayText(day), QStringLiteral("seriesSkippedDay")));
    column->addWidget(skipped);

    // A series that has ended has nothing left to end, so the button is dropped; deleting stays
    // available either way.
    if (!seriesHasEnded(series, now)) {
        auto* end = actionButton(QStringLiteral("event_busy"), QStringLiteral("End series"),
                                 QStringLiteral("endSeriesButton"), ColorRole::warning);
        connect(end, &PanelButton::clicked, this, [this] { askToEndSeries(m_providers, this, m_seriesId); });
        column->addWidget(end);
    }
    auto* remove = actionButton(QStringLiteral("delete"), QStringLiteral("Delete series"),
                                QStringLiteral("deleteSeriesButton"), ColorRole::danger);
    connect(remove, &PanelButton::clicked, this, [this] { askToDeleteSeries(m_providers, this, m_seriesId); });
    column->addWidget(remove);
    column->addStretch(1);
    return body;
}

// ---------------------------------------------------------------------------------------------------
// A visit's part of its page

namespace {

// Opens the job dialog filled from the series, and on saving splits the series in two at the
// chosen day. The series and the visit's day are captured by value, because the lists may change
// while the dialog is open. The page is passed to the dialog as its parent and is also captured as
// a raw pointer, so it must still exist when the dialog saves.
void changeFollowingVisits(ProviderContainer& providers, QWidget* page, const RecurringSeries& series, const Job& visit)
{
    auto* dialog = new AddJobDialog(
        providers.clientListProvider().state(), providers.propertyListProvider().state(),
        [&providers, page, series, from = visit.scheduledDate.date()](const NewJob& job) {
            guarded(page, QStringLiteral("Saving"), [&] {
                // Starting from a copy matters: a field not assigned below keeps the old series'
                // value, so a new field the dialog can edit has to be added to this list.
                RecurringSeries next = series; // cleaners, checklist and notes go on
                const RecurringSeries shape = seriesOfNewJob(providers, job);
                next.clientId = shape.clientId;
                next.propertyId = shape.propertyId;
                next.serviceType = shape.serviceType;
                next.scheduledTime = shape.scheduledTime;
                next.estimatedHours = shape.estimatedHours;
                next.rule = shape.rule;
                next.startDate = shape.startDate;
                next.endDate = shape.endDate;
                next.maxVisits = shape.maxVisits;
                // The split falls on the earlier of the visit's day and the new first day. With a
                // visit on 10 March, a new start on 7 March splits at the 7th, while a start on 14
                // March still splits at the 10th, so the visit the user began from is on the
                // changed side.
                const RecurringSeries made =
                    providers.seriesListProvider().splitFrom(series.id, std::min(from, shape.startDate), next, today());
                // The page opened is that of the series splitFrom() returned, not of the copy
                // passed in. Without a navigator around the page the split is still saved and no
                // page opens.
                if (Navigator* navigator = Navigator::of(page))
                    SeriesDetailScreen::open(providers, *navigator, made.id);
            });
        },
        page);
    // Filled in before it is shown, with the visit's day alongside the series so that the dialog
    // starts from this visit.
    dialog->startFromSeries(series, visit.scheduledDate.date());
    openModal(dialog);
}

} // namespace

QWidget* buildVisitSeriesSection(ProviderContainer& providers, Navigator& navigator, QWidget* page,
                                 const QString& jobId)
{
    auto* card = new SectionCard(QStringLiteral("Repeats"));
    card->setObjectName(QStringLiteral("visitSeriesSection"));
    const JobPtr visit = providers.jobListProvider().find(jobId);
    // This stays null if the visit isn't found, has no recurringJobId, or names a series that
    // isn't in the list. All three end in the early return below, so both pointers can be
    // dereferenced after it.
    const SeriesPtr series =
        visit && visit->recurringJobId ? providers.seriesListProvider().find(*visit->recurringJobId) : nullptr;
    if (!visit || !series) {
        card->addWidget(mutedText(QStringLiteral("This visit's series was deleted; the visit stays."),
                                  QStringLiteral("visitSeriesGone")));
        return card;
    }
    const QDate now = today();
    auto* summary = new ThemedLabel(seriesSummaryText(*series, now), TextStyle::bodyMedium, ColorRole::text);
    summary->setObjectName(QStringLiteral("visitSeriesSummary"));
    summary->setTextFormat(Qt::PlainText);
    summary->setWordWrap(true);
    card->addWidget(summary);
    card->addWidget(mutedText(QStringLiteral("Changes made on this page apply to this visit only."),
                              QStringLiteral("visitOnlyNote")));

    auto* open =
        actionButton(QStringLiteral("event_repeat"), QStringLiteral("Open series"), QStringLiteral("openSeriesButton"));
    // The page is the context object, so Qt drops the connection when the page is destroyed and
    // the captured references aren't used after that.
    QObject::connect(open, &PanelButton::clicked, page,
                     [&providers, &navigator, id = series->id] { SeriesDetailScreen::open(providers, navigator, id); });
    card->addWidget(open);
    // Copies for the change handler: a click opens the dialog with the records as they were when
    // this card was built, whatever has happened to the lists since.
    const RecurringSeries seriesCopy = *series;
    const Job visitCopy = *visit;
    if (!seriesHasEnded(*series, now)) {
        auto* change = actionButton(QStringLiteral("edit_calendar"), QStringLiteral("Change this and following visits"),
                                    QStringLiteral("changeFollowingButton"));
        QObject::connect(change, &PanelButton::clicked, page, [&providers, page, seriesCopy, visitCopy] {
            changeFollowingVisits(providers, page, seriesCopy, visitCopy);
        });
        card->addWidget(change);
    }
    // Depends on the visit's status alone, so a visit still scheduled can be skipped even if its
    // series has ended. Any other status hides the button.
    if (visit->status == JobStatus::scheduled) {
        auto* skip = actionButton(QStringLiteral("event_busy"), QStringLiteral("Skip this visit"),
                                  QStringLiteral("skipVisitButton"), ColorRole::warning);
        QObject::connect(skip, &PanelButton::clicked, page, [&providers, page, seriesId = series->id, jobId] {
            // Taken at the click, when the page still exists; the confirm callback runs later and
            // may find it null.
            QPointer<QWidget> where(page);
            ConfirmDialog::ask(
                page, QStringLiteral("Skip This Visit?"),
                QStringLiteral("The visit is removed and the series remembers the day, so it is not scheduled "
                               "again."),
                [&providers, where, seriesId, jobId] {
                    // Skipping goes through guarded() alone and shows no undo bar here, unlike
                    // ending or deleting a series.
                    guarded(where, QStringLiteral("Skipping"),
                            [&] { providers.seriesListProvider().skipVisit(seriesId, jobId); });
                },
                {QStringLiteral("Skip visit"), QStringLiteral("Cancel"), true});
        });
        card->addWidget(skip);
    }
    // The same test as for the change button, made again so that End series is added below Skip
    // this visit.
    if (!seriesHasEnded(*series, now)) {
        auto* end = actionButton(QStringLiteral("event_busy"), QStringLiteral("End series"),
                                 QStringLiteral("endSeriesButton"), ColorRole::danger);
        QObject::connect(end, &PanelButton::clicked, page,
                         [&providers, page, id = series->id] { askToEndSeries(providers, page, id); });
        card->addWidget(end);
    }
    return card;
}

} // namespace brightwick
