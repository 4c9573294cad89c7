/*
 * Builds a modal bottom sheet that offers two export choices as large cards and reports the one
 * picked. The constructors lead into one that lays out a header and then, by kind, adds either the
 * PDF and print cards or the Excel and CSV cards through buildOptionCard. Each card carries its
 * own format key, and a click on it first accepts the sheet and then emits formatChosen with that
 * key. The close button rejects instead, so that way out emits no format. The sheet does no
 * exporting itself: whoever connects to the signal does the work.
 */
#include "export_sheet.h"

#include "widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A card that reports a click anywhere on it; Enter and Space work too.
class OptionCard : public QPushButton {
public:
    // With no Q_OBJECT the card's meta-object is QPushButton's, so the QPushButton selector in the
    // style sheet below is the one that matches it. A push button inside a QDialog is
    // auto-default, which lets Enter trigger the focused card as Space does.
    explicit OptionCard(QWidget *parent)
        : QPushButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setStyleSheet(QStringLiteral("OptionCard, QPushButton { background: white; border: 1px solid #E0E0E0;"
                                     " border-radius: 12px; text-align: left; }"
                                     "QPushButton:hover { border-color: #9E9E9E; background: #FAFAFA; }"));
    }
};

// Shared by the header and the cards. The icon is drawn at 26 within the 48 by 48 square, which
// leaves 11 free on each side. QColor::name() gives "#rrggbb" without alpha, so a translucent
// background colour would come out opaque.
QLabel *iconTile(const QString &icon, const QColor &background, const QColor &color, QWidget *parent)
{
    auto *tile = new QLabel(parent);
    tile->setFixedSize(48, 48);
    tile->setAlignment(Qt::AlignCenter);
    tile->setPixmap(Icons::pixmap(icon, color, 26));
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; border: none;").arg(background.name()));
    return tile;
}

} // namespace

// Callers that name no kind get the Excel and CSV cards.
ExportSheet::ExportSheet(const QString &title, QWidget *parent)
    : ExportSheet(title, Kind::Spreadsheet, parent)
{
}

ExportSheet::ExportSheet(const QString &title, Kind kind, QWidget *parent)
    : BottomSheet(parent)
{
    setObjectName(QStringLiteral("exportSheet"));
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(520);
    // A drawn grip mark only: nothing here connects it to dragging or closing.
    auto *handle = new QFrame(this);
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background: #BDBDBD; border-radius: 2px;"));

    auto *headerIcon = iconTile(QStringLiteral("download"), QColor(0xE3, 0xF2, 0xFD), QColor(0x19, 0x76, 0xD2), this);
    auto *titleLabel = new QLabel(title, this);
    titleLabel->setObjectName(QStringLiteral("exportSheetTitle"));
    // The title comes from the caller, so it is shown literally; with automatic format detection,
    // markup-like text in it could be rendered as rich text.
    titleLabel->setTextFormat(Qt::PlainText);
    QFont tf = titleLabel->font();
    tf.setBold(true);
    tf.setPointSizeF(14);
    titleLabel->setFont(tf);
    auto *subtitle = new QLabel(kind == Kind::Document ? QStringLiteral("Simpan dokumen PDF atau cetak ke printer")
                                                       : QStringLiteral("Pilih format file untuk disimpan"),
        this);
    subtitle->setObjectName(QStringLiteral("exportSheetSubtitle"));
    subtitle->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *close = new QToolButton(this);
    close->setObjectName(QStringLiteral("exportSheetCloseButton"));
    close->setIcon(Icons::icon(QStringLiteral("close"), QColor(0x61, 0x61, 0x61)));
    close->setAutoRaise(true);
    close->setToolTip(QStringLiteral("Tutup"));
    // Rejecting closes the sheet without passing through a card's handler, so formatChosen stays
    // silent.
    connect(close, &QToolButton::clicked, this, &QDialog::reject);

    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(titleLabel);
    titles->addWidget(subtitle);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(headerIcon);
    // The stretch of 1 gives the titles the spare width, which keeps the close button at the right
    // edge.
    header->addLayout(titles, 1);
    header->addWidget(close, 0, Qt::AlignTop);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 12, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(handle, 0, Qt::AlignHCenter);
    layout->addLayout(header);
    if (kind == Kind::Document) {
        layout->addWidget(buildOptionCard(QStringLiteral("exportPdfCard"), QStringLiteral("picture_as_pdf"),
            QColor(0xFF, 0xEB, 0xEE), QColor(0xC6, 0x28, 0x28), QStringLiteral("pdf"),
            QStringLiteral("Teks tetap tajam, dapat dicari dan disalin"), QStringLiteral("Simpan File PDF (.pdf)"),
            QStringLiteral("Disarankan"), QColor(0xB7, 0x1C, 0x1C)));
        layout->addWidget(buildOptionCard(QStringLiteral("exportPrintCard"), QStringLiteral("print"),
            QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0), QStringLiteral("print"),
            QStringLiteral("Pratinjau lalu cetak di printer"), QStringLiteral("Cetak Dokumen")));
        // Leaves before the spreadsheet cards below, so a document sheet shows exactly its own
        // two.
        return;
    }
    layout->addWidget(
        buildOptionCard(QStringLiteral("exportExcelCard"), QStringLiteral("table_chart"), QColor(0xE8, 0xF5, 0xE9),
            QColor(0x2E, 0x7D, 0x32), QStringLiteral("excel"), QStringLiteral("Format tabel & formula resmi"),
            QStringLiteral("Microsoft Excel (.xlsx)"), QStringLiteral("Disarankan"), QColor(0x1B, 0x5E, 0x20)));
    layout->addWidget(buildOptionCard(QStringLiteral("exportCsvCard"), QStringLiteral("list_alt"),
        QColor(0xE3, 0xF2, 0xFD), QColor(0x15, 0x65, 0xC0), QStringLiteral("csv"),
        QStringLiteral("Ukuran file ringan untuk semua spreadsheet"), QStringLiteral("Format CSV (.csv)")));
}

