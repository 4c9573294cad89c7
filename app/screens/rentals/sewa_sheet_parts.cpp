/*
 * Builds the widgets that the rental sheets are put together from, and supplies the journal and
 * the user id they work with. The builders create their widgets under a parent, so Qt's object
 * tree frees them and callers hold plain pointers. Contract photos pass through a chain: fotoRow
 * reads the paths and drops missing files, photoChip shows a thumbnail of each photo, and a click
 * on it runs openPhoto, which shows the picture in a PhotoView. The journal factory is the one
 * piece of state kept between calls: setJournalFactoryForTesting replaces it and makeJournal reads
 * it.
 */
#include "sewa_sheet_parts.h"

#include "database/database_source.h"
#include "rentals/sewa_journal.h"
#include "repositories/base/base_akuntansi_repository.h"
#include "sales_history/sale_texts.h"
#include "services/app_registry.h"
#include "services/auth_service.h"
#include "widgets/button_text.h"
#include "widgets/currency_input_formatter.h"
#include "widgets/flow_layout.h"
#include "widgets/icons.h"
#include "widgets/snack_bar.h"

#include <QDialog>
#include <QFileInfo>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace sewa_sheet {

namespace {

JournalFactory &journalFactory()
{
    // Built on the first call and handed out by reference, so the setter and makeJournal work on
    // the same object. It starts empty, which makeJournal takes as "use the real accounting".
    static JournalFactory factory;
    return factory;
}

// Pan by dragging, zoom with the wheel.
class PhotoView : public QGraphicsView {
public:
    explicit PhotoView(const QPixmap &pixmap, QWidget *parent)
        : QGraphicsView(parent)
    {
        setObjectName(QStringLiteral("sewaFotoViewer"));
        // The scene gets the view as its parent because setScene does not take ownership; without
        // it the scene and its pixmap would outlive the dialog.
        setScene(new QGraphicsScene(this));
        scene()->addPixmap(pixmap);
        setDragMode(QGraphicsView::ScrollHandDrag);
        setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
        setFrameShape(QFrame::NoFrame);
    }
    // Replaces the current zoom rather than adding to it, so the whole photo is visible again
    // whatever the wheel did before.
    void fit() { fitInView(scene()->sceneRect(), Qt::KeepAspectRatio); }

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        // The two factors are reciprocal (1.25 × 0.8 = 1), so one notch in and one notch out lead
        // back to the same size. The base class is not called, which keeps the wheel from
        // scrolling as well.
        const double factor = event->angleDelta().y() > 0 ? 1.25 : 0.8;
        scale(factor, factor);
    }
    void showEvent(QShowEvent *event) override
    {
        QGraphicsView::showEvent(event);
        // Fitting has to wait until here: before the view is shown the layout has not given the
        // viewport its real size, and the scale would be worked out from a wrong one.
        fit();
    }
};

// Makes a square, centre-cropped preview with rounded corners. A file that cannot be read gives a
// transparent square of the same size, so the chip keeps its layout.
QPixmap thumbnail(const QString &path, int size)
{
    QImageReader reader(path);
    // Applies the orientation stored in the image file; without it a photo taken with a turned
    // phone would lie on its side.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    QPixmap out(size, size);
    out.fill(Qt::transparent);
    if (image.isNull())
        return out;
    // Expanding makes the shorter side match and lets the longer one overhang, which the copy then
    // trims equally on both ends. With size 24 a 4000×3000 photo becomes 32×24, and the copy
    // starts at x = (32 - 24) / 2 = 4, y = 0.
    const QImage scaled = image.scaled(size, size, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QImage filled = scaled.copy((scaled.width() - size) / 2, (scaled.height() - size) / 2, size, size);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, size, size), 4, 4);
    p.setClipPath(clip);
    p.drawImage(0, 0, filled);
    return out;
}

