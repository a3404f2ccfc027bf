#include "sifrovanie.h"

#include "key_box.h"
#include "picture_button.h"
#include "text_box.h"
#include "text_conversion.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {
// Geometry in logical pixels, the twips of the original form divided by 15.
constexpr QSize clientSize(512, 384);

constexpr Field allFields[] = {Field::txtOtv, Field::txtKey, Field::txtSifr, Field::txtPocetZnakov,
                               Field::txtZnaky};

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

} // namespace

Sifrovanie::Sifrovanie(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_sky(QStringLiteral(":/images/sky.png")), m_services(*this) {
    setObjectName(QStringLiteral("Sifrovanie"));
    setWindowTitle(QStringLiteral("Šifrovanie Vigenerovou tabuľkou + vyhľadanie rovnakých znakov"));
    setWindowIcon(iconFrom(QStringLiteral("key")));
    setFixedSize(clientSize);

    addLabels(); // first, so that they lie beneath the boxes and buttons
    addBoxes();
    addButtons();

    const WindowFields initial;
    for (Field field : allFields) {
        writeField(field, {}, initial[field]);
    }

    const auto button = [this](const char* name) {
        return findChild<QToolButton*>(QString::fromLatin1(name));
    };
    QWidget* const tabOrder[] = {m_txtOtv,
                                 m_txtKey,
                                 button("cmdSifrovat"),
                                 button("cmdZrusit"),
                                 m_txtSifr,
                                 button("cmdVymazat"),
                                 button("cmdVyhladat"),
                                 m_txtZnaky,
                                 m_txtPocetZnakov,
                                 button("cmdPriklad")};
    for (std::size_t i = 1; i < std::size(tabOrder); ++i) {
        QWidget::setTabOrder(tabOrder[i - 1], tabOrder[i]);
    }

    m_txtOtv->setFocus();
}

void Sifrovanie::addLabels() {
    const QColor lightYellow(255, 255, 192);
    struct Label {
        const char* name;
        QString caption;
        QRect geometry;
        QColor colour; // invalid: the palette's highlighted-text colour
    };
    const Label labels[] = {
        {"Label1", QStringLiteral("Otvorený text"), {16, 8, 73, 17}, {}},
        {"Label3", QStringLiteral("Kľúč"), {16, 120, 41, 17}, {}},
        {"Label2", QStringLiteral("Zašifrovaný text"), {16, 160, 89, 17}, {}},
        {"Label6", QStringLiteral("Rovnaké znaky - pozícia"), {16, 272, 137, 17}, Qt::white},
        {"Label7", QStringLiteral("Počet znakov :"), {424, 216, 73, 17}, Qt::black},
        {"Label5",
         QStringLiteral("Polyalfabetická substitučná šifra"),
         {16, 368, 161, 17},
         lightYellow},
        {"Label4", QStringLiteral("B. de Vigenère"), {416, 368, 89, 17}, lightYellow},
    };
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
    }
}

