// Forms save onto the record as it is stored when they save, not as it was when they opened: a change that
// another device made meanwhile (arriving through a sync) keeps every field the user did not touch, and a
// record deleted meanwhile keeps the form open with what was typed and says why.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "providers/providers.h"
#include "support/screen_fixture_gui.h"
#include "ui/dialogs/add_client_dialog.h"
#include "ui/dialogs/add_property_dialog.h"
#include "ui/dialogs/note_dialog.h"
#include "ui/screens/cleaner_detail_screen.h"
#include "ui/screens/client_detail/note_card_delegate.h"
#include "ui/screens/client_detail_screen.h"
#include "ui/screens/properties_screen.h"
#include "ui/widgets/card_list.h"
#include "ui/widgets/message_bar.h"
#include "ui/widgets/record_cards.h"

namespace brightwick {
namespace {

// A version written by another device a minute after everything else, stored as an import stores it,
// and the lists reloaded as after an import.
template <typename T> void arrive(ProviderContainer& providers, StorageService& store, const char* collection, T record)
{
    // The record is taken by value, so this stamp lands on a copy: the version the caller built
    // keeps its own updatedAt, and only the stored one lies 60 seconds ahead.
    record.updatedAt = DateTime::now().addSecs(60);
    // Goes straight to the store and not through a list provider, as the providers know nothing of
    // a change made elsewhere.
    store.put(collection, record.id, record.toJson());
    // The put above leaves the loaded lists as they were, so without this reload the app would go
    // on showing the record from before the change.
    providers.refreshAllLists();
}

// Both tests walk the same table of forms, so each rule is checked for the three dialogs and for
// the page that is edited in place. A table entry is a set of closures over the fixture's
// providers, store and navigator; make has to run first, since its id is what open, arrive and
// check work on, and the widget that open returns is handed to type, save and stillOpen, which
// cast it back to its own class.
class FormSavesTest : public test::ScreenFixture {
protected:
    // One form: how to open it over a record made for the case, what arrives from elsewhere meanwhile,
    // what the user changes, how the form saves, and what the stored record must hold afterwards.
    struct Form {
        // Goes into the trace, so a failure inside the shared loop names the form it belongs to.
        const char* name;
        // The store's key for this kind of record; the deletion test also looks up the noun of the
        // expected message by it.
        const char* collection;
        std::function<QString()> make;                   // the record's id
        // May give null when no matching dialog is showing, so the tests assert on the result
        // before they type into it.
        std::function<QWidget*(const QString& id)> open; // the open form (a dialog or the page)
        // Has to change other fields than type does; if both touched the same one, check could not
        // tell a merged save from an overwriting one.
        std::function<void(const QString& id)> arrive;   // another device's change
        std::function<void(QWidget* form)> type;         // the user's change
        std::function<void(QWidget* form)> save;
        std::function<void(const QString& id)> check; // both changes stored
        // Asked after save and before the deferred deletions are run, because it still reads the
        // widget.
        std::function<bool(QWidget* form)> stillOpen;
    };

    void SetUp() override
    {
        // This override replaces the base one, so the base set-up runs only because it is called
        // here, and it comes first because the next lines use what it prepares.
        ScreenFixture::SetUp();
        showRoot(new QWidget, 900, 800);
        // The property and note cases hang their records on Ada through ada.id; the client case
        // makes a client of its own, so its edits leave her alone.
        ada = providers.clientListProvider().add("Ada", "Lovelace", "ada@example.com", "1", ClientType::residential);
    }

    QWidget* dialogOn(QWidget* page, const char* type)
    {
        // Hidden dialogs are passed over because one that was closed can remain a child of the
        // page until its deferred deletion runs. The type is compared by its meta-object name, so
        // it must be given with the namespace, as in "brightwick::NoteDialog".
        for (QDialog* dialog : page->findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->inherits(type))
                return dialog;
        return nullptr;
    }