// Shows one photo in a dialog that deletes itself when closed. open() returns at once, so nothing
// here waits for the user. `from` may be null: the dialog then has no parent and takes its size
// from the screen.
void openPhoto(QWidget *from, const QString &path, const QString &icon, const QString &label)
{
    auto *dialog = new QDialog(from ? from->window() : nullptr);
    dialog->setObjectName(QStringLiteral("sewaFotoDialog"));
    dialog->setWindowTitle(label);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setModal(true);
    auto *column = new QVBoxLayout(dialog);
    column->setContentsMargins(16, 12, 16, 16);
    auto *head = new QHBoxLayout;
    auto *glyph = new QLabel(dialog);
    glyph->setPixmap(Icons::pixmap(icon, kIndigo, 20));
    head->addWidget(glyph);
    auto *title = new QLabel(label, dialog);
    title->setObjectName(QStringLiteral("sewaFotoDialogTitle"));
    title->setStyleSheet(QStringLiteral("font-weight:bold;"));
    head->addWidget(title, 1);
    auto *close = new QToolButton(dialog);
    close->setObjectName(QStringLiteral("sewaFotoDialogTutup"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    head->addWidget(close);
    column->addLayout(head);
    auto *rule = new QFrame(dialog);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:#e0e0e0;"));
    column->addWidget(rule);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    auto *view = new PhotoView(QPixmap::fromImage(reader.read()), dialog);
    // Falls back step by step: the screen of the widget, then the primary screen, then a fixed
    // 1280×720 when there is no screen at all.
    const QScreen *screen = from && from->screen() ? from->screen() : QGuiApplication::primaryScreen();
    const QSize area = screen ? screen->availableSize() : QSize(1280, 720);
    const int windowHeight = from ? from->window()->height() : area.height();
    view->setMaximumHeight(int(windowHeight * 0.65));
    // The minimum is capped by the same 65 % as the maximum, so it can never exceed it. A window
    // 800 high allows 320 to 520; one 400 high gives 260 for both.
    view->setMinimumSize(320, std::min(320, int(windowHeight * 0.65)));
    column->addWidget(view, 1);
    QObject::connect(close, &QToolButton::clicked, dialog, &QDialog::reject);
    // The width stays 32 below that of the window but at least 360. The extra 64 in height leaves
    // room for the title row, the rule and the margins around the photo.
    dialog->resize(std::max(360, (from ? from->window()->width() : area.width()) - 32), int(windowHeight * 0.65) + 64);
    dialog->open();
}

QPushButton *photoChip(
    const QString &objectName, const QString &path, const QString &icon, const QString &label, QWidget *parent)
{
    auto *chip = new QPushButton(parent);
    chip->setObjectName(objectName);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setToolTip(label);
    chip->setStyleSheet(QStringLiteral("QPushButton{background:white;border:1px solid %1;border-radius:8px;"
                                       "padding:3px 8px;}QPushButton:hover{background:#e8eaf6;}")
                            .arg(kIndigo.lighter(150).name()));
    auto *row = new QHBoxLayout(chip);
    row->setContentsMargins(4, 3, 6, 3);
    row->setSpacing(6);
    auto *thumb = new QLabel(chip);
    thumb->setObjectName(objectName + QStringLiteral("Thumb"));
    thumb->setPixmap(thumbnail(path, 24));
    thumb->setFixedSize(24, 24);
    row->addWidget(thumb);
    auto *glyph = new QLabel(chip);
    glyph->setPixmap(Icons::pixmap(icon, kIndigo, 14));
    row->addWidget(glyph);
    auto *text = new QLabel(label, chip);
    text->setStyleSheet(
        QStringLiteral("color:%1;font-size:11px;font-weight:bold;background:transparent;").arg(kIndigo.name()));
    row->addWidget(text);
    auto *zoom = new QLabel(chip);
    zoom->setPixmap(Icons::pixmap(QStringLiteral("zoom_in"), kIndigo, 16));
    row->addWidget(zoom);
    // The labels cover the button's surface. Letting the mouse through them leaves clicks and
    // hover to the chip itself.
    for (QLabel *l : { thumb, glyph, text, zoom })
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
    chip->setMinimumHeight(34);
    // A push button works out its size from its own text and icon, not from a layout placed inside
    // it. This chip has neither, so without the explicit minimum its labels would be squeezed.
    chip->setMinimumWidth(row->sizeHint().width() + 4);
    QObject::connect(
        chip, &QPushButton::clicked, chip, [chip, path, icon, label] { openPhoto(chip, path, icon, label); });
    return chip;
}

} // namespace

// Each call returns a new journal that the caller owns. Without a factory it needs a current
// AppRegistry. Repository and database source go together: the stored engine "mysql" selects the
// server source, any other value the local one.
std::unique_ptr<SewaJournal> makeJournal()
{
    if (journalFactory())
        return journalFactory()();
    AppRegistry *registry = AppRegistry::current();
    const bool server = AppRegistry::storedEngine() == QLatin1String("mysql");
    return std::make_unique<AccountingSewaJournal>(
        registry->get<BaseAkuntansiRepository>(), server ? mysqlDatabaseSource() : localDatabaseSource());
}

void setJournalFactoryForTesting(JournalFactory factory)
{
    // Counts for the whole process from the next makeJournal call on; journals already handed out
    // stay as they are. A test has to put an empty factory back when it ends.
    journalFactory() = std::move(factory);
}

qint64 currentUserId()
{
    const auto &user = AuthService::currentUser();
    return user ? user->id : 1;
}

QLineEdit *amountField(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(objectName);
    edit->setInputMethodHints(Qt::ImhDigitsOnly);
    CurrencyInputFormatter::attach(edit, CurrencyInputFormatter::Input::DigitsOnly);
    edit->setText(text);
    // "Rp " is a label lying on top of the edit, not part of its content, so text() returns the
    // amount alone.
    auto *prefix = new QLabel(QStringLiteral("Rp "), edit);
    prefix->setObjectName(objectName + QStringLiteral("Prefix"));
    prefix->setStyleSheet(QStringLiteral("color:#616161;background:transparent;"));
    prefix->move(8, 0);
    // Pushes the typed text clear of the prefix. The width is taken from the label, so the gap
    // follows the font.
    edit->setTextMargins(prefix->sizeHint().width() + 6, 0, 0, 0);
    edit->setMinimumHeight(34);
    // Same height as the edit's minimum: a label centres its text vertically, which lines "Rp" up
    // with the digits. The two 34s must change together.
    prefix->setFixedHeight(34);
    return edit;
}

QWidget *labelled(const QString &caption, QWidget *field, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new QLabel(caption, box);
    // Derived from the field's own name, so the field must be named before it is passed in. The
    // field is also moved under the new box, which owns it from here on.
    label->setObjectName(field->objectName() + QStringLiteral("Label"));
    label->setStyleSheet(QStringLiteral("color:#616161;font-size:11px;"));
    label->setWordWrap(true);
    column->addWidget(label);
    field->setParent(box);
    column->addWidget(field);
    return box;
}

QWidget *extraChips(const QString &objectPrefix, QWidget *parent, const std::function<void(const QString &)> &onTap)
{
    auto *box = new QWidget(parent);
    box->setObjectName(objectPrefix + QStringLiteral("Chips"));
    auto *flow = new FlowLayout(box, 8, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const char *word : { "Listrik", "Air", "Kebersihan", "Laundry" }) {
        // One word feeds three texts: "Listrik" gives the caption "+ Listrik", an object name
        // ending in "ChipListrik" and the value "Biaya Listrik" passed to onTap. Renaming a word
        // changes all of them.
        const QString w = QString::fromLatin1(word);
        auto *chip = new QPushButton(QStringLiteral("+ ") + w, box);
        chip->setObjectName(objectPrefix + QStringLiteral("Chip") + w);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setStyleSheet(QStringLiteral("QPushButton{background:#f5f5f5;border:1px solid #e0e0e0;border-radius:14px;"
                                           "padding:4px 12px;font-size:12px;}QPushButton:hover{background:#eeeeee;}"));
        // Captures copies of the callback and the word, because both are gone from the stack when
        // the chip is tapped.
        QObject::connect(chip, &QPushButton::clicked, box, [onTap, w] { onTap(QStringLiteral("Biaya ") + w); });
        flow->addWidget(chip);
    }
    return box;
}

// Hands the two labels back through the pointers, which must not be null; the row owns them. Their
// texts are left empty for the caller to fill. The label takes the spare width and wraps, while
// the amount keeps its natural width.
QWidget *summaryRow(const QString &objectName, QLabel **label, QLabel **amount, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(objectName);
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    *label = new QLabel(row);
    (*label)->setObjectName(objectName + QStringLiteral("Label"));
    (*label)->setWordWrap(true);
    *amount = new QLabel(row);
    (*amount)->setObjectName(objectName + QStringLiteral("Nilai"));
    (*amount)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(*label, 1);
    h->addWidget(*amount);
    return row;
}

void addHeader(QBoxLayout *column, const QString &icon, const QColor &color, const QString &title,
    const QString &subtitle, const QString &objectPrefix, QWidget *parent)
{
    auto *handle = new QFrame(parent);
    handle->setObjectName(objectPrefix + QStringLiteral("Handle"));
    handle->setFixedSize(40, 4);
    handle->setStyleSheet(QStringLiteral("background:#e0e0e0;border-radius:2px;"));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *glyph = new QLabel(parent);
    glyph->setPixmap(Icons::pixmap(icon, color, 28));
    glyph->setFixedSize(44, 44);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;").arg(color.lighter(185).name()));
    row->addWidget(glyph);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *t = new QLabel(title, parent);
    t->setObjectName(objectPrefix + QStringLiteral("Judul"));
    t->setStyleSheet(QStringLiteral("font-size:17px;font-weight:bold;"));
    texts->addWidget(t);
    auto *s = new QLabel(parent);
    s->setObjectName(objectPrefix + QStringLiteral("Subjudul"));
    s->setStyleSheet(QStringLiteral("color:#757575;"));
    s->setToolTip(subtitle);
    // Cut to 420 pixels with an ellipsis, so a long subtitle cannot widen the sheet; the tooltip
    // set above keeps the full text.
    s->setText(s->fontMetrics().elidedText(subtitle, Qt::ElideRight, 420));
    texts->addWidget(s);
    row->addLayout(texts, 1);
    column->addLayout(row);
}

QPushButton *confirmButton(const QString &objectName, const QString &text, const QColor &color, QWidget *parent)
{
    auto *button = new QPushButton(buttonText(text), parent);
    button->setObjectName(objectName);
    button->setMinimumHeight(48);
    button->setCursor(Qt::PointingHandCursor);
    button->setIcon(Icons::icon(QStringLiteral("check_circle"), Qt::white, 20));
    button->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:10px;"
                                         "font-weight:bold;padding:8px 16px;outline:none;}"
                                         "QPushButton:disabled{background:%2;color:#eeeeee;}")
                              .arg(color.name(), color.lighter(140).name()));
    return button;
}

