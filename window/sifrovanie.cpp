#include "sifrovanie.h"

#include "huge_pages.h"
#include "key_box.h"
#include "picture_button.h"
#include "text_box.h"
#include "text_conversion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#if defined(__linux__)
#endif

namespace {
// The window's fixed layout, in logical pixels.
constexpr QSize clientSize(512, 384);

QIcon iconFrom(const QString& name) {
    QIcon icon;
    icon.addFile(":/images/" + name + "32.png", QSize(32, 32));
    icon.addFile(":/images/" + name + "16.png", QSize(16, 16));
    return icon;
}

// The key on the Encrypt button is drawn with its white bow and highlights left out, so that
// the button's face shows through them.
QIcon keyWithoutWhite() {
    QPixmap key(QStringLiteral(":/images/key32.png"));
    if (!key.isNull()) {
        key.setMask(key.createMaskFromColor(Qt::white, Qt::MaskInColor));
    }
    return QIcon(key);
}

// The window's services for one command, with room for what it appends in the boxes' own
// strings: a report of millions of characters is written where the box will keep it.
class RoomForAppends final : public WindowServices {
public:
    explicit RoomForAppends(WindowServices& services) : m_services(services) {}

    void showError(std::u32string_view message) override { m_services.showError(message); }
    void setFocus(Field field) override { m_services.setFocus(field); }
    void setWaitCursor(bool on) override { m_services.setWaitCursor(on); }
    void closeWindow() override { m_services.closeWindow(); }

    char16_t* appendRoom(Field field, std::size_t units) override {
        QString& room = m_rooms[fieldIndex(field)];
        const qsizetype old = room.size();
        if (old == 0) {
            // With the room the box keeps beyond a text, so that it takes this one as it is.
            const auto size = static_cast<qsizetype>(units);
            room.reserve(size + TextDocument::roomFor(size));
            room.resize(size);
            preferHugePages(room.data(), units * sizeof(char16_t));
        } else {
            room.resize(old + static_cast<qsizetype>(units));
        }
        return reinterpret_cast<char16_t*>(room.data()) + old;
    }

    QString& room(Field field) { return m_rooms[fieldIndex(field)]; }

private:
    WindowServices& m_services;
    std::array<QString, allFields.size()> m_rooms;
};

} // namespace

