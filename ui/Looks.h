#pragma once
// The window's classic looks: the style, the system colours and the fonts in pixels.

#include <QColor>
#include <QFont>

class QApplication;
class QWidget;

namespace looks {

inline constexpr const char* kFontFamily = "PT Sans";
inline constexpr int kWindowFontPixels = 11;
inline const QColor kRed(255, 0, 0);
inline const QColor kBlack(0, 0, 0);

// The classic style and palette, and the window font, for the whole program. The
// faces of the font (PT Sans regular and bold) come from the program itself, so that
// the window looks the same whatever fonts the system has.
void ApplyToApplication(QApplication& app);

// The window font, whole: a font that inherits nothing from the application's.
QFont WindowFont();

// Gives the window its own window font, and every element whose definition carries
// the property "fontPixels" its font at that pixel height (the definition can only
// speak of points).
void ApplyPixelFonts(QWidget* root);

} // namespace looks
