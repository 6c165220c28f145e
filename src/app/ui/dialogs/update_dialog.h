#pragma once
// "Update Available": the offered version, the current one, the release notes when there are any, and
// the buttons "Later" and "Download". It keeps fixed colours of its own whatever the theme: a dark panel
// (0xFF1E1E2E, corners rounded by 12), the accent 0xFF58A6FF and secondary text 0xFF8B949E.

#include <QDialog>
#include <QPushButton>

#include <functional>

#include "services/update_service.h"

namespace brightwick {

class UpdateDialog final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdateDialog)

public:
    static constexpr QRgb kBackground = 0xFF1E1E2E;
    static constexpr QRgb kAccent = 0xFF58A6FF;
    static constexpr QRgb kSecondary = 0xFF8B949E;
    static constexpr QRgb kNotesBackground = 0xFF161B22;

    explicit UpdateDialog(const UpdateOffer& offer, QWidget* parent = nullptr);

    // Opens the dialog window-modal over `parent`'s window and returns at once.
    static UpdateDialog* open(QWidget* parent, const UpdateOffer& offer);

    QPushButton* laterButton() const { return m_later; }       // objectName "updateLater"
    QPushButton* downloadButton() const { return m_download; } // objectName "updateDownload"
    // The notes box, or null when the offer has no release notes.
    QWidget* notesBox() const { return m_notes; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_runDownload;
    QPushButton* m_later;
    QPushButton* m_download;
    QWidget* m_notes = nullptr;
};

} // namespace brightwick