// Makes one clickable card: icon tile, bold title with an optional badge, subtitle and arrow. The
// labels are children laid out over the button, so each lets the mouse through; otherwise a press
// on the text would land on the label instead of the card. The format string is not shown, only
// handed on when the card is clicked.
QWidget *ExportSheet::buildOptionCard(const QString &objectName, const QString &icon, const QColor &iconBackground,
    const QColor &iconColor, const QString &format, const QString &subtitle, const QString &title,
    const QString &badgeText, const QColor &badgeColor)
{
    auto *card = new OptionCard(this);
    card->setObjectName(objectName);
    // A push button works out its size hint from its own text and icon, not from a layout inside
    // it, so the height is set by hand. The 48 high tile plus margins of 12 above and below needs
    // 72, which fits in 76.
    card->setMinimumHeight(76);

    auto *titleLabel = new QLabel(title, card);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    titleLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *sub = new QLabel(subtitle, card);
    sub->setTextFormat(Qt::PlainText);
    sub->setWordWrap(true);
    sub->setStyleSheet(QStringLiteral("color: #757575; border: none; background: transparent;"));
    sub->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLabel->setStyleSheet(QStringLiteral("border: none; background: transparent;"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    titleRow->addWidget(titleLabel);
    // The badge arguments default to empty, as for the print and CSV cards, and then no label is
    // made. With a badge, the label's object name derives from the card's: "exportPdfCard" gives
    // "exportPdfCardBadge".
    if (!badgeText.isEmpty()) {
        auto *badge = new QLabel(badgeText, card);
        badge->setObjectName(objectName + QStringLiteral("Badge"));
        badge->setAttribute(Qt::WA_TransparentForMouseEvents);
        badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 8px; padding: 1px 8px;"
                                            " font-size: 8pt; font-weight: bold;")
                                 .arg(badgeColor.name()));
        titleRow->addWidget(badge);
    }
    // Takes up the rest of the row so that the badge stays next to the title.
    titleRow->addStretch(1);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addLayout(titleRow);
    texts->addWidget(sub);

    auto *tile = iconTile(icon, iconBackground, iconColor, card);
    tile->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *arrow = new QLabel(card);
    arrow->setPixmap(Icons::pixmap(QStringLiteral("chevron_right"), QColor(0x9E, 0x9E, 0x9E)));
    arrow->setAttribute(Qt::WA_TransparentForMouseEvents);
    arrow->setStyleSheet(QStringLiteral("border: none; background: transparent;"));

    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 14, 12);
    row->setSpacing(14);
    row->addWidget(tile);
    row->addLayout(texts, 1);
    row->addWidget(arrow);

    // The format is captured by value because the parameter refers to a temporary that is gone
    // once the sheet is built. Using the sheet as the connection's context drops the handler when
    // the sheet is destroyed.
    connect(card, &QPushButton::clicked, this, [this, format] {
        // The sheet closes first; the export then runs over the screen.
        accept();
        emit formatChosen(format);
    });
    return card;
}
