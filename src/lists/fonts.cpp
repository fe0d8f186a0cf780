/*
 * Reads, stores and applies the main window's label and data fonts. Settings go through
 * RegIniFile, with read errors turned into defaults, and every font read or chosen is rebuilt by
 * makeFont so its face, clamped size and all four styles are set. FontRoleOf sorts each control
 * into Own, Label or Data, and applyBelow walks the window's children with it, handing out font
 * and text colour. Appearance holds the two choices: ReadTheFonts or a dialog changes them,
 * ApplyFonts shows them, and WriteTheFonts stores them.
 */
#include "fonts.h"

#include "core/Utility.h"
#include "platform/data/dbcontrols.h"
#include "platform/settings/reginifile.h"
#include "platform/ui/radiogroup.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabBar>
#include <QTextEdit>

#include <cmath>

namespace lists {

namespace {

const char* const kOwnFont = "ownFont";
const QString kDefaultFace = QStringLiteral("Arial");

// Style bits in the stored code, in the order of FontStyle.
constexpr int kStyleBits[] = {1, 2, 3, 4};
constexpr FontStyle kStyles[] = {FontStyle::Bold, FontStyle::Italic, FontStyle::Underline,
                                 FontStyle::StrikeOut};

int clampedSize(int size) {
    // A size that is too small becomes the default, not the minimum: 0 or -1 gives 9 points, while
    // 500 is cut to 400.
    if (size < kMinFontSize)
        return kDefaultFontSize;
    return std::min(size, kMaxFontSize);
}

// A damaged store (a value of the wrong kind, an unreadable file) reads as a missing value.
int readInteger(const settings::RegIniFile& store, const QString& section, const QString& name,
                int defaultValue) {
    try {
        return store.readInteger(section, name, defaultValue);
    } catch (const settings::Error&) {
        return defaultValue;
    }
}

QString readString(const settings::RegIniFile& store, const QString& section, const QString& name,
                   const QString& defaultValue) {
    try {
        return store.readString(section, name, defaultValue);
    } catch (const settings::Error&) {
        return defaultValue;
    }
}

// A whole font: face, size and all four styles, so that nothing comes from the parent.
QFont makeFont(const QString& face, int points, FontStyles style) {
    QFont font(face);
    font.setPointSize(clampedSize(points));
    SetStyle(font, style);
    return font;
}

// The text colour goes into three roles (window text, text and button text), so labels, edit boxes
// and buttons in a panel all show it; backgrounds are left untouched.
void give(QWidget* widget, const ui::FontChoice& choice) {
    widget->setFont(choice.font);
    // Only the enabled look takes the colour; disabled controls stay greyed.
    QPalette palette = widget->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (const QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, choice.color);
    widget->setPalette(palette);
}

bool isPanel(const QWidget* widget) {
    // Only a plain QFrame counts as a panel: the exact meta-object check excludes subclasses such
    // as QLabel, which derives from QFrame.
    return widget->metaObject() == &QFrame::staticMetaObject;
}

// Controls whose parts are their own business: the walk does not look inside them.
bool isWhole(const QWidget* widget) {
    // A control with a role of its own is a leaf. Only panels, and Own containers other than
    // buttons, menus and tab bars, are searched further.
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QMenu*>(widget) ||
           qobject_cast<const QMenuBar*>(widget) || qobject_cast<const QTabBar*>(widget) ||
           (FontRoleOf(widget) != FontRole::Own && !isPanel(widget));
}

void applyBelow(const QWidget* parent, const ui::FontChoice& label, const ui::FontChoice& data) {
    for (QWidget* w : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w->isWindow())
            continue;  // another window keeps its fonts
        switch (FontRoleOf(w)) {
            case FontRole::Label:
                give(w, label);
                break;
            case FontRole::Data:
                give(w, data);
                break;
            case FontRole::Own:
                break;
        }
        // Each level lists direct children only, so each widget is visited once, and an Own
        // container keeps its font while its children still get theirs.
        if (!isWhole(w))
            applyBelow(w, label, data);
    }
}

ui::FontChoice normalized(ui::FontChoice choice) {
    // pointSize() is -1 when the font's size is not in points. The fallback rounds pointSizeF(),
    // and anything still below 1 becomes 9 points in makeFont.
    const int points = choice.font.pointSize() > 0 ? choice.font.pointSize()
                                                   : int(std::lround(choice.font.pointSizeF()));
    choice.font = makeFont(choice.font.family(), points, StyleOf(choice.font));
    // An invalid colour is replaced by black, so both the palette and the store always get a real
    // colour.
    if (!choice.color.isValid())
        choice.color = Qt::black;
    return choice;
}

}  // namespace

