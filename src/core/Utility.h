#pragma once

#include <QString>

class QDate;
class QDateTime;

namespace core {

// The registry key path of the settings store, for settings::RegIniFile.
QString RegKeyPath();

// Message boxes with one OK button. They do not translate: pass a translated text.
// The warning sound, then an error box.
void ErrorBox(const QString& text);
// The error sound, then a warning box.
void WarningBox(const QString& text);
// An information box, no sound.
void InfoBox(const QString& text);

// Day zero of the stored dates and of day numbers: 30 December 1899. An empty date field is
// stored as this day.
QDate DayZero();
// Whole days since day zero.
int DayNumber(const QDate& date);

// True when every character is a space (U+0020); the empty text is blank, a tab is not.
bool IsBlank(const QString& text);
// The folder and the file name with one separator between them; a folder that already ends in
// '/' or '\' is joined as it is. The folder must not be empty.
QString PathJoin(const QString& folder, const QString& fileName);
// "s" for more than one, else the empty text.
QString PluralS(int n);

// Where the date lies from now, as a short translated phrase: "Today", "3 wks ago", "Next week",
// "4 yrs 3 mos ago". Empty for an empty date.
QString RelativeDate(const QDateTime& date);
// The same phrase seen from the reference date and time; "ago" is said only when the reference
// is today. An empty date is an invalid one or 30 December 1899 00:00, day zero of the stored
// dates. The reference must be valid.
QString RelativeDateTo(const QDateTime& date, const QDateTime& reference);

// Adjusts the process-wide date and time formats once at start-up: four-digit years, months as
// numbers, times without seconds.
void AdjustDateFormats();
// "M/d/yy" -> "M/d/yyyy", "dd MMMM yyyy" -> "dd MM yyyy".
QString AdjustShortDateFormat(const QString& format);
// "h:mm:ss AP" -> "h:mm AP": drops the first ":ss", else ".ss", else "ss".
QString AdjustLongTimeFormat(const QString& format);

// The value with bit 0..31 set; other bit numbers leave it unchanged.
int SetBit(int value, int bit);
// Whether bit 0..31 of the value is set; false for other bit numbers.
bool TestBit(int value, int bit);

}  // namespace core