// Disabling the button keeps a second press from starting another save while one is running. The
// text is overwritten on both transitions, so the caller passes the normal caption again when it
// ends the busy state.
void setBusy(QPushButton *button, bool busy, const QString &text)
{
    button->setEnabled(!busy);
    button->setIcon(busy ? Icons::icon(QStringLiteral("hourglass_top"), Qt::white, 20)
                         : Icons::icon(QStringLiteral("check_circle"), Qt::white, 20));
    button->setText(buttonText(text));
}

void shortToast(QWidget *context, const QString &text)
{
    SnackBar::Options o;
    o.durationMs = 3000;
    SnackBar::show(context, text, o);
}

QWidget *fotoRow(const Row &contract, QWidget *parent)
{
    const SaleTexts::FotoPaths paths = SaleTexts::parseFotoPaths(contract.value(QStringLiteral("foto_jaminan_path")));
    // A stored path alone is not enough: the file must also exist on this computer, or the chip
    // would open an empty viewer.
    const auto usable = [](const QString &p) { return !p.isEmpty() && QFileInfo::exists(p); };
    const bool identitas = usable(paths.identitas);
    const bool penyewa = usable(paths.penyewa);
    // Null rather than an empty box, so the caller has to check the result before adding it to a
    // layout.
    if (!identitas && !penyewa)
        return nullptr;
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("sewaFotoRow"));
    auto *flow = new FlowLayout(box, 8, 6);
    flow->setContentsMargins(0, 0, 0, 0);
    box->setContentsMargins(0, 8, 0, 0);
    if (identitas)
        flow->addWidget(photoChip(QStringLiteral("sewaFotoIdentitas"), paths.identitas, QStringLiteral("badge"),
            QStringLiteral("Lihat Foto KTP/Jaminan"), box));
    if (penyewa)
        flow->addWidget(photoChip(QStringLiteral("sewaFotoPenyewa"), paths.penyewa, QStringLiteral("person_pin"),
            QStringLiteral("Lihat Foto Penyewa"), box));
    return box;
}

} // namespace sewa_sheet