int FontStyleToInteger(FontStyles style) {
    int value = 0;
    // For example, Bold and Underline set positions 1 and 3, which the header's codes give as 2 +
    // 8 = 10; IntegerToFontStyle turns 10 back into the same pair.
    for (std::size_t i = 0; i < std::size(kStyles); ++i)
        if (style.testFlag(kStyles[i]))
            value = core::SetBit(value, kStyleBits[i]);
    return value;
}

FontStyles IntegerToFontStyle(int value) {
    FontStyles style;
    for (std::size_t i = 0; i < std::size(kStyles); ++i)
        if (core::TestBit(value, kStyleBits[i]))
            style |= kStyles[i];
    return style;
}

FontStyles StyleOf(const QFont& font) {
    FontStyles style;
    style.setFlag(FontStyle::Bold, font.bold());
    style.setFlag(FontStyle::Italic, font.italic());
    style.setFlag(FontStyle::Underline, font.underline());
    style.setFlag(FontStyle::StrikeOut, font.strikeOut());
    return style;
}

void SetStyle(QFont& font, FontStyles style) {
    font.setBold(style.testFlag(FontStyle::Bold));
    font.setItalic(style.testFlag(FontStyle::Italic));
    font.setUnderline(style.testFlag(FontStyle::Underline));
    font.setStrikeOut(style.testFlag(FontStyle::StrikeOut));
}

