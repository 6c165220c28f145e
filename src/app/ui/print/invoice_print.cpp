/*
 * Collects what an invoice needs for printing and paints it on a paged device, be it a printer or
 * a PDF writer. invoicePrintData() looks the records up once, and paintInvoice() then takes its
 * content from that struct alone. PageWriter keeps a vertical cursor in points: its drawing
 * methods draw at the cursor and leave it in place, so callers pass the returned height to
 * advance() and call need() before a block that must not be split. invoicePdf() renders into
 * memory, and writeInvoicePdf() puts the finished bytes on disk.
 */
#include "ui/print/invoice_print.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "core/io/atomic_file.h"
#include "core/time/date_format.h"
#include "core/time/money.h"
#include "providers/providers.h"
#include "views/record_names.h"

namespace brightwick {

namespace {

// The layout works in points (1/72 inch) inside the device's printable area.
constexpr double kTitleSize = 22;
constexpr double kHeadingSize = 15;
constexpr double kBodySize = 10;
constexpr double kSmallSize = 8.5;
constexpr double kGap = 6;
constexpr double kSectionGap = 18;
constexpr double kRule = 0.75;

const QColor kInk(0x1f, 0x23, 0x28);
const QColor kMuted(0x5f, 0x66, 0x6d);
const QColor kRuleColor(0xc8, 0xcd, 0xd2);

// Starts from the application's font and changes only size and weight. The size is in points, so
// it resolves to the right number of pixels on each device.
QFont printFont(double points, bool bold = false)
{
    QFont font = QGuiApplication::font();
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// Paints lines of text down the page and starts a new page when the next block does not fit. Callers
// measure in points; the writer draws in the device's pixels, where fonts given in points resolve too.
class PageWriter {
public:
    // Reads the page size and resolution once, so both must be set on the device beforehand. At
    // 300 dpi the scale is 300 / 72, about 4.17 pixels per point. Only the width and height of the
    // printable area are kept, as the painter's origin is already at its top left corner unless
    // the device is in full-page mode.
    PageWriter(QPagedPaintDevice& device, QPainter& painter) : m_device(device), m_painter(painter)
    {
        const QRectF paint = device.pageLayout().paintRect(QPageLayout::Point);
        m_width = paint.width();
        m_height = paint.height();
        m_scaleX = device.logicalDpiX() / 72.0;
        m_scaleY = device.logicalDpiY() / 72.0;
    }

    double width() const { return m_width; }
    double y() const { return m_y; }
    void advance(double points) { m_y += points; }

    // Makes room for `points` more, on a new page when this one is full.
    void need(double points)
    {
        // On a page 684 points high, a cursor at 670 and a block of 20 make 690, so a new page
        // starts. The test for 0 keeps a block taller than the page from leaving an empty page
        // behind: at the top there is nothing to gain by moving on.
        if (m_y + points <= m_height || m_y == 0)
            return;
        if (!m_device.newPage())
            throw std::runtime_error("The printer could not start a new page");
        // The painter carries on across newPage(); only the cursor has to return to the top.
        m_y = 0;
    }

    // One line of text in a column [x, x + width); answers its height.
    double text(double x, double width, const QString& text, const QFont& font, const QColor& color,
                Qt::Alignment align = Qt::AlignLeft)
    {
        // Measured against the device, since screen metrics would give other widths and heights.
        // The result is in device pixels and is divided by the scale to get points.
        const QFontMetricsF metrics(font, &m_device);
        const double height = metrics.height() / m_scaleY;
        m_painter.setFont(font);
        m_painter.setPen(color);
        const QRectF box = toDevice(QRectF(x, m_y, width, height));
        // Text too wide for its column is cut with an ellipsis instead of running into the next
        // one. The cursor stays put, so several cells can be drawn side by side before one
        // advance().
        m_painter.drawText(box, int(align | Qt::AlignVCenter), metrics.elidedText(text, Qt::ElideRight, box.width()));
        return height;
    }

    // Text that wraps within the column; answers its height.
    double wrapped(double x, double width, const QString& text, const QFont& font, const QColor& color)
    {
        m_painter.setFont(font);
        m_painter.setPen(color);
        const int flags = int(Qt::AlignLeft | Qt::TextWordWrap);
        const QRectF column = toDevice(QRectF(x, m_y, width, m_height));
        // Lays the text out first to learn how tall it becomes when wrapped at this width; the box
        // drawn next takes that height, and the caller gets it back in points.
        const QRectF bounds = m_painter.boundingRect(column, flags, text);
        m_painter.drawText(QRectF(column.topLeft(), QSizeF(column.width(), bounds.height())), flags, text);
        return bounds.height() / m_scaleY;
    }

    double lineHeight(const QFont& font) const { return QFontMetricsF(font, &m_device).height() / m_scaleY; }

    // Fills a rectangle rather than drawing a line, so the thickness scales like every other
    // measure: 0.75 points are about 3 pixels at 300 dpi. The cursor does not move.
    void rule(double thickness = kRule, const QColor& color = kRuleColor)
    {
        m_painter.fillRect(toDevice(QRectF(0, m_y, m_width, thickness)), color);
    }

    QRectF toDevice(const QRectF& points) const
    {
        return {points.x() * m_scaleX, points.y() * m_scaleY, points.width() * m_scaleX, points.height() * m_scaleY};
    }

private:
    QPagedPaintDevice& m_device;
    QPainter& m_painter;
    double m_width = 0;
    double m_height = 0;
    double m_scaleX = 1;
    double m_scaleY = 1;
    double m_y = 0;
};

// A row of a table: columns from the right (amount, unit price, quantity) and the description taking the
// rest.
struct Columns {
    double description;
    double quantity;
    double unitPrice;
    double amount;
};

// The four widths add up to `width`: of 504 points, 230 go to the fixed columns and 274 to the
// description. The page must be wider than 230 points for the description to have any room.
Columns columnsFor(double width)
{
    const double amount = 90;
    const double unitPrice = 90;
    const double quantity = 50;
    return {width - amount - unitPrice - quantity, quantity, unitPrice, amount};
}

} // namespace

InvoicePrintData invoicePrintData(ProviderContainer& providers, const Invoice& invoice)
{
    InvoicePrintData data;
    data.business = businessDetails(providers.storageProvider());
    data.invoice = invoice;
    const auto client = providers.clientListProvider().find(invoice.clientId);
    // A client that is no longer found gives a null pointer; the name then falls back, and email
    // and phone stay empty.
    data.clientName = clientNameOrUnknown(client.get());
    if (client) {
        data.clientEmail = client->email;
        data.clientPhone = client->phone;
    }
    // Both an invoice without a job and a job that is not found end up as null here, leaving the
    // job line empty.
    RecordPtr<Job> job = invoice.jobId ? providers.jobListProvider().find(*invoice.jobId) : nullptr;
    if (job) {
        data.jobLine = job->jobNumber + QStringLiteral(" \u00b7 ") + enumLabel(job->serviceType) +
                       QStringLiteral(" \u00b7 ") + DateFormat::format(skeleton::yMMMMd, job->scheduledDate);
        if (const auto property = providers.propertyListProvider().find(job->propertyId))
            data.clientAddress = property->fullAddress();
    }
    // Reached with an empty address when there is no job, its property is not found or that
    // property has no address. The client's first property in list order then stands in; if there
    // is none, the address stays empty and is not printed.
    if (data.clientAddress.isEmpty() && client) {
        for (const auto& property : providers.propertyListProvider().state()) {
            if (property->clientId == client->id) {
                data.clientAddress = property->fullAddress();
                break;
            }
        }
    }
    return data;
}

void paintInvoice(QPagedPaintDevice& device, const InvoicePrintData& data)
{
    QPainter painter;
    // begin() is called separately from construction so that its failure can be reported. If a
    // later step throws, the painter's destructor ends the painting.
    if (!painter.begin(&device))
        throw std::runtime_error("The printer could not start painting");
    painter.setRenderHint(QPainter::Antialiasing);
    PageWriter page(device, painter);
    const Invoice& invoice = data.invoice;
    const double width = page.width();
    const double half = width / 2;
    const QFont body = printFont(kBodySize);
    const QFont bodyBold = printFont(kBodySize, true);
    const QFont small = printFont(kSmallSize);

    // The business at the left, "INVOICE" and its number, dates and status at the right.
    const double top = page.y();
    page.advance(page.text(0, half, data.business.name.isEmpty() ? QStringLiteral("Invoice") : data.business.name,
                           printFont(kHeadingSize, true), kInk));
    // Empty details are skipped and take up no height, so the header closes up around them.
    for (const QString& line : {data.business.address, data.business.phone, data.business.email})
        if (!line.isEmpty())
            page.advance(page.text(0, half, line, body, kMuted));
    const double leftBottom = page.y();
    // Moves the cursor back up by a negative amount, so the right half starts level with the
    // business name.
    page.advance(top - page.y());
    page.advance(page.text(half, half, QStringLiteral("INVOICE"), printFont(kTitleSize, true), kInk, Qt::AlignRight));
    page.advance(page.text(half, half, invoice.invoiceNumber, bodyBold, kInk, Qt::AlignRight));
    page.advance(page.text(half, half,
                           QStringLiteral("Date: ") + DateFormat::format(skeleton::yMMMd, invoice.createdAt), body,
                           kMuted, Qt::AlignRight));
    page.advance(page.text(half, half, QStringLiteral("Due: ") + DateFormat::format(skeleton::yMMMd, invoice.dueDate),
                           body, kMuted, Qt::AlignRight));
    page.advance(
        page.text(half, half, QStringLiteral("Status: ") + enumLabel(invoice.status), body, kMuted, Qt::AlignRight));
    // Continues below the taller half. If the left ends at 110 and the right at 95, the cursor
    // moves 15 plus the section gap; if the left ends at 80, the maximum is 0 and only the gap is
    // added.
    page.advance(std::max(0.0, leftBottom - page.y()) + kSectionGap);
    page.rule();
    page.advance(kSectionGap);

    // Bill to.
    page.advance(page.text(0, width, QStringLiteral("BILL TO"), printFont(kSmallSize, true), kMuted) + kGap / 2);
    page.advance(page.text(0, width, data.clientName, bodyBold, kInk));
    for (const QString& line : {data.clientAddress, data.clientEmail, data.clientPhone})
        if (!line.isEmpty())
            page.advance(page.text(0, width, line, body, kInk));
    if (!data.jobLine.isEmpty()) {
        page.advance(kGap);
        page.advance(page.text(0, width, QStringLiteral("For job ") + data.jobLine, body, kMuted));
    }
    page.advance(kSectionGap);

    // The lines.
    const Columns columns = columnsFor(width);
    const double rowHeight = page.lineHeight(body) + kGap;
    // Reserves the full row before drawing, so a row is never split between pages, then draws the
    // four cells at one height and advances once. With a width of 504 the cells start at 0, 274,
    // 324 and 414; the description stops one gap short of the quantity.
    const auto tableRow = [&](const QString& description, const QString& quantity, const QString& unitPrice,
                              const QString& amount, const QFont& font, const QColor& color) {
        page.need(rowHeight);
        double x = 0;
        page.text(x, columns.description - kGap, description, font, color);
        x += columns.description;
        page.text(x, columns.quantity, quantity, font, color, Qt::AlignRight);
        x += columns.quantity;
        page.text(x, columns.unitPrice, unitPrice, font, color, Qt::AlignRight);
        x += columns.unitPrice;
        page.text(x, columns.amount, amount, font, color, Qt::AlignRight);
        page.advance(rowHeight);
    };
    tableRow(QStringLiteral("Description"), QStringLiteral("Qty"), QStringLiteral("Unit Price"),
             QStringLiteral("Amount"), printFont(kSmallSize, true), kMuted);
    page.rule();
    page.advance(kGap);
    std::vector<InvoiceItem> items = invoice.lineItems;
    // Sorts a copy, as the invoice is const. The stable sort keeps lines with the same order value
    // in their stored sequence.
    std::stable_sort(items.begin(), items.end(),
                     [](const InvoiceItem& a, const InvoiceItem& b) { return a.order < b.order; });
    for (const InvoiceItem& item : items)
        tableRow(item.description, QString::number(item.quantity), formatMoney(item.unitPrice), formatMoney(item.total),
                 body, kInk);
    page.need(kGap + kRule);
    page.rule();
    page.advance(kGap);

    // Totals, right-aligned under the amount column.
    const double labelX = width - columns.amount - 160;
    const auto totalRow = [&](const QString& label, const QString& value, const QFont& font) {
        page.need(rowHeight);
        page.text(labelX, 150, label, font, kInk, Qt::AlignRight);
        page.text(width - columns.amount, columns.amount, value, font, kInk, Qt::AlignRight);
        page.advance(rowHeight);
    };
    totalRow(QStringLiteral("Subtotal"), formatMoney(invoice.subtotal), body);
    totalRow(QStringLiteral("Tax"), formatMoney(invoice.tax), body);
    totalRow(QStringLiteral("Total"), formatMoney(invoice.total), bodyBold);
    page.advance(kSectionGap);

    // Payments.
    if (!invoice.payments.empty()) {
        // Room for two rows keeps the heading on the same page as the first payment.
        page.need(rowHeight * 2);
        page.advance(page.text(0, width, QStringLiteral("PAYMENTS"), printFont(kSmallSize, true), kMuted));
        page.advance(kGap / 2);
        for (const Payment& payment : invoice.payments) {
            QString what = DateFormat::format(skeleton::yMMMd, payment.receivedAt) + QStringLiteral(" \u00b7 ") +
                           paymentMethodLabel(payment.paymentMethod);
            // The reference is optional and may also be present but empty; neither case prints a
            // "Ref." part.
            if (payment.transactionId && !payment.transactionId->isEmpty())
                what += QStringLiteral(" \u00b7 Ref. ") + *payment.transactionId;
            page.need(rowHeight);
            page.text(0, width - columns.amount - kGap, what, body, kInk);
            page.text(width - columns.amount, columns.amount, formatMoney(roundToCents(payment.amount)), body, kInk,
                      Qt::AlignRight);
            page.advance(rowHeight);
        }
        totalRow(QStringLiteral("Paid"), formatMoney(invoice.amountPaid()), body);
    }
    // Reserves the rule and the row together, so the heavy line is not left at the foot of a page
    // with the amount due on the next.
    page.need(rowHeight + kGap);
    page.rule(1.5, kInk);
    page.advance(kGap);
    totalRow(QStringLiteral("Amount Due"), formatMoney(invoice.amountDue()), printFont(kHeadingSize - 2, true));

    if (invoice.notes && !invoice.notes->isEmpty()) {
        // The gap comes before need(): if a new page starts, the cursor resets to 0 and the gap
        // disappears instead of pushing the heading down.
        page.advance(kSectionGap);
        page.need(rowHeight * 2);
        page.advance(page.text(0, width, QStringLiteral("NOTES"), printFont(kSmallSize, true), kMuted));
        page.advance(page.wrapped(0, width, *invoice.notes, body, kInk));
    }

    if (!data.business.paymentTerms.isEmpty()) {
        page.advance(kSectionGap);
        page.need(rowHeight * 2);
        page.advance(page.text(0, width, QStringLiteral("PAYMENT TERMS"), printFont(kSmallSize, true), kMuted));
        page.advance(page.wrapped(0, width, data.business.paymentTerms, body, kInk));
    }

    page.advance(kSectionGap);
    page.need(rowHeight);
    page.text(0, width, QStringLiteral("Thank you for your business."), small, kMuted);
    painter.end();
}

// QPrinter is itself a paged device, so page size, margins and resolution come from the printer as
// it was set up.
void printInvoice(QPrinter& printer, const InvoicePrintData& data)
{
    paintInvoice(printer, data);
}

QByteArray invoicePdf(const InvoicePrintData& data)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The writer lives in its own block so that it is destroyed before the buffer closes and
        // the bytes are returned.
        QPdfWriter writer(&buffer);
        // Margins of 54 points are 0.75 inch on each side; Letter, 612 by 792 points, leaves 504
        // by 684 to print on. The layout and resolution have to be set before paintInvoice(),
        // whose PageWriter reads them at once.
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(54, 54, 54, 54),
                                         QPageLayout::Point));
        writer.setResolution(300);
        writer.setTitle(data.invoice.invoiceNumber);
        writer.setCreator(QStringLiteral("Brightwick"));
        paintInvoice(writer, data);
    }
    buffer.close();
    return bytes;
}

void writeInvoicePdf(const QString& path, const InvoicePrintData& data)
{
    // Renders everything before the path is touched, so an exception while painting leaves a file
    // already there as it was.
    const QByteArray bytes = invoicePdf(data);
    // Builds the path from UTF-16 so that non-ASCII names survive on Windows, where a narrow
    // string would be read in the local code page.
    io::writeFileAtomically(std::filesystem::path(path.toStdU16String()),
                            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Replaces each character other than a letter, digit, hyphen or underscore: "INV/2025 #7" becomes
// "INV_2025__7.pdf". Letters of any script are kept, and an empty number gives "invoice.pdf".
QString suggestedPdfName(const Invoice& invoice)
{
    QString name = invoice.invoiceNumber;
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            c = QLatin1Char('_');
    return (name.isEmpty() ? QStringLiteral("invoice") : name) + QStringLiteral(".pdf");
}

} // namespace brightwick
