#pragma once

// The main window's two fonts: the label font for captions, labels, check boxes and radio
// buttons, and the data font for the boxes that show or take item data. They are kept in the
// settings store between runs and apply to the main window only.

#include "platform/ui/dialogs.h"

#include <QColor>
#include <QFlags>
#include <QFont>
#include <QString>

class QWidget;

namespace lists {

enum class FontStyle { Bold = 0x1, Italic = 0x2, Underline = 0x4, StrikeOut = 0x8 };
Q_DECLARE_FLAGS(FontStyles, FontStyle)
Q_DECLARE_OPERATORS_FOR_FLAGS(FontStyles)

// The stored style code: bold 2, italic 4, underline 8, strike-out 16; bit 0 is never used.
int FontStyleToInteger(FontStyles style);
// Looks at the four style bits only, so 1 (or any other bit) is no style.
FontStyles IntegerToFontStyle(int value);
FontStyles StyleOf(const QFont& font);
void SetStyle(QFont& font, FontStyles style);

// A stored colour: red in the low byte, then green, then blue.
int ColorToRGB(const QColor& color);
// The colour a stored value stands for; a system colour code (negative, the colour's index in the
// low byte) becomes the colour the system shows for it now.
QColor ColorFromStore(int value);

// Font sizes the store may hold; a size outside is not taken as it is.
inline constexpr int kMinFontSize = 1;
inline constexpr int kMaxFontSize = 400;
inline constexpr int kDefaultFontSize = 9;

// The font kept in the settings store's section under the keys <prefix>size, <prefix>color,
// <prefix>style and <prefix>font; what is missing or cannot be read gives 9-point black regular
// Arial, a size above the limit the largest size.
ui::FontChoice ReadFontSetting(const QString& section, const QString& prefix);
ui::FontChoice DefaultFont();
// Throws settings::Error when the store cannot be written.
void WriteFontSetting(const QString& section, const QString& prefix, const ui::FontChoice& font);

// Which of the two fonts a control of the main window takes; the first rule that matches decides.
enum class FontRole {
    Own,    // buttons, menus, pictures, the notebook, tab strip and navigator, shaded labels, ...
    Label,  // labels, check boxes, radio buttons and radio groups
    Data,   // the edit boxes, drop-downs, memos, lists, grids and read-only data texts; panels
};
FontRole FontRoleOf(const QWidget* widget);

// Marks a label of a kind of its own (a shaded label, a picture) that keeps its font.
void KeepOwnFont(QWidget* widget);

// The label and data fonts of one window.
class Appearance {
public:
    explicit Appearance(QWidget* window) : m_window(window) {}

    const ui::FontChoice& labelFont() const { return fontLabel; }
    const ui::FontChoice& dataFont() const { return fontData; }

    // Both fonts from the settings store's section "font", with the defaults for what is missing.
    void ReadTheFonts();
    // Both fonts to the settings store; throws settings::Error when it cannot be written.
    void WriteTheFonts() const;
    // Gives every control of the window its font by FontRoleOf, colour included. A panel's font
    // passes on to what takes its parent's font, such as its buttons. Other windows the window
    // owns are left alone.
    void ApplyFonts() const;

    // The font dialogs of the "Options" menu: on OK the font is taken and both fonts applied.
    void SetLabelFontClick();
    void SetDataFontClick();

private:
    QWidget* m_window;
    ui::FontChoice fontLabel = DefaultFont();
    ui::FontChoice fontData = DefaultFont();
};

}  // namespace lists