int ColorToRGB(const QColor& color) {
    const QColor rgb = color.toRgb();
    // Red goes in the low byte: pure blue (0, 0, 255) gives 255 << 16 = 16711680, and pure red
    // gives 255.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

QColor ColorFromStore(int value) {
    // A non-negative value splits back into bytes, so 0x0080FF gives red 255, green 128, blue 0;
    // any bits above the blue byte are ignored.
    if (value >= 0)
        return QColor(value & 0xff, (value >> 8) & 0xff, (value >> 16) & 0xff);
    const QPalette palette = QGuiApplication::palette();
    // A negative value is a system colour code. Only its low byte selects the palette role, and
    // any code without a case here gives the window-text colour.
    switch (value & 0xff) {
        case 4:   // menu
        case 15:  // button face
            return palette.color(QPalette::Button);
        case 5:  // window
            return palette.color(QPalette::Base);
        case 13:
            return palette.color(QPalette::Highlight);
        case 14:
            return palette.color(QPalette::HighlightedText);
        case 16:  // button shadow
            return palette.color(QPalette::Dark);
        case 17:  // grey text
            return palette.color(QPalette::Disabled, QPalette::WindowText);
        case 18:
            return palette.color(QPalette::ButtonText);
        case 20:  // button highlight
            return palette.color(QPalette::Light);
        case 23:
            return palette.color(QPalette::ToolTipText);
        case 24:
            return palette.color(QPalette::ToolTipBase);
        default:
            return palette.color(QPalette::WindowText);
    }
}

ui::FontChoice DefaultFont() {
    return {makeFont(kDefaultFace, kDefaultFontSize, {}), QColor(Qt::black)};
}

ui::FontChoice ReadFontSetting(const QString& section, const QString& prefix) {
    // Each value falls back on its own: a missing colour 0 gives black and a missing style 0 gives
    // regular.
    const settings::RegIniFile store(core::RegKeyPath());
    const int size = readInteger(store, section, prefix + QStringLiteral("size"), kDefaultFontSize);
    const QColor color =
        ColorFromStore(readInteger(store, section, prefix + QStringLiteral("color"), 0));
    const int style = readInteger(store, section, prefix + QStringLiteral("style"), 0);
    QString face = readString(store, section, prefix + QStringLiteral("font"), kDefaultFace);
    // A name the system lacks goes to it unchanged; only no name at all is no font.
    if (face.trimmed().isEmpty())
        face = kDefaultFace;
    return {makeFont(face, size, IntegerToFontStyle(style)), color};
}

void WriteFontSetting(const QString& section, const QString& prefix, const ui::FontChoice& font) {
    settings::RegIniFile store(core::RegKeyPath());
    // pointSize() is -1 for a font sized in pixels; that value is below kMinFontSize, so reading
    // it back gives 9 points.
    store.writeInteger(section, prefix + QStringLiteral("size"), font.font.pointSize());
    store.writeInteger(section, prefix + QStringLiteral("color"), ColorToRGB(font.color));
    store.writeInteger(section, prefix + QStringLiteral("style"),
                       FontStyleToInteger(StyleOf(font.font)));
    store.writeString(section, prefix + QStringLiteral("font"), font.font.family());
}

FontRole FontRoleOf(const QWidget* w) {
    // 1. Menus and buttons keep their fonts.
    if (qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w))
        return FontRole::Own;
    if (qobject_cast<const QAbstractButton*>(w) && !qobject_cast<const QCheckBox*>(w) &&
        !qobject_cast<const QRadioButton*>(w))
        return FontRole::Own;
    // The KeepOwnFont marker is checked before the label and data rules, so a marked label or edit
    // box keeps its font.
    if (w->property(kOwnFont).toBool())
        return FontRole::Own;
    // 2. The label font. A read-only data text is drawn as a label but shows data.
    if ((qobject_cast<const QLabel*>(w) && !qobject_cast<const data::DBText*>(w)) ||
        qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w) ||
        qobject_cast<const ui::RadioGroup*>(w))
        return FontRole::Label;
    // 3. The data font.
    if (qobject_cast<const data::DBText*>(w) || qobject_cast<const QLineEdit*>(w) ||
        qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QTextEdit*>(w) ||
        qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
        qobject_cast<const QAbstractItemView*>(w) || isPanel(w))
        return FontRole::Data;
    // 4. Everything else.
    return FontRole::Own;
}

void KeepOwnFont(QWidget* widget) {
    widget->setProperty(kOwnFont, true);
}

void Appearance::ReadTheFonts() {
    const QString section = QStringLiteral("font");
    fontLabel = ReadFontSetting(section, QStringLiteral("label"));
    // This only reads the fonts; nothing changes on screen until ApplyFonts runs.
    fontData = ReadFontSetting(section, QStringLiteral("data"));
}

void Appearance::WriteTheFonts() const {
    const QString section = QStringLiteral("font");
    WriteFontSetting(section, QStringLiteral("label"), fontLabel);
    WriteFontSetting(section, QStringLiteral("data"), fontData);
}

void Appearance::ApplyFonts() const {
    // Only the window's descendants are given fonts; the window's own font stays as it is.
    applyBelow(m_window, fontLabel, fontData);
}

void Appearance::SetLabelFontClick() {
    bool ok = false;
    // The dialog starts from the current choice, and cancelling leaves it unchanged. On OK the
    // font is rebuilt through normalized and applied, but it is not stored until WriteTheFonts
    // runs.
    const ui::FontChoice chosen = ui::dialogs().font(fontLabel, &ok);
    if (!ok)
        return;
    fontLabel = normalized(chosen);
    ApplyFonts();
}

void Appearance::SetDataFontClick() {
    bool ok = false;
    // Same path as SetLabelFontClick, for the data font.
    const ui::FontChoice chosen = ui::dialogs().font(fontData, &ok);
    if (!ok)
        return;
    fontData = normalized(chosen);
    ApplyFonts();
}

}  // namespace lists