Sifrovanie::Sifrovanie(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_sky(QStringLiteral(":/images/sky.png")),
      m_services(*this, [this](Field field) { return box(field); }) {
    setObjectName(QStringLiteral("Sifrovanie"));
    setWindowTitle(QStringLiteral("Šifrovanie Vigenerovou tabuľkou + vyhľadanie rovnakých znakov"));
    setWindowIcon(iconFrom(QStringLiteral("key")));
    setFixedSize(clientSize);

    // The labels first, so that they lie beneath the boxes and buttons.
    const std::vector<std::pair<QLabel*, Field>> boxLabels = addLabels();
    addBoxes();
    addButtons();
    for (const auto& [label, field] : boxLabels) {
        // A screen reader names each box by the label above it; "Počet znakov :" without its
        // colon.
        label->setBuddy(box(field));
        QString name = label->text();
        if (name.endsWith(QLatin1Char(':'))) {
            name = name.chopped(1).trimmed();
        }
        box(field)->setAccessibleName(name);
    }

    const WindowFields initial;
    for (Field field : allFields) {
        write(replacement(field, initial[field]));
    }

    box(Field::txtOtv)->setFocus();
}

std::vector<std::pair<QLabel*, Field>> Sifrovanie::addLabels() {
    const QColor lightYellow(255, 255, 192);
    struct Label {
        const char* name;
        QString caption;
        QRect geometry;
        QColor colour;              // invalid: the palette's highlighted-text colour
        std::optional<Field> names; // the box the label stands above
    };
    const Label labels[] = {
        {"Label1", QStringLiteral("Otvorený text"), {16, 8, 73, 17}, {}, Field::txtOtv},
        {"Label3", QStringLiteral("Kľúč"), {16, 120, 41, 17}, {}, Field::txtKey},
        {"Label2", QStringLiteral("Zašifrovaný text"), {16, 160, 89, 17}, {}, Field::txtSifr},
        {"Label6",
         QStringLiteral("Rovnaké znaky - pozícia"),
         {16, 272, 137, 17},
         Qt::white,
         Field::txtZnaky},
        {"Label7",
         QStringLiteral("Počet znakov :"),
         {424, 216, 73, 17},
         Qt::black,
         Field::txtPocetZnakov},
        {"Label5",
         QStringLiteral("Polyalfabetická substitučná šifra"),
         {16, 368, 161, 17},
         lightYellow,
         std::nullopt},
        {"Label4", QStringLiteral("B. de Vigenère"), {416, 368, 89, 17}, lightYellow, std::nullopt},
    };
    std::vector<std::pair<QLabel*, Field>> boxLabels;
    for (const Label& spec : labels) {
        auto* label = new QLabel(spec.caption, this);
        label->setObjectName(QString::fromLatin1(spec.name));
        QRect geometry = spec.geometry;
        // The labels are transparent, so a caption wider than its label in this font would only
        // be cut off: such a label grows to its text, as far as the window's right edge.
        const int textWidth = label->sizeHint().width();
        if (textWidth > geometry.width()) {
            geometry.setWidth(std::min(textWidth, clientSize.width() - geometry.left()));
        }
        label->setGeometry(geometry);
        if (spec.colour.isValid()) {
            QPalette palette = label->palette();
            palette.setColor(QPalette::WindowText, spec.colour);
            label->setPalette(palette);
        } else {
            label->setForegroundRole(QPalette::HighlightedText);
        }
        if (spec.names) {
            boxLabels.emplace_back(label, *spec.names);
        }
    }
    return boxLabels;
}

void Sifrovanie::addBoxes() {
    auto* txtOtv = new TextBox(this);
    txtOtv->setGeometry(16, 24, 393, 89);
    txtOtv->setToolTip(QStringLiteral("Vloženie textu cez schránku (CTRL+V). Pri šifrovaní sa "
                                      "ignorujú všetky znaky okrem základnej abecedy."));

    auto* txtKey = new KeyBox(m_services, this);
    txtKey->setGeometry(16, 136, 393, 19);
    txtKey->setFrame(false);

    auto* txtSifr = new TextBox(this);
    txtSifr->setGeometry(16, 176, 393, 89);

    auto* txtZnaky = new TextBox(this);
    txtZnaky->setGeometry(16, 288, 393, 73);

    auto* txtPocetZnakov = new QLineEdit(this);
    txtPocetZnakov->setGeometry(448, 232, 25, 19);
    txtPocetZnakov->setAlignment(Qt::AlignCenter);
    txtPocetZnakov->setMaxLength(2);

    // What the user does in a multi-line box may run out of memory too; the box keeps its text
    // and the window tells the user, once the box's event is over.
    for (TextBox* multiLine : {txtOtv, txtSifr, txtZnaky}) {
        connect(
            multiLine, &TextBox::outOfMemory, this,
            [this] { m_services.showError(messages::outOfMemory); }, Qt::QueuedConnection);
    }

    m_boxes[fieldIndex(Field::txtOtv)] = txtOtv;
    m_boxes[fieldIndex(Field::txtKey)] = txtKey;
    m_boxes[fieldIndex(Field::txtSifr)] = txtSifr;
    m_boxes[fieldIndex(Field::txtPocetZnakov)] = txtPocetZnakov;
    m_boxes[fieldIndex(Field::txtZnaky)] = txtZnaky;
    for (Field field : allFields) {
        const std::string_view name = fieldName(field);
        box(field)->setObjectName(QString::fromLatin1(name.data(), std::ssize(name)));
    }
}

void Sifrovanie::addButtons() {
    QToolButton* const cmdSifrovat =
        addButton("cmdSifrovat", QStringLiteral("Šifrovať"), {424, 24, 73, 49}, keyWithoutWhite(),
                  Command::Encrypt);
    QToolButton* const cmdVymazat =
        addButton("cmdVymazat", QStringLiteral("Vymazať"), {424, 88, 73, 49},
                  iconFrom(QStringLiteral("basket")), Command::Clear);
    QToolButton* const cmdVyhladat =
        addButton("cmdVyhladat", QStringLiteral("Vyhladať "), {424, 152, 73, 49},
                  iconFrom(QStringLiteral("binoculars")), Command::Search);
    QToolButton* const cmdZrusit =
        addButton("cmdZrusit", QStringLiteral("Zrušiť"), {424, 264, 73, 49},
                  iconFrom(QStringLiteral("stop")), Command::Close);
    QToolButton* const cmdPriklad =
        addButton("cmdPriklad", QStringLiteral("Príklad"), {368, 8, 41, 17}, {}, Command::Example);

    QWidget* const tabOrder[] = {
        box(Field::txtOtv),         box(Field::txtKey), cmdSifrovat, cmdZrusit,
        box(Field::txtSifr),        cmdVymazat,         cmdVyhladat, box(Field::txtZnaky),
        box(Field::txtPocetZnakov), cmdPriklad};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }
}