void Sifrovanie::addBoxes() {
    m_txtOtv = new TextBox(this);
    m_txtOtv->setObjectName(QStringLiteral("txtOtv"));
    m_txtOtv->setGeometry(16, 24, 393, 89);
    m_txtOtv->setToolTip(QStringLiteral("Vloženie textu cez schránku (CTRL+V). Pri šifrovaní sa "
                                        "ignorujú všetky znaky okrem základnej abecedy."));
    m_txtOtv->setAccessibleName(QStringLiteral("Otvorený text"));

    m_txtKey = new KeyBox(m_services, this);
    m_txtKey->setObjectName(QStringLiteral("txtKey"));
    m_txtKey->setGeometry(16, 136, 393, 19);
    m_txtKey->setFrame(false);
    m_txtKey->setAccessibleName(QStringLiteral("Kľúč"));

    m_txtSifr = new TextBox(this);
    m_txtSifr->setObjectName(QStringLiteral("txtSifr"));
    m_txtSifr->setGeometry(16, 176, 393, 89);
    m_txtSifr->setAccessibleName(QStringLiteral("Zašifrovaný text"));

    m_txtZnaky = new TextBox(this);
    m_txtZnaky->setObjectName(QStringLiteral("txtZnaky"));
    m_txtZnaky->setGeometry(16, 288, 393, 73);
    m_txtZnaky->setAccessibleName(QStringLiteral("Rovnaké znaky - pozícia"));

    m_txtPocetZnakov = new QLineEdit(this);
    m_txtPocetZnakov->setObjectName(QStringLiteral("txtPocetZnakov"));
    m_txtPocetZnakov->setGeometry(448, 232, 25, 19);
    m_txtPocetZnakov->setAlignment(Qt::AlignCenter);
    m_txtPocetZnakov->setMaxLength(2);
    m_txtPocetZnakov->setAccessibleName(QStringLiteral("Počet znakov"));
}

void Sifrovanie::addButtons() {
    addButton("cmdSifrovat", QStringLiteral("Šifrovať"), {424, 24, 73, 49}, keyWithoutWhite(),
              Command::Encrypt);
    addButton("cmdVymazat", QStringLiteral("Vymazať"), {424, 88, 73, 49},
              iconFrom(QStringLiteral("basket")), Command::Clear);
    addButton("cmdVyhladat", QStringLiteral("Vyhladať "), {424, 152, 73, 49},
              iconFrom(QStringLiteral("binoculars")), Command::Search);
    addButton("cmdZrusit", QStringLiteral("Zrušiť"), {424, 264, 73, 49},
              iconFrom(QStringLiteral("stop")), Command::Close);
    addButton("cmdPriklad", QStringLiteral("Príklad"), {368, 8, 41, 17}, {}, Command::Example);
}

QToolButton* Sifrovanie::addButton(const char* name, const QString& caption, const QRect& geometry,
                                   const QIcon& icon, Command command) {
    auto* button = new PictureButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setGeometry(geometry);
    button->setIcon(icon);
    connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
    return button;
}

QWidget* Sifrovanie::box(Field field) const {
    switch (field) {
    case Field::txtOtv:
        return m_txtOtv;
    case Field::txtKey:
        return m_txtKey;
    case Field::txtSifr:
        return m_txtSifr;
    case Field::txtPocetZnakov:
        return m_txtPocetZnakov;
    case Field::txtZnaky:
        break;
    }
    return m_txtZnaky;
}

void Sifrovanie::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_sky); // at its own size; what lies beyond the window stays hidden
}

std::u32string Sifrovanie::fieldText(Field field) const {
    if (const auto* multiLine = qobject_cast<const TextBox*>(box(field))) {
        return fromBoxText(multiLine->text());
    }
    return fromLineText(static_cast<const QLineEdit*>(box(field))->text());
}

WindowFields Sifrovanie::fields() const {
    WindowFields fields;
    for (Field field : allFields) {
        fields[field] = fieldText(field);
    }
    return fields;
}

void Sifrovanie::writeField(Field field, const std::u32string& before,
                            const std::u32string& after) {
    if (after == before) {
        return;
    }
    auto* multiLine = qobject_cast<TextBox*>(box(field));
    if (multiLine == nullptr) {
        static_cast<QLineEdit*>(box(field))->setText(toLineText(after));
    } else if (after.starts_with(before)) {
        // Encrypt and Search append: only the new tail is inserted, the rest is left as it is.
        multiLine->appendText(toBoxText(std::u32string_view(after).substr(before.size())));
    } else {
        multiLine->replaceText(toBoxText(after));
    }
}

void Sifrovanie::run(Command command) {
    const WindowFields before = fields();
    WindowFields after = before;
    runCommand(command, after, m_services);
    for (Field field : allFields) {
        writeField(field, before[field], after[field]);
    }
}