    std::vector<Form> forms()
    {
        // Both names are references to objects of the fixture, so the closures that capture them
        // can still be called after forms() has returned.
        ProviderContainer& p = providers;
        StorageService& store = temp.store();
        return {
            {"client", "clients",
             [&p] {
                 return p.clientListProvider()
                     .add("Bea", "Stone", "bea@example.com", "555-0100", ClientType::residential)
                     .id;
             },
             [this](const QString& id) -> QWidget* {
                 // open puts the page on the navigator and returns the navigator's wrapper; the
                 // screen with the edit button is its content.
                 auto* page =
                     qobject_cast<ClientDetailScreen*>(ClientDetailScreen::open(providers, navigator, id)->content());
                 QTest::mouseClick(page->editButton(), Qt::LeftButton);
                 return dialogOn(page, "brightwick::AddClientDialog");
             },
             [&p, &store](const QString& id) {
                 // Starts from a copy of the current record, so the arriving version differs from
                 // it only in the two fields set below.
                 Client c = *p.clientListProvider().find(id);
                 // The form was opened with 555-0100 and the user leaves it alone: a save that
                 // wrote back everything the form had loaded would bring the old number back and
                 // fail the check.
                 c.phone = "555-0199";
                 c.businessName = QString("Stone Cleaning Co");
                 arrive(p, store, "clients", c);
             },
             [](QWidget* form) { qobject_cast<AddClientDialog*>(form)->lastNameEdit()->setText("King"); },
             [](QWidget* form) {
                 // Saving goes through the button, so whatever is wired to it takes part in the
                 // test.
                 QTest::mouseClick(qobject_cast<AddClientDialog*>(form)->saveButton(), Qt::LeftButton);
             },
             [&p](const QString& id) {
                 const ClientPtr c = p.clientListProvider().find(id);
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->lastName, "King");
                 EXPECT_EQ(c->phone, "555-0199");
                 EXPECT_EQ(c->businessName, QString("Stone Cleaning Co"));
                 // Changed by neither side, so it shows that the merge drops nothing on the way.
                 EXPECT_EQ(c->firstName, "Bea");
             },
             [](QWidget* form) { return form->isVisible(); }},

            {"property", "properties",
             [&p, this] {
                 return p.propertyListProvider()
                     .add(ada.id, "Home", "1 Elm St", "Portland", "ME", "04101", PropertyType::house, 1500, 3, 2.0)
                     .id;
             },
             [this](const QString& id) -> QWidget* {
                 // The page is kept in a member because the dialog is found among its children: a
                 // local page would be destroyed on return and take the dialog with it.
                 properties = std::make_unique<PropertiesScreen>(providers, navigator);
                 properties->resize(700, 600);
                 properties->show();
                 // The row is looked up by record id, so the case doesn't depend on how the list
                 // sorts its cards.
                 for (int row = 0; row < properties->model()->rowCount(); ++row)
                     if (properties->model()->index(row, 0).data(cardrole::RecordId).toString() == id)
                         properties->listView()->setCurrentIndex(properties->model()->index(row, 0));
                 properties->listView()->setFocus();
                 // Return acts on the current row, which is why the row is selected first; here
                 // the dialog is opened by keyboard, where the other cases use a button or a
                 // card's edit part.
                 QTest::keyClick(properties->listView(), Qt::Key_Return);
                 return dialogOn(properties.get(), "brightwick::AddPropertyDialog");
             },
             [&p, &store](const QString& id) {
                 Property home = *p.propertyListProvider().find(id);
                 // The form opened with 3 bedrooms and shows them while the user edits the
                 // address, so 4 in the check means that the stored value won for the untouched
                 // field.
                 home.bedrooms = 4;
                 home.accessNotes = QString("Key with the neighbour");
                 arrive(p, store, "properties", home);
             },
             [](QWidget* form) { qobject_cast<AddPropertyDialog*>(form)->addressEdit()->setText("2 Elm St"); },
             [](QWidget* form) {
                 QTest::mouseClick(qobject_cast<AddPropertyDialog*>(form)->saveButton(), Qt::LeftButton);
             },
             [&p](const QString& id) {
                 const PropertyPtr home = p.propertyListProvider().find(id);
                 ASSERT_NE(home, nullptr);
                 EXPECT_EQ(home->address, "2 Elm St");
                 EXPECT_EQ(home->bedrooms, 4);
                 EXPECT_EQ(home->accessNotes, QString("Key with the neighbour"));
                 EXPECT_EQ(home->squareFeet, 1500);
             },
             [](QWidget* form) { return form->isVisible(); }},

            {"note", "notes", [&p, this] { return p.noteListProvider().add(ada.id, "Gate code 1234").id; },
             [this](const QString& id) -> QWidget* {
                 // The page belongs to Ada, not to the note; id only picks the card on her notes
                 // tab.
                 auto* page = qobject_cast<ClientDetailScreen*>(
                     ClientDetailScreen::open(providers, navigator, ada.id)->content());
                 page->tabBar()->setCurrentIndex(ClientDetailScreen::notesTab);
                 for (int row = 0; row < page->notesModel()->rowCount(); ++row) {
                     const QModelIndex card = page->notesModel()->index(row, 0);
                     if (card.data(cardrole::RecordId).toString() == id)
                         page->notesList()->activate(card, NoteCardDelegate::editPart);
                 }
                 return dialogOn(page, "brightwick::NoteDialog");
             },
             [&p, &store](const QString& id) {
                 Note note = *p.noteListProvider().find(id);
                 note.extra["pinned"] = true; // a key of another build, set on another device
                 arrive(p, store, "notes", note);
             },
             [](QWidget* form) { qobject_cast<NoteDialog*>(form)->textEdit()->setPlainText("Gate code 9876"); },
             [](QWidget* form) { QTest::mouseClick(qobject_cast<NoteDialog*>(form)->saveButton(), Qt::LeftButton); },
             [&p](const QString& id) {
                 const NotePtr note = p.noteListProvider().find(id);
                 ASSERT_NE(note, nullptr);
                 EXPECT_EQ(note->text, "Gate code 9876");
                 // The fallback is false, so a key lost in the save fails here.
                 EXPECT_EQ(note->extra.value("pinned", false), true);
             },
             [](QWidget* form) { return form->isVisible(); }},

            {"cleaner with slots", "cleaners",
             [&p] {
                 // Adding takes no slots, so they are set on the returned copy and stored with a
                 // second call.
                 Cleaner ann =
                     p.cleanerListProvider().add("Ann", "Lee", QString("ann@x.org"), QString("555-0100"), 30.0);
                 // The order counts: the arriving change shortens index 1, Tuesday, and the user
                 // removes row 0, Monday.
                 ann.availability = {
                     {.id = "mon", .dayOfWeek = 1, .startTime = "09:00", .endTime = "17:00", .available = true},
                     {.id = "tue", .dayOfWeek = 2, .startTime = "09:00", .endTime = "17:00", .available = true}};
                 return p.cleanerListProvider().updateCleaner(ann).id;
             },
             [this](const QString& id) -> QWidget* {
                 auto* page =
                     qobject_cast<CleanerDetailScreen*>(CleanerDetailScreen::open(providers, navigator, id)->content());
                 QTest::mouseClick(page->editButton(), Qt::LeftButton);
                 // Cleaners are edited on the page itself, so the page stands in for the dialog,
                 // and stillOpen has to judge by its Save button.
                 return page;
             },
             [&p, &store](const QString& id) {
                 Cleaner ann = *p.cleanerListProvider().find(id);
                 ann.phone = QString("555-0199");
                 ann.availability[1].endTime = "13:00"; // Tuesday shortened
                 ann.availability.push_back(
                     {.id = "wed", .dayOfWeek = 3, .startTime = "08:00", .endTime = "12:00", .available = true});
                 arrive(p, store, "cleaners", ann);
             },
             [](QWidget* form) {
                 auto* page = qobject_cast<CleanerDetailScreen*>(form);
                 page->firstNameEdit()->setText("Anna");
                 // Monday's slot removed (the remove button of the first card).
                 CardListView* list = page->slotsList();
                 // Row 0 is Monday whether or not the arriving change has been stored, since that
                 // change only alters Tuesday and appends Wednesday.
                 list->activate(page->slotsModel()->index(0, 0), 2);
             },
             [](QWidget* form) {
                 QTest::mouseClick(qobject_cast<CleanerDetailScreen*>(form)->saveButton(), Qt::LeftButton);
             },
             [&p](const QString& id) {
                 const RecordPtr<Cleaner> ann = p.cleanerListProvider().find(id);
                 ASSERT_NE(ann, nullptr);
                 EXPECT_EQ(ann->firstName, "Anna");
                 EXPECT_EQ(ann->phone, QString("555-0199"));
                 EXPECT_EQ(ann->hourlyRate, 30.0);
                 QStringList slots;
                 // Each slot becomes one string, so a single comparison covers ids, hours, number
                 // and order.
                 for (const CleanerAvailability& slot : ann->availability)
                     slots << slot.id + " " + slot.startTime + "-" + slot.endTime;
                 // Traced: the form opened with mon and tue, both 09:00-17:00. The other device
                 // made tue end at 13:00 and added wed, and the user removed mon. Merged slot by
                 // slot that leaves tue 09:00-13:00 and wed 08:00-12:00; saving the form's own
                 // list whole would give tue 09:00-17:00 and lose wed.
                 EXPECT_EQ(slots, QStringList({"tue 09:00-13:00", "wed 08:00-12:00"}));
             },
             [](QWidget* form) {
                 // The page stays after saving, so being open means that its Save button shows.
                 // isVisibleTo asks whether the button would show along with its window, whatever
                 // the state of the window itself.
                 return qobject_cast<CleanerDetailScreen*>(form)->saveButton()->isVisibleTo(form->window());
             }},
        };
    }