QToolButton* Sifrovanie::addButton(const char* name, const QString& caption, const QRect& geometry,
                                   const QIcon& icon, Command command) {
    auto* button = new PictureButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(icon);
    // A caption wider than the button in this font would run over its frame: such a button
    // grows to the left, so that it still ends where the box beneath Príklad and the column of
    // picture buttons end.
    button->setGeometry(geometry);
    const int needed = button->sizeHint().width();
    if (needed > geometry.width()) {
        button->setGeometry(geometry.adjusted(geometry.width() - needed, 0, 0, 0));
    }
    connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
    return button;
}

QWidget* Sifrovanie::box(Field field) const {
    return m_boxes[fieldIndex(field)];
}

void Sifrovanie::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_sky); // at its own size; what lies beyond the window stays hidden
}

QString Sifrovanie::boxText(Field field) const {
    if (const auto* multiLine = qobject_cast<const TextBox*>(box(field))) {
        return multiLine->text();
    }
    return static_cast<const QLineEdit*>(box(field))->text();
}

std::u32string Sifrovanie::fieldText(Field field) const {
    if (isMultiLine(field)) {
        return fromBoxText(boxText(field));
    }
    return fromLineText(boxText(field));
}

bool Sifrovanie::isMultiLine(Field field) const {
    return qobject_cast<const TextBox*>(box(field)) != nullptr;
}

Sifrovanie::BoxWrite Sifrovanie::replacement(Field field, std::u32string_view text) const {
    return {field, false, isMultiLine(field) ? toBoxText(text) : toLineText(text)};
}

void Sifrovanie::write(BoxWrite change) {
    if (auto* multiLine = qobject_cast<TextBox*>(box(change.field))) {
        if (change.append) {
            multiLine->appendText(std::move(change.text));
        } else {
            multiLine->replaceText(std::move(change.text));
        }
    } else {
        auto* line = static_cast<QLineEdit*>(box(change.field));
        line->setText(change.append ? line->text() + change.text : change.text);
    }
}

void Sifrovanie::run(Command command) {
    const WidgetServices::WaitCursorUntilWritten cursor(m_services);
    const FieldsUsed used = fieldsUsed(command);
    // The texts of the boxes written so far, for putting them back should a later step run out
    // of memory. Qt's strings are shared, so keeping them copies nothing.
    std::vector<std::pair<Field, QString>> written;
    try {
        // Every text is converted before the first box changes; the fields are gone by then.
        std::vector<BoxWrite> changes;
        {
            // Only what the command reads is read: Clear and Example do not convert the millions
            // of characters that the boxes may hold, and a box that the command only appends to
            // is handed over empty, neither read nor compared afterwards.
            WindowFields fields;
            for (Field field : allFields) {
                const std::size_t i = fieldIndex(field);
                if (used.reads[i] && !used.appends[i]) {
                    fields[field] = fieldText(field);
                }
            }
            RoomForAppends services(m_services);
            if (!runCommand(command, fields, services)) {
                return; // it has told the user; the fields it writes may hold nothing read
            }
            changes.reserve(allFields.size());
            for (Field field : allFields) {
                const std::size_t i = fieldIndex(field);
                if (used.appends[i]) {
                    QString& room = services.room(field);
                    if (!fields[field].empty()) {
                        QString text = replacement(field, fields[field]).text;
                        room = room.isEmpty() ? std::move(text) : text + room;
                    }
                    if (!room.isEmpty()) {
                        changes.push_back({field, true, std::move(room)});
                    }
                } else if (used.writes[i]) {
                    changes.push_back(replacement(field, fields[field]));
                }
            }
        }
        written.reserve(changes.size());
        for (BoxWrite& change : changes) {
            written.emplace_back(change.field, boxText(change.field));
            write(std::move(change)); // the box keeps the text without a copy
        }
    } catch (const std::bad_alloc&) {
        // Reading the boxes, converting the results or writing them ran out of memory on a
        // huge text: the boxes get their texts back, and the user is told.
        try {
            for (const auto& [field, text] : written) {
                write({field, false, text});
            }
            m_services.showError(messages::outOfMemory);
        } catch (const std::bad_alloc&) {
            // Not even that much memory is left; the program goes on as it can.
        }
    }
}