    Client ada;
    // Members of this class are destroyed before those of its base, so the page goes before the
    // providers and the navigator it refers to.
    std::unique_ptr<PropertiesScreen> properties;
};

TEST_F(FormSavesTest, AChangeThatArrivedWhileTheFormWasOpenKeepsTheFieldsTheUserLeftAlone)
{
    // All forms share one fixture, so records of earlier rounds are still stored; each round works
    // on the id its own make returned.
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        const QString id = form.make();
        QWidget* widget = form.open(id);
        ASSERT_NE(widget, nullptr);
        // The change has to come between open and save: only then is the copy the form was opened
        // with out of date.
        form.arrive(id);
        form.type(widget);
        form.save(widget);
        EXPECT_FALSE(form.stillOpen(widget));
        form.check(id);
        // No event loop runs between the rounds, so widgets closed with deleteLater would pile up.
        // The flush comes last because stillOpen above still needs the widget.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

TEST_F(FormSavesTest, ARecordDeletedWhileTheFormWasOpenKeepsTheFormAndSaysSo)
{
    // Keyed by collection because the form's name won't do: "cleaner with slots" is not the word
    // in the message.
    const QHash<QString, QString> nouns{
        {"clients", "client"}, {"properties", "property"}, {"notes", "note"}, {"cleaners", "cleaner"}};
    for (const Form& form : forms()) {
        SCOPED_TRACE(form.name);
        const QString id = form.make();
        QWidget* widget = form.open(id);
        ASSERT_NE(widget, nullptr);
        // Typed before the deletion, so the lists reload under a form that already holds unsaved
        // changes.
        form.type(widget);
        // Deleted on another device; the import reloads every list.
        deletions::deleteRecords(temp.store(), form.collection, {id}, DateTime::now());
        providers.refreshAllLists();
        form.save(widget);
        EXPECT_TRUE(form.stillOpen(widget));
        MessageBar* bar = MessageBar::current(widget);
        ASSERT_NE(bar, nullptr);
        // For the client form this reads "Saving failed: This client was deleted while the form
        // was open".
        EXPECT_EQ(bar->text(),
                  "Saving failed: This " + nouns.value(form.collection) + " was deleted while the form was open");
        EXPECT_FALSE(temp.store().getText(form.collection, id).has_value()); // nothing written back
        bar->dismiss();
        // The dialogs are closed unsaved. The cleaner's page is no QDialog, so the cast gives null
        // and it stays on the navigator.
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
} // namespace brightwick
